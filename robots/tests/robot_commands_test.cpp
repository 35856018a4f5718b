// The robots manager's verbs on hand-made robot tables, with a port that
// records what the verbs ask for: answers, robot actions, parking, print-job
// clearing and renames. No robot thread, no library, no mailboxes.
#include "robots/engine/robot_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "robots/engine/answers.h"

namespace robots {
namespace {

constexpr const char* kId = "20240101120000";
constexpr const char* kPrinter = "Velmora Disc Printer (simulated)";

struct Action {
  int state;
  ActionParams params;
};

class RecordingPort : public CommandPort {
 public:
  void answer(const AnswerRow& row) override { answers.push_back(row); }
  void startAction(int state, const ActionParams& params) override {
    actions.push_back({state, params});
  }
  void park(int robotId) override { parked.push_back(robotId); }
  void clearPrintJobs(int robotId) override { cleared.push_back(robotId); }
  void renameRow(const std::string& from, const std::string& to) override {
    renames.emplace_back(from, to);
  }
  void ownersChanged() override {}
  std::size_t callerCount() const override { return callers; }
  void log(const std::string&) override {}
  void trace(const std::string&) override {}

  std::vector<AnswerRow> answers;
  std::vector<Action> actions;
  std::vector<int> parked;
  std::vector<int> cleared;
  std::vector<std::pair<std::string, std::string>> renames;
  std::size_t callers = 1;
};

class Verbs : public ::testing::Test {
 protected:
  // One robot (library id 1) of the given type with writers E: and F: and
  // one printer.
  void SetUp() override { makeRobot(4); }

  void makeRobot(int type) {
    shared.tables.clear();
    RobotInfo& robot = shared.tables.robots[0];
    robot = RobotInfo{};
    robot.bUsed = true;
    robot.nRobotID = 1;
    robot.nType = type;
    robot.szIdentity = kId;
    robot.szCallName = "Robo";
    robot.szModel = "Model";
    shared.tables.drives[0] = DriveInfo{true, 1, 'E', "E: VELMORA SIM-DVDRW", "w1"};
    shared.tables.drives[1] = DriveInfo{true, 1, 'F', "F: VELMORA SIM-DVDRW", "w2"};
    shared.tables.printers[0] = PrinterInfo{true, 1, 101, kPrinter, "p1", 0};
  }

  // Runs one command and returns the answer it gave, if any.
  std::optional<AnswerRow> run(const std::string& caller, const std::string& verb,
                               const std::string& target = {}, const std::string& source = {}) {
    port.answers.clear();
    RobotCommandLine line;
    line.caller = caller;
    line.action = verb;
    line.target = target;
    line.source = source;
    commands.execute(line);
    EXPECT_LE(port.answers.size(), 1u);
    if (port.answers.empty()) return std::nullopt;
    return port.answers.front();
  }
  std::string words(const std::optional<AnswerRow>& a) {
    return a ? a->result + "/" + a->info : "(none)";
  }
  const std::string& owner() { return shared.tables.robots[0].szOwner; }

  RobotShared shared;
  RecordingPort port;
  RobotCommands commands{shared, port};
};

TEST_F(Verbs, ReserveCheckAndReleaseFollowOwnership) {
  EXPECT_EQ(words(run("A", "Reserve", kId)), "OK/");
  EXPECT_EQ(owner(), "A");
  EXPECT_EQ(port.cleared, std::vector<int>{1});
  EXPECT_EQ(words(run("B", "Reserve", kId)), "Error/Occupied");
  EXPECT_EQ(words(run("B", "Check", kId)), "OK/Occupied");
  EXPECT_EQ(words(run("A", "Check", "Robo")), "OK/Free");
  // A part of a printer's name is no robot id: the printer path answers.
  EXPECT_EQ(words(run("B", "Check", "disc printer")), "OK/Occupied");
  EXPECT_EQ(run("B", "Check", "nothing"), std::nullopt);
  // B's release of A's robot answers OK and A keeps it.
  EXPECT_EQ(words(run("B", "Release", kId)), "OK/");
  EXPECT_EQ(owner(), "A");
  EXPECT_TRUE(port.parked.empty());
  // Without a target only the caller's own robots go, and are parked.
  EXPECT_EQ(words(run("B", "Release")), "OK/");
  EXPECT_EQ(owner(), "A");
  EXPECT_EQ(words(run("A", "Release")), "OK/");
  EXPECT_EQ(owner(), "");
  EXPECT_EQ(port.parked, std::vector<int>{1});
  EXPECT_EQ(words(run("A", "Reserve", "nobody")), "Error/No device");
  EXPECT_TRUE(port.actions.empty());
}

// "Release" was once answered in two places; the one answer now is "OK"
// for a target that names a robot, "Error" for one that names none, even a
// target that a robot action would take for a drive (a lower-case letter is
// looked up as received).
TEST_F(Verbs, ReleaseOfATargetThatNamesNoRobotAnswersError) {
  ASSERT_TRUE(run("A", "Reserve", kId));
  for (const char* target : {"e:", "VELMORA SIM-DVDRW", "nobody"}) {
    SCOPED_TRACE(target);
    const auto answer = run("A", "Release", target);
    EXPECT_EQ(words(answer), "Error/");
    EXPECT_EQ(owner(), "A");
  }
  EXPECT_EQ(words(run("A", "Release", "E:")), "OK/");
  EXPECT_EQ(owner(), "");
}

TEST_F(Verbs, CheckWithoutTargetTellsTheVersionAndWhetherTheCallerIsAlone) {
  auto answer = run("A", "Check");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->device, "Version 2.9.9.7");
  EXPECT_EQ(words(answer), "OK/Single");
  port.callers = 2;
  EXPECT_EQ(words(run("A", "Check")), "OK/Shared");
}

TEST_F(Verbs, MovesGoToTheRobotThreadForTheirOwnerOnly) {
  ASSERT_TRUE(run("A", "Reserve", kId));
  EXPECT_EQ(words(run("B", "load", "E:")), "Error/Occupied");
  EXPECT_TRUE(port.actions.empty());

  EXPECT_EQ(run("A", "load", "e:"), std::nullopt);  // answered by the robot thread
  ASSERT_EQ(port.actions.size(), 1u);
  const Action& load = port.actions.back();
  EXPECT_EQ(load.state, kLoadWriter);
  EXPECT_EQ(load.params.MoveMode, 1);
  EXPECT_EQ(load.params.nBinNumber, 0);
  EXPECT_EQ(load.params.cWorkingDrive, 'E');
  EXPECT_EQ(load.params.nWorkingRobotID, 1);
  EXPECT_EQ(load.params.szCommandTarget, "E:");

  struct Case {
    const char* verb;
    const char* target;
    const char* source;
    int state, mode, bin;
  } cases[] = {
      {"unload", "F:", "", kUnloadWriter, 2, 0},
      {"reject", "E:", "", kRejectWriter, 4, 0},
      // The printer of a Writer-Printer takes the disc from the source writer.
      {"load", kPrinter, "F:", kLoadPrinter, 2, 'F'},
      // An unload or a reject empties the printer, whatever the source says.
      {"unload", kPrinter, "F: VELMORA", kUnloadPrinter, 2, 0},
      {"reject", kPrinter, "F:", kUnloadPrinter, 4, 0},
      {"load", "disc printer", "", kLoadPrinter, 1, 0},
      {"reject", kPrinter, "", kUnloadPrinter, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.verb) + " " + c.target + " " + c.source);
    port.actions.clear();
    EXPECT_EQ(run("A", c.verb, c.target, c.source), std::nullopt);
    ASSERT_EQ(port.actions.size(), 1u);
    EXPECT_EQ(port.actions[0].state, c.state);
    EXPECT_EQ(port.actions[0].params.MoveMode, c.mode);
    EXPECT_EQ(port.actions[0].params.nBinNumber, c.bin);
  }
}

TEST_F(Verbs, WhatRobotsOfOtherStylesMoveAndWhatNothingNames) {
  makeRobot(5);  // Printer-Writer: a writer loads from the printer the source names
  EXPECT_EQ(run("A", "load", "E:", "Disc Printer"), std::nullopt);
  ASSERT_EQ(port.actions.size(), 1u);
  EXPECT_EQ(port.actions[0].params.MoveMode, 3);
  port.actions.clear();
  EXPECT_EQ(run("A", "load", "E:", "no such printer"), std::nullopt);
  EXPECT_TRUE(port.actions.empty());
  EXPECT_EQ(owner(), "A");  // the robot is the caller's all the same

  makeRobot(1);  // Writer only: its printer entry moves nothing
  EXPECT_EQ(run("A", "load", kPrinter), std::nullopt);
  EXPECT_TRUE(port.actions.empty());
  // Targets that name nothing, and verbs outside the vocabulary, move nothing
  // and answer nothing; an unknown verb on a free robot's writer takes it.
  EXPECT_EQ(run("B", "load", "Q:"), std::nullopt);
  EXPECT_EQ(run("B", "load"), std::nullopt);
  makeRobot(4);
  EXPECT_EQ(run("B", "frobnicate", "E:"), std::nullopt);
  EXPECT_EQ(owner(), "B");
  EXPECT_TRUE(port.actions.empty());
}

TEST_F(Verbs, SensorsBypassAndPrinterInfoTakeTheRobotFromAnyOwner) {
  struct Case {
    const char* verb;
    const char* target;
    int state;
  } cases[] = {{"sensors", "E:", kSensors},
               {"Bypass", kId, kBypass},
               {"PrinterInfo", kPrinter, kPrinterInfo}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verb);
    makeRobot(4);
    shared.tables.robots[0].szOwner = "A";
    port.actions.clear();
    EXPECT_EQ(run("B", c.verb, c.target, "STEP-FORWARD"), std::nullopt);
    EXPECT_EQ(owner(), "B");
    ASSERT_EQ(port.actions.size(), 1u);
    EXPECT_EQ(port.actions[0].state, c.state);
    EXPECT_EQ(port.actions[0].params.nWorkingRobotID, 1);
  }
  EXPECT_EQ(port.actions[0].params.szWorkingDevice, kPrinter);
}

TEST_F(Verbs, MechanismCommandsActOnTheRobotOfThePreviousAction) {
  ASSERT_EQ(run("A", "load", "E:"), std::nullopt);
  port.actions.clear();
  for (const char* verb : {"feed", "clipup", "clipdown"}) run("A", verb);
  ASSERT_EQ(port.actions.size(), 3u);
  EXPECT_EQ(port.actions[0].state, kFeed);
  EXPECT_EQ(port.actions[1].state, kClipUp);
  EXPECT_EQ(port.actions[2].state, kClipDown);
  for (const Action& a : port.actions) EXPECT_EQ(a.params.nWorkingRobotID, 1);
}

TEST_F(Verbs, ABusyRobotThreadDropsRobotActions) {
  shared.nStateCode = kLoadWriter;
  EXPECT_EQ(run("A", "load", "E:"), std::nullopt);
  EXPECT_EQ(run("A", "Check", "disc printer"), std::nullopt);
  EXPECT_TRUE(port.actions.empty());
  // Table answers do not wait for the thread.
  EXPECT_EQ(words(run("A", "Check", kId)), "OK/Free");
}

TEST_F(Verbs, RenameChangesTheCallNameAndAnswersNothing) {
  EXPECT_EQ(run("A", "Rename", "Robo", "Shelf robot"), std::nullopt);
  EXPECT_EQ(shared.tables.robots[0].szCallName, "Shelf robot");
  ASSERT_EQ(port.renames.size(), 1u);
  EXPECT_EQ(port.renames[0].second, "Shelf robot");
  EXPECT_EQ(words(run("A", "Reserve", "Shelf robot")), "OK/");
  EXPECT_EQ(run("A", "reportprint", kId), std::nullopt);
}

}  // namespace
}  // namespace robots
