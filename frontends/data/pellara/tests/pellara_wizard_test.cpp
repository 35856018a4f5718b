// The data-disc wizard in its windows, offscreen, on fake peers: the
// autoloader step and its bounded waits, the pages from the robot to the
// confirmation with every road of adding (Enter, double-click, the Add
// button, dragged file URIs on the window and on the disc folder), folders
// made, renamed and removed, the job handed to the queue manager, a job it
// refuses, and a project saved and opened again.
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <thread>

#include "frontends/common/label_hook.h"
#include "frontends/data/pellara/adding_dialog.h"
#include "frontends/data/pellara/capacity_bar.h"
#include "frontends/data/pellara/disc_folder_list.h"
#include "frontends/data/pellara/explorer_form.h"
#include "frontends/data/pellara/source_list.h"
#include "frontends/data/pellara/span_mode_dialog.h"
#include "frontends/data/pellara/tests/pellara_fixture.h"
#include "labels/print/dialogs/tests/test_designs.h"
#include "platform/mailbox/notify_message.h"
#include "platform/registry/registry.h"
#include "suite/job.h"
#include "suite/jobfile.h"
#include "suite/registry_keys.h"
#include "suite/suite_folders.h"
#include "tests/support/window_keys.h"

using namespace pellaratest;
using namespace frontendtest;

namespace {

class PellaraWizard : public PellaraFixture {
 protected:
  QString noticeText() const {
    const auto open = form->openNotices();
    return open.isEmpty() ? QString() : open.back()->text();
  }
  void closeNotices() {
    for (QMessageBox* box : form->openNotices()) box->accept();
  }
  int sourceRow(const QString& name) const {
    auto* model = form->frmExplorer->sourceModel();
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->row(row).name == name) return row;
    return -1;
  }
  void selectSource(const QStringList& names) {
    QTreeView* view = form->frmExplorer->lvSourceItems;
    view->clearSelection();
    for (const QString& name : names) {
      const int row = sourceRow(name);
      ASSERT_GE(row, 0) << name.toStdString();
      view->selectionModel()->select(view->model()->index(row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  int discRow(const QString& name) const {
    auto* model = form->frmExplorer->discModel();
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->row(row).name == name) return row;
    return -1;
  }
  std::vector<jobfile::Line> jobLines(const fs::path& job) const {
    std::string error;
    auto lines = jobfile::load(job, &error);
    EXPECT_TRUE(lines) << error;
    return lines.value_or(std::vector<jobfile::Line>{});
  }
};

std::string valueOf(const std::vector<jobfile::Line>& lines, const std::string& key) {
  for (const auto& line : lines)
    if (line.key == key) return line.value;
  return "<none>";
}

}  // namespace

TEST_F(PellaraWizard, TheAutoloaderStepListsTheRobotAndShowsTheAnswerToItsCheck) {
  ASSERT_TRUE(robotListed());
  const wizard::AutoloaderView& view = owner->autoloaderView();
  EXPECT_EQ(view.names, QStringList{"Sim Robot"});
  EXPECT_EQ(view.writers, (QStringList{"E:", "F:"}));
  EXPECT_EQ(view.type, "Writer-Printer");
  EXPECT_EQ(owner->selectedAutoloader(), kRobotId);
  // The data-disc wizard checks the robot's first writer.
  ASSERT_TRUE(pumpUntil([&] { return form->autoloaderPage->txtStatus->text() == "Free"; }));
  EXPECT_EQ(peers->count(kFakeHarnel, "--target", "E:"), 1);
  EXPECT_TRUE(form->btnOpenJob->isVisible());
  EXPECT_EQ(owner->discTypes(), (QStringList{"CD", "DVD", "DVD DL"}));
}

TEST_F(PellaraWizard, ARobotsManagerThatDoesNotAnswerIsShownAndAskedAgain) {
  // A fresh wizard whose robots manager starts but never answers.
  form.reset();
  owner.reset();
  owner = std::make_unique<pellara::DataDiscWizard>(*suite::findApp("Pellara"));
  peers = std::make_unique<FakePeers>(*owner);
  peers->harnelAnswers = false;
  owner->starter = peers->starter();
  owner->answerLimit = std::chrono::milliseconds(300);
  ASSERT_TRUE(owner->start());
  ASSERT_TRUE(pumpUntil([&] {
    return owner->autoloaderView().names == QStringList{"The robots manager does not answer."};
  }));
  EXPECT_FALSE(owner->autoloaderView().listEnabled);
  EXPECT_FALSE(owner->buttons().next.enabled);
  // The list is asked for again a while later.
  EXPECT_TRUE(pumpUntil([&] { return peers->count(kFakeHarnel, "--action", "Check") >= 2; }));
}

TEST_F(PellaraWizard, ARobotsManagerThatCannotStartIsShownAtOnce) {
  form.reset();
  owner.reset();
  owner = std::make_unique<pellara::DataDiscWizard>(*suite::findApp("Pellara"));
  peers = std::make_unique<FakePeers>(*owner);
  peers->harnelStarts = false;
  owner->starter = peers->starter();
  ASSERT_TRUE(owner->start());
  EXPECT_TRUE(pumpUntil([&] {
    return owner->autoloaderView().names == QStringList{"The robots manager cannot be started."};
  }));
}

// The source list as the user browses it: a folder typed that does not
// exist is said so, the folder shown and the places box staying as they
// were; a file made in the folder shown appears without typing the path
// again, the selection kept.
TEST_F(PellaraWizard, TheSourceListSaysAFolderIsMissingAndFollowsTheFolderShown) {
  ASSERT_TRUE(robotListed());
  click(form->btnNext);
  click(form->btnNext);
  pellara::TfrmExplorer& explorer = *form->frmExplorer;
  ASSERT_TRUE(pumpUntil([&] { return explorer.isVisible(); }));
  explorer.edCurrentPath->setText(QString::fromStdString(source.string()));
  QTest::keyClick(explorer.edCurrentPath, Qt::Key_Return);
  ASSERT_GE(sourceRow("readme.txt"), 0);
  const QString place = explorer.cbxSourceRoot->currentText();

  const QString missing = QString::fromStdString((source / "no such folder").string());
  explorer.edCurrentPath->setText(missing);
  QTest::keyClick(explorer.edCurrentPath, Qt::Key_Return);
  QLabel* said = nullptr;
  for (QLabel* label : explorer.findChildren<QLabel*>())
    if (label->isVisible() && label->text().contains("does not exist")) said = label;
  ASSERT_TRUE(said) << "no word that the folder does not exist";
  EXPECT_TRUE(said->text().contains(missing));
  EXPECT_EQ(explorer.cbxSourceRoot->currentText(), place);
  EXPECT_GE(sourceRow("readme.txt"), 0) << "the folder shown before stays";
  EXPECT_EQ(explorer.edCurrentPath->text(), missing) << "the typed path stays to be mended";

  explorer.edCurrentPath->setText(QString::fromStdString(source.string()));
  QTest::keyClick(explorer.edCurrentPath, Qt::Key_Return);
  EXPECT_FALSE(said->isVisible());
  selectSource({"readme.txt"});
  testenv::writeBytes(source / "arrived later.txt", "new");
  ASSERT_TRUE(pumpUntil([&] { return sourceRow("arrived later.txt") >= 0; }));
  const QModelIndexList selected = explorer.lvSourceItems->selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected[0].row(), sourceRow("readme.txt"));
  fs::remove(source / "arrived later.txt");
  EXPECT_TRUE(pumpUntil([&] { return sourceRow("arrived later.txt") < 0; }));
}

TEST_F(PellaraWizard, ThePagesFromTheRobotToTheJobWithEveryRoadOfAdding) {
  ASSERT_TRUE(robotListed());
  click(form->btnNext);
  EXPECT_EQ(owner->step(), 3);
  EXPECT_TRUE(form->gbxStep3F->isVisible());
  form->cbxFornat->setFocus();
  QTest::keyClick(form->cbxFornat, Qt::Key_Up);  // UDF -> ISO9660 JOLIET
  EXPECT_EQ(owner->fileSystemIndex(), 1);
  form->edDiscTitle->selectAll();
  QTest::keyClicks(form->edDiscTitle, "Road Disc");
  EXPECT_EQ(owner->settings().discTitle, "Road Disc");

  click(form->btnNext);
  pellara::TfrmExplorer& explorer = *form->frmExplorer;
  ASSERT_TRUE(pumpUntil([&] { return explorer.isVisible() && !form->isVisible(); }));
  EXPECT_FALSE(explorer.btnNext->isEnabled());  // nothing added yet
  explorer.edCurrentPath->setText(QString::fromStdString(source.string()));
  QTest::keyClick(explorer.edCurrentPath, Qt::Key_Return);
  ASSERT_EQ(sourceRow(".."), 0);
  EXPECT_TRUE(explorer.sbtnParentDirectory->isEnabled());

  // Enter on the selected rows.
  selectSource({"readme.txt"});
  QTest::keyClick(explorer.lvSourceItems, Qt::Key_Return);
  ASSERT_TRUE(added());
  // A double-click on a file.
  QTreeView* list = explorer.lvSourceItems;
  const QRect b = list->visualRect(list->model()->index(sourceRow("b.txt"), 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, b.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, b.center());
  ASSERT_TRUE(added());
  // The Add button.
  selectSource({"docs"});
  click(explorer.btnAdd);
  ASSERT_TRUE(added());
  // File URIs from the desktop dropped on the window, and on the disc folder.
  dropFiles(&explorer, {source / "c.txt"});
  ASSERT_TRUE(added());
  EXPECT_EQ(discNames(), (QStringList{"docs", "readme.txt", "b.txt", "c.txt"}));
  owner->session().removeEntries({"c.txt"}, {});
  dropFiles(explorer.lvDiscFolder->viewport(), {source / "c.txt"});
  ASSERT_TRUE(added());
  EXPECT_TRUE(discNames().contains("c.txt"));
  EXPECT_FALSE(explorer.capacityBar->lblTotalSize->text().isEmpty());
  EXPECT_EQ(explorer.capacityBar->lblDiscType->text(), "DVD");

  // A new folder named in place, and an entry removed with the Delete key.
  click(explorer.btnNewFolder);
  QLineEdit* editor = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (editor = explorer.lvDiscFolder->findChild<QLineEdit*>()); }));
  // The disc's size is measured meanwhile; the name stays in edit.
  ASSERT_TRUE(pumpUntil([&] { return owner->compilation().imageSectors().has_value(); }));
  ASSERT_TRUE(settle());
  ASSERT_EQ(editor, explorer.lvDiscFolder->findChild<QLineEdit*>());
  editor->selectAll();
  QTest::keyClicks(editor, "Photos");
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return discNames().contains("Photos"); }));
  explorer.lvDiscFolder->setFocus();
  explorer.lvDiscFolder->selectionModel()->select(
      explorer.discModel()->index(discRow("c.txt"), 0),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  QTest::keyClick(explorer.lvDiscFolder, Qt::Key_Delete);
  EXPECT_FALSE(discNames().contains("c.txt"));

  click(explorer.btnNext);
  ASSERT_TRUE(pumpUntil([&] { return form->isVisible() && !explorer.isVisible(); }));
  EXPECT_EQ(owner->step(), 5);
  EXPECT_EQ(form->cbxWriteSpeed->itemText(0), "MAX");
  EXPECT_TRUE(form->btnPrint->isEnabled());  // the robot has a printer
  form->cseCopies->setValue(2);
  click(form->btnNext);
  EXPECT_EQ(owner->step(), 6);
  EXPECT_EQ(form->txtStep6DiscType->text(), "DVD, ISO9660 JOLIET");
  EXPECT_EQ(form->txtStep6Copies->text(), "2");
  form->edJobTitle->selectAll();
  QTest::keyClicks(form->edJobTitle, "Road Job");

  // The queue manager takes the job: its state file appears, the program ends.
  fs::path job;
  peers->onKestrin = [&](const plat::ProgramStart& start, std::function<void(int)>) {
    job = argument(start, "--SOURCE");
    EXPECT_EQ(argument(start, "--CALLER"), "ZR_Pellara:");
    std::ofstream(frontends::JobHandOver::stateFileOf(job)) << "state";
  };
  bool closed = false;
  QObject::connect(owner.get(), &wizard::WizardOwner::closed, [&] { closed = true; });
  click(form->btnProcess);
  ASSERT_TRUE(pumpUntil([&] { return closed; }));
  EXPECT_EQ(peers->count(kFakeHarnel, "--action", "Release"), 1);
  EXPECT_EQ(job.parent_path().filename(), kRobotId);

  const auto lines = jobLines(job);
  EXPECT_EQ(valueOf(lines, "AUTOLOADER"), kRobotId);
  EXPECT_EQ(valueOf(lines, "JOBTYPE"), "Burn Data");
  EXPECT_EQ(valueOf(lines, "JOBTITLE"), "Road Job");
  EXPECT_EQ(valueOf(lines, "FILESYSTEM"), "ISO9660 JOLIET");
  EXPECT_EQ(valueOf(lines, "COPIES"), "2");
  EXPECT_EQ(valueOf(lines, "LABEL"), "Road Disc");
  std::vector<std::string> data;
  for (const auto& line : lines)
    if (line.key == "DATA") data.push_back(line.value);
  const std::string s = source.string();
  EXPECT_EQ(data, (std::vector<std::string>{
                      "readme.txt<" + s + "/readme.txt", "b.txt<" + s + "/b.txt",
                      "docs/notes.txt<" + s + "/docs/notes.txt", "docs/empty", "Photos"}));
}

TEST_F(PellaraWizard, ARenameThatClashesOrHoldsABadCharacterIsRefusedAndShown) {
  ASSERT_TRUE(robotListed());
  owner->nextClicked();
  owner->nextClicked();
  owner->session().addSources({QString::fromStdString((source / "readme.txt").string()),
                               QString::fromStdString((source / "b.txt").string())});
  ASSERT_TRUE(added());
  for (const QString& bad : {QString("b.txt"), QString("a:b.txt")}) {
    EXPECT_FALSE(owner->session().renameEntry("readme.txt", bad, false));
    ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
    EXPECT_TRUE(noticeText().contains(bad)) << noticeText().toStdString();
    closeNotices();
  }
  EXPECT_TRUE(owner->session().renameEntry("readme.txt", "Liesmich.txt", false));
  EXPECT_TRUE(discNames().contains("Liesmich.txt"));
}

// A job the queue manager does not take: its own refusal line, a start that
// could not hand the job over, or no answer in time. The message shows, the
// job file goes, and the wizard stays ready to process again.
TEST_F(PellaraWizard, AJobTheQueueManagerDoesNotTakeIsShownAndTheWizardStays) {
  toConfirmation();
  owner->handOver().limit = std::chrono::milliseconds(500);
  struct Case {
    const char* name;
    std::function<void(const fs::path&, std::function<void(int)>)> kestrin;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"refusal line",
       [&](const fs::path& job, std::function<void(int)>) {
         peers->post(plat::makeLogInfo(
             "Kestrin", "Queue Manager",
             "[ZR_Spooler:] Job file [" + job.string() + "] refused: no writer takes the disc."));
       },
       "refused: no writer takes the disc"},
      {"hand-over failed",
       [](const fs::path&, std::function<void(int)> onExit) {
         std::thread([onExit] { onExit(1); }).detach();
       },
       "did not take the job"},
      {"no answer", [](const fs::path&, std::function<void(int)>) {}, "in time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path job;
    peers->onKestrin = [&](const plat::ProgramStart& start, std::function<void(int)> onExit) {
      job = argument(start, "--SOURCE");
      c.kestrin(job, onExit);
    };
    click(form->btnProcess);
    ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
    EXPECT_TRUE(noticeText().contains(c.shown)) << noticeText().toStdString();
    closeNotices();
    EXPECT_FALSE(fs::exists(job));
    EXPECT_FALSE(owner->isClosed());
    EXPECT_TRUE(form->btnProcess->isEnabled());
    EXPECT_FALSE(owner->compilation().isEmpty());
  }
}

TEST_F(PellaraWizard, AProjectSavedAndOpenedAgainComesBackWhole) {
  toConfirmation();
  owner->setCopies(3);
  owner->setJobTitle("Saved Job");
  const fs::path project = testenv::root() / "project.O3D";
  ASSERT_TRUE(owner->saveProject(project));
  // Emptied by a change of file system at the format step, then opened.
  owner->backClicked();
  owner->backClicked();
  owner->session().back();
  owner->chooseFileSystem(0);
  ASSERT_TRUE(owner->compilation().isEmpty());
  owner->setCopies(1);
  owner->openProject(project);
  EXPECT_TRUE(form->openNotices().isEmpty()) << noticeText().toStdString();
  EXPECT_EQ(owner->step(), 6);
  EXPECT_EQ(owner->settings().copies, 3);
  EXPECT_EQ(owner->settings().jobTitle, "Saved Job");
  EXPECT_EQ(discNames(), (QStringList{"source"}));
  EXPECT_EQ(owner->compilation().fileCount(), 4u);
}

TEST_F(PellaraWizard, AProjectNamingMissingSourcesOpensWithAMessageNamingThem) {
  toConfirmation();
  const fs::path project = testenv::root() / "project.O3D";
  ASSERT_TRUE(owner->saveProject(project));
  fs::remove(source / "b.txt");
  owner->compilation().clear();
  owner->openProject(project);
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().contains(QString::fromStdString((source / "b.txt").string())));
  EXPECT_EQ(owner->compilation().fileCount(), 3u);  // everything that could be read
}

// A project whose every entry is refused (its sources are gone) and whose
// copies are -5: opening it says both, the copies stay, and Process hands
// over no empty job.
TEST_F(PellaraWizard, AProjectWithNothingLeftToBurnIsNoJobAndItsBadCopiesAreSaid) {
  toConfirmation();
  const fs::path project = testenv::root() / "project.O3D";
  ASSERT_TRUE(owner->saveProject(project));
  // Every file at the disc's top, its empty folders left out.
  std::vector<jobfile::Line> lines;
  for (jobfile::Line line : jobLines(project)) {
    if (line.key == "COPIES") line.value = "-5";
    if (line.key == "DATA") {
      const jobfile::DataEntry entry = jobfile::dataEntryOf(line.value);
      if (entry.sourcePath.empty()) continue;
      line.value = fs::path(entry.sourcePath).filename().string() + "<" + entry.sourcePath;
    }
    lines.push_back(line);
  }
  ASSERT_TRUE(jobfile::save(project, lines));
  fs::remove_all(source);
  owner->compilation().clear();
  owner->setCopies(2);
  owner->openProject(project);
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().contains("COPIES=-5")) << noticeText().toStdString();
  EXPECT_TRUE(noticeText().contains(QString::fromStdString(source.string())));
  EXPECT_EQ(owner->settings().copies, 2);
  closeNotices();
  ASSERT_EQ(owner->step(), 6);
  ASSERT_TRUE(owner->compilation().isEmpty());
  owner->processClicked();
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().startsWith("The disc holds no files")) << noticeText().toStdString();
  closeNotices();
  EXPECT_EQ(peers->count(kFakeKestrin, "--CALLER", "ZR_Pellara:"), 0);
  EXPECT_FALSE(owner->handingOver());
}

struct StyleCase {
  std::string style;
  bool next;
  bool print;
};

class PellaraRobotStyle : public PellaraFixture, public ::testing::WithParamInterface<StyleCase> {
 protected:
  std::string robotStyle() const override { return GetParam().style; }
};

TEST_P(PellaraRobotStyle, TheRobotsStyleDecidesNextAndPrinting) {
  ASSERT_TRUE(pumpUntil([&] { return owner->autoloaderView().typeShown; }));
  ASSERT_TRUE(settle());
  EXPECT_EQ(owner->buttons().next.enabled, GetParam().next);
  EXPECT_EQ(owner->printAllowed(), GetParam().print);
}

INSTANTIATE_TEST_SUITE_P(Styles, PellaraRobotStyle,
                         ::testing::Values(StyleCase{"Writer-Printer", true, true},
                                           StyleCase{"Writer only", true, false},
                                           StyleCase{"Printer only", false, true}));

TEST_F(PellaraWizard, ProcessWithTheRobotGoneOfflineWritesNoJobAndSaysSo) {
  toConfirmation();
  plat::RegistryKey::open(plat::RegRoot::CurrentUser,
                          std::string(suite::kRobotTreeKey) + "\\" + kRobotId)
      ->setDword("Online", 0);
  peers->post(plat::makeNotify("Autoloader", "", "Refresh", "", ""));
  ASSERT_TRUE(pumpUntil([&] { return owner->selectedAutoloader().empty(); }));
  owner->processClicked();
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_EQ(noticeText(), "Selected autoloader went offline.");
  EXPECT_EQ(owner->step(), 1);
  EXPECT_EQ(peers->count(kFakeKestrin, "--CALLER", "ZR_Pellara:"), 0);
  EXPECT_FALSE(owner->compilation().isEmpty());
}

TEST_F(PellaraWizard, AJobFileThatCannotBeWrittenIsShownAndNothingIsHandedOver) {
  toConfirmation();
  // The robot's queue folder cannot be made: a file stands in its place.
  const fs::path queue = suite::suiteFolders().queue;
  fs::create_directories(queue);
  std::ofstream(queue / kRobotId) << "not a folder";
  owner->processClicked();
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().startsWith("The job cannot be written")) << noticeText().toStdString();
  EXPECT_EQ(peers->count(kFakeKestrin, "--CALLER", "ZR_Pellara:"), 0);
  EXPECT_TRUE(form->btnProcess->isEnabled());
}

TEST_F(PellaraWizard, TheChosenDiscTypeStaysWhenTheRobotIsListedAgain) {
  ASSERT_TRUE(robotListed());
  owner->nextClicked();
  owner->chooseDiscType(0);
  peers->post(plat::makeNotify("Autoloader", "", "Refresh", "", ""));
  ASSERT_TRUE(pumpUntil([&] { return peers->count(kFakeHarnel, "--target", "E:") >= 2; }));
  ASSERT_TRUE(settle());
  EXPECT_EQ(owner->settings().discType, "CD");
  EXPECT_EQ(owner->step(), 3);
}

TEST_F(PellaraWizard, TheLabelDialogsChoiceGoesIntoTheJobAsTheJobWriterExpects) {
  ASSERT_TRUE(robotListed());
  EXPECT_TRUE(form->btnPrint->isEnabled());  // the robot has a printer
  // The hook over a printer that takes the quality (type 1).
  frontends::LabelHook hook(*owner, testenv::root() / "Template",
                            [](const std::string&) { return 1; });
  owner->chooseAutoloader(0);
  ASSERT_TRUE(pumpUntil([&] { return hook.probe().printerType() == 1 && !hook.probe().armed(); }));
  const fs::path templateFile = dialogtest::writeFile(testenv::root() / "Labels" / "cover.jve",
                                                      dialogtest::templateDesign(1));
  dialogtest::writeFile(testenv::root() / "Labels" / "cover.txt",
                        "\"|t\", \"Disc |p\", \"|T\"\r\n");
  owner->setDiscTitle("Holiday 2024");
  hook.btnPrintClick();
  labeldialogs::LabelSource& dialog = hook.source();
  dialog.prepare();
  dialog.showFirstPage();
  dialog.setChoice(labeldialogs::LabelSource::Choice::Template);
  ASSERT_TRUE(dialog.chooseTemplate(templateFile));
  EXPECT_EQ(dialog.fields().bars[0].text, u"Holiday 2024");  // the disc title macro
  EXPECT_EQ(dialog.fields().bars[2].text, u"DVD");           // the disc type macro
  dialog.setFieldText(0, u"Say \"hi\" \u2013 Gr\u00fc\u00dfe");
  dialog.btnNextClick();
  dialog.setQualityIndex(2);
  dialog.btnOKClick();
  EXPECT_EQ(owner->labelPath(), QString::fromStdString(templateFile.string()));
  EXPECT_TRUE(owner->printChosen());

  toConfirmation();
  std::vector<jobfile::Line> lines;
  peers->onKestrin = [&](const plat::ProgramStart& start, std::function<void(int)>) {
    lines = jobLines(argument(start, "--SOURCE"));
  };
  click(form->btnProcess);
  ASSERT_TRUE(pumpUntil([&] { return !lines.empty(); }));
  EXPECT_EQ(valueOf(lines, "PRINTLABEL"), templateFile.string());
  EXPECT_EQ(valueOf(lines, "QUALITY"), "3");
  std::vector<std::string> fields;
  for (const auto& line : lines)
    if (line.key == "FIELDTEXT") fields.push_back(line.value);
  // The texts as typed; the disc number of a data disc in place of "|p".
  EXPECT_EQ(fields, (std::vector<std::string>{"Say \"hi\" \xe2\x80\x93 Gr\xc3\xbc\xc3\x9f"
                                              "e",
                                              "Disc 1", "DVD"}));
}

TEST_F(PellaraWizard, TheSpanModeDialogOffersItsArrangementsAndPlacesOnlyWithAListFile) {
  pellara::TfrmSpanMode* span = form->frmSpanMode;
  ASSERT_NE(span, nullptr);
  EXPECT_FALSE(span->isVisible());
  EXPECT_EQ(span->windowTitle(), "frmSpanMode");
  EXPECT_EQ(span->cbxSpanMethod->count(), 4);
  EXPECT_EQ(span->cbxSpanMethod->currentText(), "None");
  EXPECT_FALSE(span->rbtnInFirstDisc->isEnabled());
  span->ckbAddListFile->click();
  for (QRadioButton* radio : {span->rbtnInFirstDisc, span->rbtnInLastDisc, span->rbtnInAllDisc})
    EXPECT_TRUE(radio->isEnabled());
  span->ckbAddListFile->click();
  EXPECT_FALSE(span->rbtnInAllDisc->isEnabled());
}

// A CD holds 700 MB: 750 MB of files turn the bar red, Next is refused with
// the total and the capacity, and no job is written; Process refuses it too
// (a project opens at the confirmation without the compilation window).
TEST_F(PellaraWizard, AnOverfullCompilationIsRefusedWithItsTotalAndCapacityAndWritesNoJob) {
  const fs::path big = testenv::root() / "big" / "video.bin";
  fs::create_directories(big.parent_path());
  std::ofstream(big, std::ios::binary).close();
  fs::resize_file(big, 750ull << 20);  // sparse: nothing is read
  ASSERT_TRUE(robotListed());
  click(form->btnNext);
  owner->chooseDiscType(0);  // CD
  click(form->btnNext);
  pellara::TfrmExplorer* explorer = form->frmExplorer.get();
  ASSERT_TRUE(pumpUntil([&] { return explorer->isVisible(); }));
  owner->session().addSources({QString::fromStdString(big.string())});
  ASSERT_TRUE(added());
  ASSERT_TRUE(pumpUntil([&] { return explorer->capacityBar->overfull(); }));
  click(explorer->btnNext);
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().contains("more than a CD holds (700 MB)")) << noticeText().toStdString();
  EXPECT_TRUE(noticeText().contains("751 MB") || noticeText().contains("752 MB"))
      << noticeText().toStdString();
  // The message shows over the compilation window, which stays.
  EXPECT_EQ(form->openNotices().back()->parentWidget(), explorer);
  closeNotices();
  EXPECT_TRUE(explorer->isVisible());
  EXPECT_EQ(owner->step(), 3);

  // A DVD takes it: the bar is blue again and Next goes on.
  owner->chooseDiscType(1);
  EXPECT_FALSE(explorer->capacityBar->overfull());
  click(explorer->btnNext);
  ASSERT_TRUE(pumpUntil([&] { return owner->step() == 5; }));
  owner->chooseDiscType(0);
  owner->nextClicked();
  ASSERT_EQ(owner->step(), 6);
  owner->processClicked();
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().contains("more than a CD holds")) << noticeText().toStdString();
  EXPECT_EQ(peers->count(kFakeKestrin, "--CALLER", "ZR_Pellara:"), 0);
  const fs::path queue = suite::suiteFolders().queue / kRobotId;
  EXPECT_TRUE(!fs::exists(queue) || fs::is_empty(queue));
}

// Keys: on every step Enter presses the step's default button (Next, and
// Process on the confirmation), and no accelerator opens two controls of a
// window (the wizard on each step, the compilation window).
TEST_F(PellaraWizard, EnterPressesEachStepsDefaultButtonAndAcceleratorsAreUnique) {
  ASSERT_TRUE(robotListed());
  pellara::TfrmExplorer* explorer = form->frmExplorer.get();
  const auto enter = [&](QWidget* window) {
    QWidget* focused = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(focused, Qt::Key_Return);
  };
  struct Step {
    int step;
    QPushButton* defaultButton;
  };
  for (const Step& s : {Step{1, form->btnNext}, Step{3, form->btnNext}}) {
    SCOPED_TRACE(s.step);
    ASSERT_EQ(owner->step(), s.step);
    EXPECT_EQ(form->defaultButton(), s.defaultButton);
    EXPECT_TRUE(s.defaultButton->isDefault());
    EXPECT_EQ(testenv::acceleratorClashes(form.get()), QStringList());
    enter(form.get());
  }
  ASSERT_TRUE(pumpUntil([&] { return explorer->isVisible(); }));
  EXPECT_EQ(testenv::acceleratorClashes(explorer), QStringList());
  owner->session().addSources({QString::fromStdString(source.string())});
  ASSERT_TRUE(added());
  click(explorer->btnNext);
  ASSERT_TRUE(pumpUntil([&] { return owner->step() == 5 && form->isVisible(); }));
  EXPECT_EQ(form->defaultButton(), form->btnNext);
  EXPECT_EQ(testenv::acceleratorClashes(form.get()), QStringList());
  enter(form.get());
  ASSERT_EQ(owner->step(), 6);
  EXPECT_EQ(form->defaultButton(), form->btnProcess);
  EXPECT_TRUE(form->btnProcess->isDefault() && !form->btnNext->isDefault());
  EXPECT_EQ(testenv::acceleratorClashes(form.get()), QStringList());
  enter(form.get());  // Process: the job goes to the queue manager
  EXPECT_TRUE(
      pumpUntil([&] { return peers->count(kFakeKestrin, "--CALLER", "ZR_Pellara:") == 1; }));
}

// The compilation window is a window of the wizard, over it on its screen
// with its title bar inside, even from a wizard at the screen's corner
// (centred over it, it would start at -158,-80); so is the adding window.
TEST_F(PellaraWizard, TheCompilationWindowOpensOverTheWizardInsideItsScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  form->move(screen.topLeft());
  ASSERT_TRUE(robotListed());
  click(form->btnNext);
  click(form->btnNext);
  pellara::TfrmExplorer* explorer = form->frmExplorer.get();
  ASSERT_TRUE(pumpUntil([&] { return explorer->isVisible(); }));
  EXPECT_EQ(explorer->parentWidget(), form.get());
  EXPECT_TRUE(explorer->isWindow());
  EXPECT_TRUE(screen.contains(explorer->pos())) << explorer->x() << "," << explorer->y();
  EXPECT_EQ(form->frmDropping->parentWidget(), explorer);
}
