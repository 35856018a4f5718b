// The print-label program's label dialogs wired to its owner, without any
// window: the label source dialog's choice (a template with typed field
// texts and the quality) becomes the cover that the print run takes; Back
// on its first page returns to step 1, Cancel keeps the step, and its close
// box releases the robot and ends the program.
#include "labels/print/owner/label_dialogs.h"

#include "labels/print/dialogs/tests/gui_application.h"
#include "labels/print/dialogs/tests/test_designs.h"
#include "labels/print/owner/tests/owner_fixture.h"
#include "suite/merge_line.h"

DIALOG_TEST_APPLICATION(QGuiApplication);

using namespace ownertest;
using labeldialogs::LabelSource;

namespace {

class LabelDialogsTest : public OwnerTest {
 protected:
  void SetUp() override {
    OwnerTest::SetUp();
    addRobot("Writer-Printer", {"E:"}, {"E:"});
    start(1);
    dialogs = std::make_unique<LabelDialogs>(*app, testenv::root() / "Program");
    templateFile = dialogtest::writeFile(testenv::root() / "Templates" / "cover.jve",
                                         dialogtest::templateDesign(1));
    dialogtest::writeFile(testenv::root() / "Templates" / "cover.txt",
                          "\"Title\", \"Disc |p of |Y\"\r\n");
    reserve();
    ASSERT_EQ(labelRequests, 1);
  }
  void TearDown() override {
    dialogs.reset();
    OwnerTest::TearDown();
  }
  LabelSource& source() { return dialogs->source(); }
  void show() {
    source().prepare();
    source().showFirstPage();
  }

  std::unique_ptr<LabelDialogs> dialogs;
  fs::path templateFile;
};

}  // namespace

TEST_F(LabelDialogsTest, ATemplatesTypedTextsAndQualityBecomeTheCoverTheRunPrints) {
  show();
  source().setChoice(LabelSource::Choice::Template);
  ASSERT_TRUE(source().chooseTemplate(templateFile));
  // Quotes, a separator, a line break and text beyond ASCII, as typed.
  const std::u16string typed = u"Quartet \"Live\", Gr\u00fc\u00dfe\n\u65e5\u672c";
  source().setFieldText(0, typed);
  source().btnNextClick();
  source().setQualityIndex(0);
  source().btnOKClick();
  EXPECT_EQ(app->nStep, 2);
  EXPECT_EQ(app->wszLabelSource, templateFile.string());
  app->cseCopies = 3;
  app->btnNextClick();
  app->btnNextClick();
  ASSERT_EQ(app->nStep, 4);
  ASSERT_EQ(app->run().jobRows().size(), 1u);
  const Cover& cover = app->run().jobRows()[0].cover;
  EXPECT_EQ(cover.file, templateFile.string());
  EXPECT_EQ(cover.copies, "3");
  EXPECT_EQ(cover.quality, 1);  // Draft, for a printer that takes the quality
  // The renderer reads the texts back as typed; "|p" waits for the disc number.
  const auto columns = suite::splitMergeColumns(cover.templateData, ",", "\"");
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0], plat::utf16ToUtf8(typed));
  EXPECT_EQ(columns[1].rfind("Disc |p of 20", 0), 0u) << columns[1];
}

TEST_F(LabelDialogsTest, BackCancelAndTheCloseBoxEachEndTheDialogAsTheWizardNeeds) {
  int shown = 0;
  QObject::connect(app.get(), &FennicApp::stepChanged, [&](int) { ++shown; });
  show();
  source().btnBackClick();  // Back on the first page
  EXPECT_EQ(app->nStep, 1);
  EXPECT_TRUE(app->nextEnabled());
  EXPECT_EQ(shown, 1);

  show();
  source().btnCancelClick();
  EXPECT_EQ(app->nStep, 1);
  EXPECT_TRUE(app->nextEnabled());
  EXPECT_EQ(closes, 0);

  show();
  started.clear();
  source().windowClosed();  // the window's close box
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(std::count_if(started.begin(), started.end(),
                          [](const std::string& s) {
                            return s.find("--action Release --target " + kRobot) !=
                                   std::string::npos;
                          }),
            1);
}

TEST_F(LabelDialogsTest, TheDesignersFileOrItsAbsenceReachesTheDialog) {
  show();
  source().setChoice(LabelSource::Choice::NewDesign);
  source().EnableButtons(false);
  app->frame().router.handle(plat::COPYDATA_LABEL_FILE, QByteArray(6, '\0'),
                             /*fromRobotsManager=*/false);
  settle();
  EXPECT_TRUE(source().buttons().nextEnabled);  // closed without a file
  const fs::path picture = testenv::root() / "designed.bmp";
  QImage label(64, 64, QImage::Format_RGB32);
  label.fill(Qt::red);
  ASSERT_TRUE(label.save(QString::fromStdString(picture.string()), "BMP"));
  app->wszLabelSource = picture.string();
  emit app->labelFileDelivered();
  EXPECT_EQ(source().page(), 2);
  EXPECT_EQ(source().labelSource(), picture);
}

TEST_F(LabelDialogsTest, TheRobotGoingOfflineDuringTheCaddyChangeIsTheUsersStep) {
  labeldialogs::PrintSettings& settings = dialogs->settings();
  settings.prepare();
  settings.pgctlPrinterSettingChange(1);  // the caddy change: the user unplugs the unit
  addRobot("Writer-Printer", {"E:"}, {"E:"}, false);
  answer("Refresh", "", "OK", " ");
  EXPECT_TRUE(boxes.empty());
  settings.windowClosed();
  addRobot("Writer-Printer", {"E:"}, {"E:"}, true);  // reconnected
  answer("Refresh", "", "OK", " ");
  addRobot("Writer-Printer", {"E:"}, {"E:"}, false);  // gone again, the dialog closed
  answer("Refresh", "", "OK", " ");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Selected autoloader went offline.");
}
