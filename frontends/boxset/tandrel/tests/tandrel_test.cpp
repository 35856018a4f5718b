// Tandrel's wizard on fake peers: the settings page opens only on the
// robots manager's "OK" to "Reserve"; labels need a printer; leaving the
// settings page with a label makes the first set disc's bitmap for the
// stamp dialog, whose Next leads to the output page; Back releases the robot
// only from the settings page; Process hands the run the settings chosen
// and the stamp at its place on the label.
#include <gtest/gtest.h>

#include <QImage>

#include "frame/wizard/tests/fake_peers.h"
#include "frontends/boxset/tandrel/tandrel_app.h"
#include "suite/programs.h"
#include "tests/support/test_env.h"

using namespace frontendtest;
using tandrel::TandrelApp;
namespace fs = std::filesystem;

namespace {

class TandrelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widgetApp();
    publishRobot(style);
    owner.starter = peers.starter();
    ASSERT_TRUE(owner.start());
    ASSERT_TRUE(pumpUntil([&] { return owner.buttons().next.enabled; }));
  }
  bool toSettings() {
    owner.nextClicked();
    return pumpUntil([&] { return owner.step() == TandrelApp::StepSettings; });
  }

  std::string style = "Writer-Printer";
  TandrelApp owner{*suite::findApp("Tandrel"), [](const std::string&) { return 4; }};
  FakePeers peers{owner};
};

class WriterOnlyTandrel : public TandrelTest {
 protected:
  WriterOnlyTandrel() { style = "Writer only"; }
};

}  // namespace

TEST_F(TandrelTest, TheSettingsPageWaitsForTheReservation) {
  struct Case {
    std::string result, info;
    bool settings;
    QString status;
  };
  const Case cases[] = {
      {"", "", false, {}},  // no answer yet: the page stays
      {"Error", "Occupied", false, "Occupied"},
      {"OK", "", true, {}},
  };
  for (const Case& c : cases) {
    peers.reserveResult = c.result;
    peers.reserveInfo = c.info;
    owner.nextClicked();
    if (c.settings)
      EXPECT_TRUE(pumpUntil([&] { return owner.step() == TandrelApp::StepSettings; }));
    else if (!c.status.isEmpty())
      EXPECT_TRUE(pumpUntil([&] { return owner.autoloaderView().status == c.status; }));
    else
      EXPECT_TRUE(settle());  // everything handled: no answer came
    EXPECT_EQ(owner.step() == TandrelApp::StepSettings, c.settings) << c.result;
  }
  EXPECT_TRUE(owner.labelChoices().labeling());  // a robot with a printer
  EXPECT_FALSE(owner.buttons().next.enabled);    // a label first
}

TEST_F(WriterOnlyTandrel, ARobotWithoutAPrinterBurnsWithoutLabels) {
  ASSERT_TRUE(toSettings());
  EXPECT_FALSE(owner.labelChoices().labelingOffered());
  EXPECT_TRUE(owner.buttons().next.enabled);
  int stampDialogs = 0;
  QObject::connect(&owner, &TandrelApp::stampDialogRequested, [&] { ++stampDialogs; });
  owner.nextClicked();
  EXPECT_EQ(owner.step(), TandrelApp::StepOutput);
  EXPECT_EQ(stampDialogs, 0);
  EXPECT_FALSE(owner.runSettings().labeling);
}

TEST_F(TandrelTest, ALabelLeadsThroughTheStampDialogToTheRun) {
  ASSERT_TRUE(toSettings());
  QImage picture(200, 200, QImage::Format_RGB32);
  picture.fill(QColor(0, 90, 200));
  const fs::path jpeg = testenv::root() / "cover.jpg";
  ASSERT_TRUE(picture.save(QString::fromStdString(jpeg.string()), "JPG"));
  owner.setAutoDetect(false);
  owner.setSetDiscs(3);
  owner.setSetCopies(2);
  owner.labelChoices().chooseForAll({jpeg, {}});
  ASSERT_TRUE(owner.buttons().next.enabled);

  int stampDialogs = 0;
  QObject::connect(&owner, &TandrelApp::stampDialogRequested, [&] { ++stampDialogs; });
  owner.stampDialog().settings().prefix = "SET ";
  owner.stampDialog().settings().number = "001";
  owner.nextClicked();
  EXPECT_EQ(stampDialogs, 1);
  owner.stampDialog().activate();
  // The stamp dialog shows the first disc once its bitmap is made.
  ASSERT_TRUE(pumpUntil([&] { return !owner.stampDialog().waitingForFirstBitmap(); }));
  EXPECT_FALSE(owner.stampDialog().textRect().isEmpty());  // printer type 4: stamped preview
  owner.stampAccepted();
  EXPECT_EQ(owner.step(), TandrelApp::StepOutput);

  // Back from the output page sends nothing; from the settings page it releases.
  const int releases = peers.count(kFakeHarnel, "--action", "Release");
  owner.backClicked();
  EXPECT_EQ(owner.step(), TandrelApp::StepSettings);
  EXPECT_EQ(peers.count(kFakeHarnel, "--action", "Release"), releases);
  owner.nextClicked();
  owner.stampAccepted();
  ASSERT_EQ(owner.step(), TandrelApp::StepOutput);

  owner.setOrder(boxset::OutputOrder::Serial);
  owner.processClicked();
  EXPECT_EQ(owner.step(), TandrelApp::StepRun);
  const boxset::BoxSetSettings& run = owner.engine().settings();
  EXPECT_EQ(run.setDiscs, 3);
  EXPECT_EQ(run.setCopies, 2);
  EXPECT_EQ(run.order, boxset::OutputOrder::Serial);
  EXPECT_TRUE(run.labeling);
  EXPECT_EQ(run.robot, kRobotId);
  EXPECT_EQ(owner.engine().labels, &owner.labelBitmaps());
  EXPECT_EQ(owner.engine().words.done, "Finish");  // the Finish caption without '&'
  EXPECT_EQ(owner.engine().words.grabbing, "Grabbing");
  // The stamp is drawn on each set disc's label as the run asks for it.
  std::optional<boxset::SetDiscLabel> label;
  owner.labelBitmaps().prepare(1, [&](const boxset::SetDiscLabel& l) { label = l; });
  ASSERT_TRUE(pumpUntil([&] { return label.has_value(); }));
  const QImage stamped(QString::fromStdString(label->bitmap.string()));
  const QPoint at = boxset::labelPoint(owner.stampDialog().settings().centre);
  const auto bluish = [](QColor c) { return c.blue() - c.red() > 100; };
  EXPECT_TRUE(bluish(stamped.pixelColor(at.x(), at.y() - 200)));  // the picture around it
  for (const int dx : {-60, -20, 0, 20, 60})                      // white box and black letters
    EXPECT_FALSE(bluish(stamped.pixelColor(at.x() + dx, at.y()))) << dx;
}

TEST_F(TandrelTest, BackFromTheSettingsPageReleasesTheRobot) {
  ASSERT_TRUE(toSettings());
  owner.backClicked();
  EXPECT_EQ(owner.step(), TandrelApp::StepAutoloader);
  EXPECT_EQ(peers.count(kFakeHarnel, "--action", "Release"), 1);
}

TEST_F(TandrelTest, ClosingDuringTheRunAsksOnceAndThenWaits) {
  ASSERT_TRUE(toSettings());
  owner.labelChoices().setLabeling(false);
  owner.nextClicked();
  owner.processClicked();
  ASSERT_EQ(owner.step(), TandrelApp::StepRun);
  // A disc in the robot: the first writer's load answered.
  ASSERT_TRUE(pumpUntil([&] { return peers.count(kFakeHarnel, "--action", "load") > 0; }));
  peers.post(plat::makeNotify("Autoloader", "E:", "load", "OK", ""));
  ASSERT_TRUE(pumpUntil([&] { return owner.cycle().writers()[0].state != drivecycle::kLoading; }));

  std::vector<wizard::Notice> notices;
  QObject::connect(&owner, &wizard::WizardOwner::noticeRaised,
                   [&](const wizard::Notice& notice) { notices.push_back(notice); });
  EXPECT_FALSE(owner.requestClose());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].title, "Exit Program?");
  EXPECT_EQ(notices[0].text, "The job is running, do you want to exit?");
  EXPECT_EQ(notices[0].choice, wizard::Notice::Choice::YesNo);
  notices[0].answered(true);
  EXPECT_FALSE(owner.buttons().cancel.enabled);
  EXPECT_FALSE(owner.requestClose());  // it waits for the robot, without asking again
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_FALSE(owner.isClosed());
}
