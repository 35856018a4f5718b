// The caddy change wizard: the two sequences, the Bypass and its answer,
// the waits for the printer unit to go and come back, Finish, and the ways
// out of a wait that brings nothing.
#include "labels/print/dialogs/model/caddy_change.h"

#include <gtest/gtest.h>

#include "labels/print/dialogs/model/print_settings.h"
#include "labels/print/dialogs/tests/fake_host.h"
#include "labels/print/dialogs/tests/gui_application.h"
#include "tests/support/listener.h"
#include "tests/support/test_env.h"

DIALOG_TEST_APPLICATION(QGuiApplication);

using namespace labeldialogs;
using namespace std::chrono_literals;

namespace {

plat::NotifyMessage reply(const char* action, const char* result = "OK", const char* info = "") {
  return plat::makeNotify("Autoloader", "Velmora Disc Printer (simulated)", action, result, info);
}

class CaddyChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.temp = testenv::root();
    QObject::connect(&settings.caddy, &CaddyChange::programCloseRequested, [this] { ++finishes; });
    settings.prepare();
  }
  // Answers arrive through the routed sink, as the mailbox hands them over.
  void receive(const plat::NotifyMessage& record) {
    ASSERT_TRUE(host.sink) << "the answers are not routed to the dialog";
    host.sink(record);
    ASSERT_TRUE(testenv::pumpUntilIdle());
  }
  const CaddyButtons& buttons() { return settings.caddy.buttons(); }

  dialogtest::FakeHost host;
  PrintSettings settings{host, testenv::root()};
  int finishes = 0;
};

}  // namespace

TEST_F(CaddyChangeTest, ARobotWithWritersGoesThroughTheFirstSequenceToFinish) {
  settings.pgctlPrinterSettingChange(1);
  EXPECT_EQ(settings.caddy.step(), 0);
  EXPECT_FALSE(settings.buttons().printShown);
  EXPECT_FALSE(settings.buttons().okEnabled);
  EXPECT_FALSE(settings.buttons().pagesEnabled);
  EXPECT_TRUE(buttons().nextEnabled);

  settings.btnNextClick();
  EXPECT_EQ(settings.caddy.step(), 1);
  EXPECT_FALSE(buttons().cancelEnabled);
  EXPECT_FALSE(settings.mayClose());

  settings.btnNextClick();  // the Bypass
  ASSERT_EQ(host.robotCommands.size(), 1u);
  EXPECT_EQ(
      host.robotCommands[0],
      (std::vector<std::string>{"--caller", "OrvanePro3:Fennic1", "--action", "Bypass", "--target",
                                "Velmora Disc Printer (simulated)", "--source", "STEP-FORWARD"}));
  EXPECT_TRUE(buttons().busy);
  EXPECT_EQ(settings.caddy.step(), 1);
  receive(reply("Bypass", "OK", "ZR_ROBOTS_OK\nSTEP-FORWARD"));  // lines in another order
  EXPECT_EQ(settings.caddy.step(), 1);
  receive(reply("Bypass", "Error", "STEP-FORWARD\nZR_ROBOTS_OK"));
  EXPECT_EQ(settings.caddy.step(), 1);
  // The robots manager adds the whole printer name, too long for the
  // record's device field, as a third line.
  receive(reply("Bypass", "OK", "STEP-FORWARD\nZR_ROBOTS_OKAY"));
  EXPECT_EQ(settings.caddy.step(), 1);
  receive(reply("Bypass", "OK", "STEP-FORWARD\nZR_ROBOTS_OK\nVelmora Disc Printer (simulated)"));
  EXPECT_EQ(settings.caddy.step(), 2);
  EXPECT_TRUE(buttons().nextEnabled);
  EXPECT_FALSE(buttons().busy);

  settings.btnNextClick();
  EXPECT_EQ(settings.caddy.step(), 3);
  EXPECT_TRUE(buttons().busy);
  EXPECT_FALSE(buttons().nextEnabled);  // until the unit is unplugged
  host.listed = true;                   // any Refresh at step 3 will do
  receive(reply("Refresh"));
  EXPECT_TRUE(buttons().nextEnabled);
  // The robot answered: no "has not answered" follows while the user reads.
  EXPECT_FALSE(settings.caddy.tmrWaitLimit.isActive());
  settings.btnNextClick();
  EXPECT_EQ(settings.caddy.step(), 4);
  host.listed = false;  // the robot is not back yet: Next shows the step again
  receive(reply("Refresh"));
  EXPECT_TRUE(host.robot.empty());  // the program forgot its robot; the wizard did not
  EXPECT_FALSE(buttons().cancelIsFinish);
  EXPECT_TRUE(buttons().nextEnabled);
  settings.btnNextClick();
  EXPECT_EQ(settings.caddy.step(), 4);
  host.listed = true;
  receive(reply("Refresh"));
  EXPECT_TRUE(buttons().cancelIsFinish);
  EXPECT_TRUE(buttons().cancelEnabled);
  EXPECT_TRUE(settings.mayClose());
  settings.btnCancelClick();
  EXPECT_EQ(finishes, 1);  // the program ends, not only the dialog
}

TEST_F(CaddyChangeTest, ARobotWithoutWritersTakesTheSecondSequence) {
  host.writers = 0;
  settings.pgctlPrinterSettingChange(1);
  EXPECT_EQ(settings.caddy.step(), 5);
  settings.btnNextClick();
  EXPECT_EQ(host.verbs(), (std::vector<std::string>{"Bypass"}));
  EXPECT_FALSE(buttons().cancelEnabled);
  receive(reply("Bypass", "OK", "STEP-FORWARD\nZR_ROBOTS_OK"));
  EXPECT_EQ(settings.caddy.step(), 6);
  settings.btnNextClick();
  EXPECT_EQ(settings.caddy.step(), 7);
}

TEST_F(CaddyChangeTest, CancelBeforeTheFirstNextReturnsToPositioning) {
  settings.pgctlPrinterSettingChange(1);
  settings.btnCancelClick();
  EXPECT_EQ(settings.page(), 0);
  EXPECT_TRUE(settings.buttons().printShown);
  EXPECT_TRUE(settings.buttons().okEnabled);
  EXPECT_TRUE(settings.buttons().resetEnabled);
  EXPECT_TRUE(settings.buttons().pagesEnabled);
  EXPECT_TRUE(host.robotCommands.empty());
}

TEST_F(CaddyChangeTest, AWaitThatBringsNothingGivesTheWayOutBack) {
  QStringList problems;
  QObject::connect(&settings, &PrintSettings::problem, [&](QString t) { problems << t; });
  settings.pgctlPrinterSettingChange(1);
  settings.btnNextClick();
  settings.btnNextClick();  // Bypass, never answered
  EXPECT_FALSE(settings.mayClose());
  ASSERT_TRUE(dialogtest::pumpUntil([&] { return buttons().cancelEnabled; }, 10s));
  EXPECT_EQ(problems.size(), 1);
  EXPECT_FALSE(buttons().busy);
  settings.btnCancelClick();
  EXPECT_EQ(settings.page(), 0);

  // A robots manager that cannot be started gives Cancel back at once.
  host.robotsManagerStarts = false;
  settings.pgctlPrinterSettingChange(1);
  settings.btnNextClick();
  settings.btnNextClick();
  EXPECT_TRUE(buttons().cancelEnabled);
  EXPECT_EQ(problems.size(), 2);
}
