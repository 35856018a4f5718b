// The launcher's owner and window on a registry of the suite's twelve
// applications (stand-in programs): the tabs they land in, what is left out,
// the robots manager's start, starting a pick by double-click or Enter, the
// language chooser and relabelling, and the about box without a frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

#include "frame/forms/about_form.h"
#include "frame/language.h"
#include "labels/print/dialogs/tests/gui_application.h"
#include "launcher/forms/main_form.h"
#include "launcher/tests/launcher_fixture.h"

using namespace launchertest;
using launcher::Tab;

namespace {

DIALOG_TEST_APPLICATION(QApplication);

// Keeps the order in which apps() lists the entries, so comparing the result with a vector checks
// the order as well as the names.
std::vector<std::string> captions(const launcher::LauncherApp& app, Tab tab) {
  std::vector<std::string> out;
  for (const auto& listed : app.apps(tab)) out.push_back(listed.caption);
  return out;
}

// The German section has no entry for the Tools tab. That gap lets the relabelling test check that
// a caption without a translation stays as it was.
const char* const kTwoLanguages =
    "[System]\nLanguages=2\nLanguage1=English\nLanguage2=Deutsch\n"
    "[Deutsch]\nTab.Jobs.Caption=Aufträge\nButton.Exit.Caption=&Beenden\n"
    "Label.SelectLanguage.Caption=Sprache wählen\n";

class LauncherTest : public ::testing::Test {
 protected:
  // The launcher is already started when it is returned, so a test writes its registry keys and
  // language files before calling this. The starter points at `recorder`, so the launcher must not
  // be used after the fixture is gone.
  std::unique_ptr<launcher::LauncherApp> startLauncher() {
    auto app = std::make_unique<launcher::LauncherApp>(launcherPath(), recorder.starter());
    app->start();
    return app;
  }
  // Lives in the base fixture, so it is destroyed after the launcher and window that a derived
  // fixture holds.
  StartRecorder recorder;
};

TEST_F(LauncherTest, TheTwelveApplicationsLandInTheTabsTheirTypesName) {
  registerTheTwelve();
  const auto app = startLauncher();
  // In registry order within each tab.
  EXPECT_EQ(captions(*app, Tab::Jobs),
            (std::vector<std::string>{"Burn Audio", "Burn Data", "Burn Image", "Copy Disc"}));
  EXPECT_EQ(captions(*app, Tab::Tools),
            (std::vector<std::string>{"Data to Image", "Disc to Image", "Erase Disc", "Print Label",
                                      "Queue Manager"}));
  EXPECT_EQ(captions(*app, Tab::Bonus),
            (std::vector<std::string>{"Dev Evi Vada", "Disc to HDD", "Interleave Copy"}));
  // Entry 1 is Burn Data in the list checked above. The path comes from the registration, while
  // `info` has to be the very table entry that findApp returns.
  const auto& burnData = app->apps(Tab::Jobs)[1];
  EXPECT_EQ(burnData.path, programs() / "Pellara");
  EXPECT_EQ(burnData.description, suite::findApp("Pellara")->defaultText);
  EXPECT_EQ(burnData.info, suite::findApp("Pellara"));
}

// Only executable regular files are listed: a registered path is started as
// a program, never handed to whatever else it names.
TEST_F(LauncherTest, OtherTypesGoToBonusAndOnlyExecutableFilesAreListed) {
  // `key` serves as both the registry subkey and the title, so the names expected in the tabs are
  // the keys of this table.
  struct Case {
    const char* key;
    const char* type;  // null: no "Type" value
    fs::path path;
    bool listed;
  };
  writeFile(programs() / "notes.txt", "text");
  fs::create_directories(programs() / "folder");
  const std::vector<Case> cases = {
      {"Bonus Type", "Bonus", standIn(programs() / "a"), true},
      {"No Type", nullptr, standIn(programs() / "b"), true},
      {"Other Type", "Games", standIn(programs() / "c"), true},
      {"Missing", "Jobs", programs() / "gone", false},
      {"Not executable", "Jobs", programs() / "notes.txt", false},
      {"A folder", "Jobs", programs() / "folder", false},
      {"Relative", "Jobs", "a", false},
      {"A shell command", "Jobs", "/bin/sh -c 'touch /tmp/x'", false},
  };
  for (const Case& c : cases) {
    auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                         std::string(suite::kApplicationsKey) + "\\" + c.key);
    // The value with the empty name is the key's default value, and it holds the program's path.
    key->setString({}, c.path.string());
    key->setString("Title", c.key);
    if (c.type) key->setString("Type", c.type);
  }
  const auto app = startLauncher();
  EXPECT_EQ(captions(*app, Tab::Bonus),
            (std::vector<std::string>{"Bonus Type", "No Type", "Other Type"}));
  EXPECT_TRUE(app->apps(Tab::Jobs).empty());
  EXPECT_TRUE(app->apps(Tab::Tools).empty());
}

TEST_F(LauncherTest, TheRobotsManagerStartsOnlyWhenTheRobotTreeNamesAProgram) {
  writeFile(programs() / "notes.txt", "text");
  struct Case {
    // An empty path and no path are different cases: the first creates the key with an empty
    // default value, the second leaves the key out altogether.
    std::optional<fs::path> harnel;  // the robot tree's default value; nothing: no key
    bool started;
  };
  const std::vector<Case> cases = {
      {standIn(programs() / "Harnel"), true},
      {programs() / "notes.txt", false},
      {programs() / "missing", false},
      {fs::path(), false},
      {std::nullopt, false},
  };
  for (const Case& c : cases) {
    // Each round starts without the key. Otherwise the last case would still find the one written
    // by the case before it.
    plat::RegistryKey::deleteTree(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
    if (c.harnel)
      plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey)
          ->setString({}, c.harnel->string());
    recorder.starts.clear();
    // The returned launcher is destroyed at the end of this statement. The start must therefore be
    // recorded during start() itself, with no event loop running in between.
    startLauncher();
    // An ASSERT, because starts[0] is read below and must exist.
    ASSERT_EQ(recorder.starts.size(), c.started ? 1u : 0u) << c.harnel.value_or("(no key)");
    if (c.started) {
      EXPECT_EQ(recorder.starts[0].first, *c.harnel);
      EXPECT_TRUE(recorder.starts[0].second.empty());
    }
  }
}

class LauncherWindowTest : public LauncherTest {
 protected:
  void openWindow() {
    // The window was built on the old launcher, which the next assignment destroys, so the window
    // has to go first. This is what allows a test to call openWindow() twice.
    form.reset();
    app = startLauncher();
    form = std::make_unique<launcher::TfrmMain>(*app);
    form->show();
  }
  // Declared before `form`: members are destroyed in reverse order, so the window goes before the
  // launcher it refers to.
  std::unique_ptr<launcher::LauncherApp> app;
  std::unique_ptr<launcher::TfrmMain> form;
};

TEST_F(LauncherWindowTest, EnterAndDoubleClickStartTheActiveTabsSelection) {
  registerTheTwelve();
  openWindow();
  // 4 + 5 + 3 accounts for all twelve registered applications.
  EXPECT_EQ(form->lvAppList->count(), 4);
  EXPECT_EQ(form->lvTools->count(), 5);
  EXPECT_EQ(form->lvBunus->count(), 3);
  for (QListWidget* list : {form->lvAppList, form->lvTools, form->lvBunus})
    for (int row = 0; row < list->count(); ++row)
      EXPECT_FALSE(list->item(row)->icon().isNull()) << list->item(row)->text().toStdString();

  form->PageControl1->setCurrentIndex(1);
  form->lvTools->setCurrentRow(3);  // Print Label
  EXPECT_TRUE(form->lvAppList->selectedItems().isEmpty());
  EXPECT_EQ(form->lblAppTitle->text().toStdString(), "Print Label");
  QTest::keyClick(form->lvTools, Qt::Key_Return);
  ASSERT_EQ(recorder.starts.size(), 1u);
  EXPECT_EQ(recorder.starts[0].first, programs() / "Fennic");
  EXPECT_TRUE(recorder.starts[0].second.empty());

  form->PageControl1->setCurrentIndex(2);
  form->lvBunus->setCurrentRow(2);
  QRect item;
  // The list may not have laid out its items right after the tab change. Waiting runs the event
  // loop until row 2 has a real rectangle; clicking the centre of an invalid one would miss the
  // item. The rectangle is in viewport coordinates, hence the clicks on viewport().
  ASSERT_TRUE(QTest::qWaitFor([&] {
    item = form->lvBunus->visualItemRect(form->lvBunus->item(2));
    return item.isValid();
  }));
  // A double-click begins with a click, which only selects.
  QTest::mouseClick(form->lvBunus->viewport(), Qt::LeftButton, {}, item.center());
  // Still the single start from the Enter key above.
  EXPECT_EQ(recorder.starts.size(), 1u);
  QTest::mouseDClick(form->lvBunus->viewport(), Qt::LeftButton, {}, item.center());
  ASSERT_EQ(recorder.starts.size(), 2u);
  EXPECT_EQ(recorder.starts[1].first, programs() / "Galdra");

  // A tab without a selection starts nothing and shows no title.
  form->PageControl1->setCurrentIndex(0);
  EXPECT_TRUE(form->lblAppTitle->text().isEmpty());
  QTest::keyClick(form->lvAppList, Qt::Key_Return);
  EXPECT_EQ(recorder.starts.size(), 2u);
}

TEST_F(LauncherWindowTest, LanguageIsOfferedOnlyWithTwoOrMoreLanguages) {
  writeLauncherTexts("[System]\nLanguages=1\nLanguage1=English\n");
  openWindow();
  // isHidden() tells whether the button itself was hidden, whatever the state of its parents,
  // which isVisible() would mix in.
  EXPECT_TRUE(form->btnLanguage->isHidden());

  writeLauncherTexts(kTwoLanguages);
  openWindow();
  EXPECT_FALSE(form->btnLanguage->isHidden());
  ASSERT_EQ(form->cbxLanuages->count(), 2);
  EXPECT_EQ(form->cbxLanuages->itemText(1).toStdString(), "Deutsch");
}

// Also on a profile without the robot tree: the language list is the
// launcher's own file's, whatever the robots manager's key holds.
TEST_F(LauncherWindowTest, SetStoresTheLanguageAndRelabelsTheLauncherAndItsApplications) {
  registerTheTwelve();
  productKey().setString({}, launcherPath().string());
  writeLauncherTexts(kTwoLanguages);
  // The doubled backslash puts a literal \n into the file. The description checked further down
  // has a real line break there, so this also covers the unescaping.
  writeFile(programs() / "Pellara.ini",
            "[Deutsch]\nApplication.Item=Daten brennen\n"
            "Application.Function.Text=Dateien auf Discs brennen.\\nAuch bedrucken.\n");
  openWindow();
  // Guards the point of the test: if the robot tree existed, the languages could have come from
  // there unnoticed.
  ASSERT_FALSE(plat::RegistryKey::exists(plat::RegRoot::CurrentUser, suite::kRobotTreeKey));
  EXPECT_EQ(productKey().getString("Language"), "English");

  form->btnLanguageClick();
  EXPECT_FALSE(form->cbxLanuages->isHidden());
  EXPECT_FALSE(form->btnSet->isEnabled());
  form->cbxLanuages->setCurrentText("Deutsch");
  // An ASSERT, because a disabled button ignores the simulated click and every check after it
  // would fail for a misleading reason.
  ASSERT_TRUE(form->btnSet->isEnabled());
  QTest::mouseClick(form->btnSet, Qt::LeftButton);

  EXPECT_EQ(productKey().getString("Language"), "Deutsch");
  EXPECT_EQ(form->PageControl1->tabText(0).toStdString(), "Aufträge");
  EXPECT_EQ(form->btnCancel->text().toStdString(), "&Beenden");
  EXPECT_EQ(form->PageControl1->tabText(1).toStdString(), "Tools");  // no German text
  // The title label shows the language prompt here rather than an application's name, and it too
  // must change without the window being reopened.
  EXPECT_EQ(form->lblAppTitle->text().toStdString(), "Sprache wählen");
  EXPECT_EQ(form->lvAppList->item(1)->text().toStdString(), "Daten brennen");
  form->lvAppList->setCurrentRow(1);
  EXPECT_EQ(form->txtAppExp->text().toStdString(), "Dateien auf Discs brennen.\nAuch bedrucken.");

  // Back to English: the registered texts, not the German ones.
  form->btnLanguageClick();
  form->cbxLanuages->setCurrentText("English");
  form->btnSetClick();
  EXPECT_EQ(productKey().getString("Language"), "English");
  EXPECT_EQ(form->lvAppList->item(1)->text().toStdString(), "Burn Data");
  EXPECT_EQ(form->PageControl1->tabText(0).toStdString(), "Jobs");
}

// The language files the build puts beside the programs: the launcher
// offers its languages (its file lists two, so there is a choice), and in
// German every application and the launcher itself speak it.
TEST_F(LauncherWindowTest, TheSuitesOwnLanguageFilesOfferGermanForEveryApplication) {
  registerTheTwelve();
  productKey().setString({}, launcherPath().string());
  // The launcher's own file comes first, then one for each registered program, thirteen in all.
  std::vector<std::string> names = {"OrvanePro3"};
  for (const char* name : {"Sorvik", "Tandrel", "Pellara", "Fennic", "Raskel", "Morvet", "Halvek",
                           "Brenlo", "Kestrin", "Wendra", "Nollis", "Galdra"})
    names.push_back(name);
  for (const std::string& name : names) {
    const fs::path shipped = testenv::binDir() / (name + ".ini");
    ASSERT_TRUE(fs::is_regular_file(shipped)) << shipped;
    fs::copy_file(shipped, programs() / (name + ".ini"), fs::copy_options::overwrite_existing);
  }
  openWindow();
  ASSERT_FALSE(form->btnLanguage->isHidden());
  form->btnLanguageClick();
  form->cbxLanuages->setCurrentText("Deutsch");
  form->btnSetClick();
  EXPECT_EQ(form->PageControl1->tabText(0).toStdString(), "Aufträge");
  EXPECT_EQ(form->PageControl1->tabText(1).toStdString(), "Werkzeuge");
  for (const Tab tab : {Tab::Jobs, Tab::Tools, Tab::Bonus}) {
    for (const auto& listed : app->apps(tab)) {
      if (listed.title == "Dev Evi Vada") continue;  // a name, the same in every language
      EXPECT_NE(listed.caption, listed.title) << listed.title << " stays English";
      // The default text is unescaped before comparing. Against the raw text, an untranslated
      // description with a line break would differ by its escapes alone and pass as translated.
      EXPECT_NE(listed.description, frame::UnescapeNewlines(listed.defaultText)) << listed.title;
    }
  }
  EXPECT_EQ(captions(*app, Tab::Jobs),
            (std::vector<std::string>{"Audio brennen", "Daten brennen", "Image brennen",
                                      "Disc kopieren"}));
}

TEST_F(LauncherWindowTest, AboutShowsTheLaunchersVersionWithoutAMailbox) {
  openWindow();
  std::string caption, version;
  // Starts as true, and the two strings start empty, so the checks at the end also fail if the
  // about box never appeared.
  bool statusShown = true;
  // Looks at the modal about box once it shows, then closes it.
  QTimer probe;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // btnAboutClick() does not return while the modal box is open, so the box can only be examined
  // from a timer that fires inside its event loop.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    auto* about = qobject_cast<frame::TfrmAbout*>(QApplication::activeModalWidget());
    if (about) {
      caption = about->windowTitle().toStdString();
      version = about->lblVersion->text().toStdString();
      statusShown = about->StatusBar1->isVisible();
    }
    // After 30 seconds the probe gives up and closes whatever modal window is active, so an
    // unexpected dialog makes the test fail instead of hang.
    if (about || std::chrono::steady_clock::now() > deadline) {
      probe.stop();
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    }
  });
  // Has to run before the click below, which blocks until the probe closes the box.
  probe.start(10);
  form->btnAboutClick();
  EXPECT_EQ(caption, "OrvanePro3:Orvane Pro 3");
  EXPECT_EQ(version, "Version 3.5.1.3");
  EXPECT_FALSE(statusShown);
}

}  // namespace
