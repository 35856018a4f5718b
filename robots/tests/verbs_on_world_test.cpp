// The robots manager's verbs on the simulated world, with its owner in this
// process and a view that reads the robot list at every change, as the
// window does: a rename leaves the program answering, targets that name
// nothing are refused with the manager's own refusal texts, and the printer of a
// Writer-Printer is unloaded, never loaded, by "unload" and "reject".
#include "robots/tests/in_process.h"

namespace harneltest {
namespace {

const std::string kPrinter = "Velmora Disc Printer (simulated)";

class VerbsOnWorld : public InProcessHarnel {
 protected:
  void SetUp() override {
    InProcessHarnel::SetUp();
    startAppAndWait();
    // The window's refresh: the robot list, owners included, at every change.
    QObject::connect(&app_->engine(), &robots::RobotManager::viewChanged,
                     [this] { rows_ = app_->engine().robotRows(); });
    id_ = robotIds().at(0);
  }
  static std::string words(const Answer& a) { return a.action + "/" + a.result + "/" + a.info; }

  std::vector<robots::RobotRow> rows_;
  std::string id_;
};

TEST_F(VerbsOnWorld, ARenameLeavesTheProgramAnswering) {
  Caller a("Caller A");
  const std::string name = robotKey()->getString().value_or("");
  a.handIn({"--action", "Rename", "--target", name, "--source", "Shelf robot"});
  EXPECT_EQ(words(a.askHandIn({"--action", "Check", "--target", "Shelf robot"})), "Check/OK/Free");
  ASSERT_EQ(rows_.size(), 1u);
  EXPECT_EQ(rows_[0].callName, "Shelf robot");
}

TEST_F(VerbsOnWorld, TargetsThatNameNothingAreRefused) {
  Caller a("Caller A");
  ASSERT_EQ(a.askHandIn({"--action", "Reserve", "--target", id_}).result, "OK");
  struct Case {
    std::vector<std::string> command;
    const char* expected;
  } cases[] = {
      {{"--action", "Reserve"}, "Reserve/Error/Occupied"},
      {{"--action", "Reserve", "--target", "nobody"}, "Reserve/Error/No device"},
      {{"--action", "Release", "--target", "nobody"}, "Release/Error/"},
      {{"--action", "PrinterInfo", "--target", "nothing"}, "PrinterInfo/Error/No device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(words(a.askHandIn(c.command)), c.expected);
  }
  // A printer by its name tells its state; the name is longer than the device
  // field, so it closes the info.
  EXPECT_EQ(words(a.askHandIn({"--action", "PrinterInfo", "--target", kPrinter})),
            "PrinterInfo/OK/ZR_CMD_READY\n" + kPrinter);
  // A robot named by its id answers the sensor query with the sensors.
  const auto sensors = a.askHandIn({"--action", "sensors", "--target", id_});
  EXPECT_EQ(sensors.result, "OK");
  EXPECT_NE(sensors.info.find("INPUT1="), std::string::npos) << sensors.info;
}

TEST_F(VerbsOnWorld, UnloadAndRejectOfTheWriterPrintersPrinterEmptyThePrinter) {
  Caller a("Caller A");
  struct Case {
    const char* verb;
    sim::Place to;
  } cases[] = {{"unload", testenv::kOutputBin}, {"reject", testenv::kReject}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verb);
    // A disc in the printer, and another one in writer E:.
    ASSERT_EQ(a.askHandIn({"--action", "load", "--target", "F:"}).result, "OK");
    ASSERT_EQ(a.askHandIn({"--action", "load", "--target", kPrinter, "--source", "F:"}).result,
              "OK");
    ASSERT_EQ(a.askHandIn({"--action", "load", "--target", "E:"}).result, "OK");
    const std::size_t before = world_->discCount(c.to);

    const auto answer = a.askHandIn({"--action", c.verb, "--target", kPrinter, "--source", "E:"});
    // The printer's name is longer than the device field: it closes the info.
    EXPECT_EQ(words(answer), std::string(c.verb) + "/OK/" + kPrinter);
    EXPECT_EQ(world_->discCount(sim::Place::printer(1, 1)), 0u);
    EXPECT_EQ(world_->discCount(c.to), before + 1);
    EXPECT_EQ(world_->driveState('E'), sim::DriveState::DiscPresent);
    ASSERT_EQ(a.askHandIn({"--action", "unload", "--target", "E:"}).result, "OK");
  }
}

}  // namespace
}  // namespace harneltest
