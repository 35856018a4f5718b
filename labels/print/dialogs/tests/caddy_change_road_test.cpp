// The caddy change wizard against the robots manager itself: Harnel runs on
// the simulated world, the dialog works over a program's frame, the Bypass
// is answered for the default printer (whose name does not fit a record's
// device field), the printer unit is unplugged and plugged in again in the
// world, and the wizard offers Finish.
#include <gtest/gtest.h>

#include <QApplication>

#include "frame/frame.h"
#include "labels/print/dialogs/model/frame_dialog_host.h"
#include "labels/print/dialogs/model/print_settings.h"
#include "labels/print/dialogs/tests/gui_application.h"
#include "platform/mailbox/mailbox.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/robot_tree.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

DIALOG_TEST_APPLICATION(QGuiApplication);

using namespace labeldialogs;
using namespace std::chrono_literals;

namespace {

const std::string kPrinter = "Velmora Disc Printer (simulated)";

class Owner : public frame::FrameQueries {
 public:
  std::string caption() const override { return "Fennic"; }
};

class CaddyChangeRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = testenv::freshWorld();
    harnel_ = testenv::RunningProgram("Harnel");
    ASSERT_TRUE(harnel_.started()) << harnel_.error();
    ASSERT_TRUE(testenv::waitFor([] { return testenv::robotReport() == "Ready"; }, 30s));
  }
  void TearDown() override {
    harnel_.stop([] {
      plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
    });
  }
  void unplug(bool unplugged) {
    ASSERT_TRUE(world_->setFault("Unplugged.1", unplugged ? "1" : "0"));
  }

  std::optional<sim::World> world_;
  testenv::RunningProgram harnel_;
};

}  // namespace

TEST_F(CaddyChangeRoad, TheRealRobotsManagerTakesTheWizardToFinish) {
  Owner owner;
  frame::Frame frame(owner, *suite::findApp("Fennic"));
  std::string error;
  ASSERT_TRUE(frame.start(&error)) << error;
  frame.autoloaders.ScanAutoloaders();
  frame.autoloaders.SelectAutoloader();
  const std::string robot = frame.autoloaders.szSelectedAutoloader;
  ASSERT_FALSE(robot.empty());

  FrameDialogHost host(frame);
  host.printers = [] { return std::vector<std::string>{kPrinter}; };
  host.writers = [] { return 2; };
  PrintSettings settings(host, testenv::root());
  int finishes = 0;
  QObject::connect(&settings, &PrintSettings::programCloseRequested, [&] { ++finishes; });
  QStringList problems;
  QObject::connect(&settings, &PrintSettings::problem, [&](const QString& t) { problems << t; });
  const auto until = [](auto condition) { return dialogtest::pumpUntil(condition, 60s); };
  const auto& buttons = [&]() -> const CaddyButtons& { return settings.caddy.buttons(); };

  settings.prepare();
  settings.pgctlPrinterSettingChange(1);
  ASSERT_EQ(settings.caddy.step(), 0);
  settings.btnNextClick();
  settings.btnNextClick();  // the Bypass, answered by Harnel
  ASSERT_TRUE(until([&] { return settings.caddy.step() == 2; })) << "no Bypass answer taken";
  settings.btnNextClick();
  ASSERT_EQ(settings.caddy.step(), 3);

  unplug(true);  // the printer unit goes: Harnel tells its callers
  ASSERT_TRUE(until([&] { return buttons().nextEnabled; }));
  settings.btnNextClick();
  ASSERT_EQ(settings.caddy.step(), 4);
  EXPECT_FALSE(buttons().cancelIsFinish);

  unplug(false);  // and comes back
  ASSERT_TRUE(until([&] { return buttons().cancelIsFinish; }));
  EXPECT_TRUE(buttons().cancelEnabled);
  settings.btnCancelClick();
  EXPECT_EQ(finishes, 1);
  EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}
