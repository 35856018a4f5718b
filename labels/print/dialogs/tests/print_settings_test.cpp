// The calibration dialog's model: the values as the robot tree holds them,
// what OK, Reset and Cancel write, the position indicator, and the test
// print on the simulated printer, whose printed image moves by the
// calibrated amount.
#include "labels/print/dialogs/model/print_settings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "devices/sim/printing.h"
#include "labels/print/dialogs/tests/fake_host.h"
#include "labels/print/dialogs/tests/gui_application.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "tests/support/listener.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

DIALOG_TEST_APPLICATION(QGuiApplication);

using namespace labeldialogs;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPrinter = "Velmora Disc Printer (simulated)";

class PrintSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.temp = testenv::root() / "temp";
    fs::create_directories(host.temp);
    robotKey = plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                         std::string(suite::kRobotTreeKey) + "\\" + host.robot);
    robotKey->createSubkey("Printer1")->setString({}, kPrinter);
  }
  std::optional<std::string> stored(const char* name) {
    return robotKey->openSubkey("Printer1")->getString(name);
  }

  dialogtest::FakeHost host;
  std::optional<plat::RegistryKey> robotKey;
};

}  // namespace

TEST_F(PrintSettingsTest, ActivationReadsTheValuesAndWritesTheMissingRing) {
  robotKey->openSubkey("Printer1")->setString("Max Size", "200");
  PrintSettings settings(host, testenv::root());
  settings.prepare();
  ASSERT_TRUE(settings.keyFound());
  EXPECT_EQ(settings.values().left, 0);
  EXPECT_EQ(settings.values().top, 0);
  EXPECT_EQ(settings.values().blankCenter, 22);
  EXPECT_EQ(settings.values().maxSize, 120);  // shown clamped
  EXPECT_EQ(stored("Blank Center"), "22");    // written at once
  EXPECT_EQ(stored("Max Size"), "200");       // not yet rewritten
  EXPECT_FALSE(stored("Left"));               // shifts are not written until a save

  settings.setValues({-7, 15, 30, 100});
  settings.btnOKClick();
  EXPECT_EQ(stored("Left"), "-7");
  EXPECT_EQ(stored("Top"), "15");
  EXPECT_EQ(stored("Blank Center"), "30");
  EXPECT_EQ(stored("Max Size"), "100");
}

TEST_F(PrintSettingsTest, ResetAndCancelWriteWhatTheySay) {
  robotKey->openSubkey("Printer1")->setString("Left", "12");
  PrintSettings settings(host, testenv::root());
  int closes = 0;
  QObject::connect(&settings, &PrintSettings::closeRequested, [&] { ++closes; });
  settings.prepare();
  settings.setValues({40, -40, 45, 95});
  settings.btnResetClick();
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(stored("Left"), "0");
  EXPECT_EQ(stored("Top"), "0");
  EXPECT_EQ(stored("Blank Center"), "22");
  EXPECT_EQ(stored("Max Size"), "118");

  settings.setValues({33, 3, 20, 110});
  settings.btnCancelClick();  // the values of the activation go back
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(stored("Left"), "12");
  EXPECT_EQ(stored("Max Size"), "118");

  // Without the robot's key nothing is written, and nothing is created.
  host.robot = "20249999999999";
  PrintSettings none(host, testenv::root());
  none.prepare();
  EXPECT_FALSE(none.keyFound());
  none.btnOKClick();
  EXPECT_FALSE(
      plat::RegistryKey::exists(plat::RegRoot::CurrentUser, printCalibrationKey("20249999999999")));
}

TEST(PrintCalibrationIndicator, ShiftsMoveByWholeMillimetres) {
  const struct {
    int shift, pixels;
    const char* text;
  } cases[] = {{0, 0, "0"},     {-7, 0, "-0.7"}, {-15, -1, "-1.5"},
               {15, 1, "+1.5"}, {50, 5, "+5.0"}, {-3, 0, "-0.3"}};
  for (const auto& c : cases) {
    EXPECT_EQ(indicatorPixels(c.shift), c.pixels) << c.shift;
    EXPECT_EQ(shiftText(c.shift), c.text) << c.shift;
  }
}

// A test print on the simulated world: the robots manager's part (moving the
// disc and answering) is played by the test.
class TestPrintOnTheWorld : public PrintSettingsTest {
 protected:
  void SetUp() override {
    PrintSettingsTest::SetUp();
    world.emplace(testenv::freshWorld());
    testenv::addBlankDiscs(*world, 3);
  }
  // Answers the robot command the dialog sent last, moving the disc as asked.
  void answer(const std::string& verb, bool ok = true, const char* info = "") {
    ASSERT_FALSE(host.verbs().empty());
    ASSERT_EQ(host.verbs().back(), verb);
    const sim::Place printer = sim::Place::printer(1, 1);
    if (ok && verb == "load") {
      ASSERT_EQ(world->move(testenv::kInputBin, printer), sim::MoveResult::Ok);
    }
    if (ok && verb == "unload") {
      ASSERT_EQ(world->move(printer, testenv::kOutputBin), sim::MoveResult::Ok);
    }
    ASSERT_TRUE(host.sink);
    host.sink(plat::makeNotify("Autoloader", kPrinter, verb, ok ? "OK" : "Error", info));
  }
  // Prints the test page with `left` and `top` and returns the printed facts.
  std::optional<sim::LabelFacts> printWith(int left, int top) {
    PrintSettings settings(host, testenv::root());
    settings.prepare();
    settings.setValues({left, top, 22, 118});
    const std::size_t commands = host.robotCommands.size();
    settings.btnPrintClick();
    EXPECT_EQ(host.robotCommands.size(), commands + 1);
    EXPECT_FALSE(settings.mayClose());  // no closing while it prints
    EXPECT_FALSE(settings.buttons().printEnabled);
    answer("load");
    EXPECT_TRUE(dialogtest::pumpUntil([&] { return host.verbs().back() == "unload"; }, 20s));
    EXPECT_EQ(settings.progress(), 100);
    answer("unload");
    EXPECT_TRUE(dialogtest::pumpUntil(
        [&] { return settings.testPrint() == PrintSettings::TestPrint::Idle; }, 5s));
    EXPECT_TRUE(settings.buttons().printEnabled);
    EXPECT_TRUE(settings.mayClose());
    EXPECT_FALSE(host.sink);  // the host handles its own records again
    const auto disc = world->topDisc(testenv::kOutputBin);
    return disc ? sim::readLabelFacts(disc->folder) : std::nullopt;
  }

  std::optional<sim::World> world;
};

TEST_F(TestPrintOnTheWorld, ThePrintedImageMovesByTheCalibratedAmount) {
  const auto plain = printWith(0, 0);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->offsetX, 0);
  EXPECT_EQ(plain->printer, kPrinter);
  EXPECT_EQ(plain->quality, 1);
  const auto moved = printWith(30, -20);
  ASSERT_TRUE(moved);
  // 3 mm right and 2 mm up on a 1417-pixel, 120 mm disc face.
  EXPECT_EQ(moved->offsetX, static_cast<int>(std::lround(30 * 1417 / 1200.0)));
  EXPECT_EQ(moved->offsetY, static_cast<int>(std::lround(-20 * 1417 / 1200.0)));
  EXPECT_EQ(moved->left, 30);
  EXPECT_EQ(stored("Left"), "30");  // written before the print
  EXPECT_EQ(moved->source, (host.temp / "TestPage.bmp").string());
}

TEST_F(TestPrintOnTheWorld, AFailedLoadOrALostAnswerEndsTheTestPrintUsable) {
  PrintSettings settings(host, testenv::root());
  QStringList problems;
  QObject::connect(&settings, &PrintSettings::problem, [&](QString t) { problems << t; });
  settings.prepare();
  settings.btnPrintClick();
  answer("load", false, "No disc");
  EXPECT_TRUE(dialogtest::pumpUntil(
      [&] { return settings.testPrint() == PrintSettings::TestPrint::Idle; }));
  EXPECT_TRUE(settings.mayClose());
  ASSERT_EQ(problems.size(), 1);
  EXPECT_TRUE(problems[0].contains("No disc"));

  // No answer at all: the time limit gives the dialog back.
  settings.btnPrintClick();
  EXPECT_TRUE(dialogtest::pumpUntil(
      [&] { return settings.testPrint() == PrintSettings::TestPrint::Idle; }, 10s));
  EXPECT_EQ(problems.size(), 2);
  EXPECT_TRUE(settings.buttons().cancelEnabled);
  settings.windowClosed();
  EXPECT_FALSE(fs::exists(host.temp / "TestPage.bmp"));
}

TEST_F(TestPrintOnTheWorld, APrintThatFailsStillTakesTheDiscOut) {
  world->setFault("PrintFails", "1");
  PrintSettings settings(host, testenv::root());
  settings.prepare();
  settings.btnPrintClick();
  answer("load");
  EXPECT_TRUE(dialogtest::pumpUntil([&] { return host.verbs().back() == "unload"; }, 20s));
  answer("unload");
  EXPECT_TRUE(dialogtest::pumpUntil(
      [&] { return settings.testPrint() == PrintSettings::TestPrint::Idle; }));
  EXPECT_FALSE(sim::readLabelFacts(world->topDisc(testenv::kOutputBin)->folder));
}
