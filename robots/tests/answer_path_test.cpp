// The robots manager's answers on their way to the callers, with its owner in
// this process on the simulated world: answers to one caller keep the order
// of its commands, no answer owed is lost when the program closes, nor a
// command handed over while it closes, the registry's "Action result" goes
// to the robot the answer is about, and a caller that stops reading holds up
// no other caller.

#include <cstdlib>
#include <thread>

#include "devices/robotlib/service_status.h"
#include "platform/mailbox/handover.h"
#include "robots/engine/close_wait.h"
#include "robots/tests/in_process.h"

namespace harneltest {
namespace {

using AnswerPath = InProcessHarnel;

TEST_F(AnswerPath, AnswersToOneCallerFollowTheOrderOfItsCommands) {
  startAppAndWait();
  const std::string id = robotIds().at(0);
  Caller a("Caller A");
  ASSERT_EQ(a.askHandIn({"--action", "Reserve", "--target", id}).result, "OK");
  for (const char* verb : {"load", "unload", "load", "unload"}) {
    SCOPED_TRACE(verb);
    // The check comes while the move runs, and is answered after it.
    a.handIn({"--action", verb, "--target", "E:"});
    a.handIn({"--action", "Check", "--target", id});
    const auto first = a.next();
    const auto second = a.next();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->action + "/" + first->result, std::string(verb) + "/OK");
    EXPECT_EQ(second->action + "/" + second->info, "Check/Free");
  }
}

TEST_F(AnswerPath, ShutdownRightAfterAMoveStillAnswersIt) {
  startAppAndWait();
  Caller a("Caller A");
  a.handIn({"--action", "load", "--target", "E:"});
  ASSERT_TRUE(shutDown());
  const auto answer = a.next(5s);
  ASSERT_TRUE(answer) << "the load's answer was lost";
  EXPECT_EQ(answer->action + "/" + answer->result, "load/OK");
  EXPECT_EQ(world_->driveState('E'), sim::DriveState::DiscPresent);
}

TEST_F(AnswerPath, ClosingWhileAMoveRunsAnswersItFirst) {
  startAppAndWait();
  Caller a("Caller A");
  a.handIn({"--action", "load", "--target", "E:"});
  ASSERT_TRUE(pumpUntil([&] { return app_->engine().stateCode() == robots::kLoadWriter; }));
  app_.reset();  // the program ends in the middle of the move
  const auto answer = a.next(5s);
  ASSERT_TRUE(answer) << "the load's answer was lost";
  EXPECT_EQ(answer->action + "/" + answer->result, "load/OK");
}

// A command handed over while the program closes, its final sends waiting on
// a caller that never answers, is refused before it is taken: its start
// waits for the program to end and answers it as the next instance.
TEST_F(AnswerPath, ACommandHandedOverWhileTheProgramClosesIsAnsweredByTheNextInstance) {
  startAppAndWait();
  // D's mailbox takes connections but never acknowledges: the answer owed to
  // D holds the close in its final sends for the mailbox time-out.
  auto deaf = plat::mailbox::claim("Caller D");
  ASSERT_TRUE(deaf);
  ASSERT_EQ(plat::mailbox::send(suite::kRobotManagerCaption, 0,
                                std::string("--caller \"Caller D\" --action Check") + '\0'),
            plat::mailbox::SendResult::Delivered);

  Caller b("Caller B");
  const std::vector<std::string> args{"--caller", "Caller B", "--action", "Check"};
  const std::string text = plat::joinCommandLine(args) + '\0';
  std::optional<plat::mailbox::SendResult> handedIn;
  plat::mailbox::ClaimOrHandOver secondStart;
  std::thread second([&] {
    // The close has begun once the program has parked its robots.
    testenv::waitFor(
        [] { return robotlib::readServiceStatus(sim::worldFolder()).command == "PARK"; }, 30s);
    handedIn = plat::mailbox::send(suite::kRobotManagerCaption, 0, text);
    secondStart = plat::mailbox::claimOrHandOver(suite::kRobotManagerCaption, 0, text,
                                                 plat::mailbox::defaultSendTimeout(),
                                                 robots::kClosingInstanceWait);
  });
  const bool ended = shutDown();
  second.join();
  ASSERT_TRUE(ended);

  EXPECT_EQ(handedIn, plat::mailbox::SendResult::Closing);
  ASSERT_EQ(secondStart.outcome, plat::mailbox::ClaimOrHandOver::Outcome::Claimed)
      << secondStart.error;
  app_ = std::make_unique<robots::HarnelApp>(std::move(*secondStart.claim), args);
  app_->start();
  const auto answer = b.next();
  ASSERT_TRUE(answer) << "the command was lost";
  EXPECT_EQ(answer->action + "/" + answer->result, "Check/OK");
}

// The key of the robot whose first writer has this letter.
std::optional<plat::RegistryKey> robotWithWriter(char letter) {
  for (const std::string& id : robotIds()) {
    const std::string path = std::string(suite::kRobotTreeKey) + "\\" + id;
    auto writer = plat::RegistryKey::open(plat::RegRoot::CurrentUser, path + "\\Writer1");
    if (writer && writer->getString().value_or("").starts_with(std::string(1, letter) + ":")) {
      return plat::RegistryKey::open(plat::RegRoot::CurrentUser, path);
    }
  }
  return std::nullopt;
}

TEST_F(AnswerPath, ActionResultIsWrittenForTheRobotOfTheAnswer) {
  // A second robot, library number 2, with writers G: and H:.
  auto robots = sim::defaultRobots();
  sim::RobotConfig second = robots[0];
  second.library = 2;
  char letter = 'G';
  for (auto& writer : second.writers) {
    writer.letter = letter++;
    writer.robot = 2;
  }
  second.printers[0].name = "Velmora Disc Printer 2 (simulated)";
  second.printers[0].robot = 2;
  robots.push_back(second);
  ASSERT_TRUE(sim::World::create(sim::worldFolder(), robots, true));
  world_ = sim::World::open();
  testenv::addBlankDiscs(*world_, 5);

  startAppAndWait();
  Caller a("Caller A"), b("Caller B");
  // B's command waits until A's move has answered, then starts at once.
  a.handIn({"--action", "load", "--target", "E:"});
  b.handIn({"--action", "unload", "--target", "G:"});
  ASSERT_TRUE(a.next());
  ASSERT_TRUE(b.next());
  auto first = robotWithWriter('E'), other = robotWithWriter('G');
  ASSERT_TRUE(first && other);
  EXPECT_EQ(first->getString("Action result").value_or(""), "load");
  EXPECT_EQ(other->getString("Action result").value_or(""), "unload");
}

// Sends wait long for a mailbox that accepts but never answers, for as long
// as the object lives.
struct LongSendTimeOut {
  LongSendTimeOut() { setenv("VELMORA_SEND_TIMEOUT_MS", "60000", 1); }
  ~LongSendTimeOut() { unsetenv("VELMORA_SEND_TIMEOUT_MS"); }
};

// A program stopped (SIGSTOP) for as long as the object lives.
struct Stopped {
  explicit Stopped(testenv::RunningProgram& program) : program(program) {
    paused = program.pause();
  }
  ~Stopped() { program.resume(); }
  testenv::RunningProgram& program;
  bool paused = false;
};

TEST_F(AnswerPath, ACallerThatStopsReadingHoldsUpNoOtherCaller) {
  const LongSendTimeOut longSends;
  startAppAndWait();
  testenv::RunningProgram stoppedCaller("velmora-mbox",
                                        {"listen", "Caller S", "--timeout-ms", "120000"});
  ASSERT_TRUE(stoppedCaller.started()) << stoppedCaller.error();
  ASSERT_TRUE(testenv::waitFor([] { return plat::mailbox::exists("Caller S", 1s); }, 20s));
  std::optional<Stopped> stopped(stoppedCaller);
  ASSERT_TRUE(stopped->paused);

  Caller a("Caller A");
  // The answer to S waits on S; A's answer goes out all the same.
  ASSERT_EQ(plat::mailbox::send(suite::kRobotManagerCaption, 0,
                                std::string("--caller \"Caller S\" --action Check") + '\0'),
            plat::mailbox::SendResult::Delivered);
  // S's command is taken: its answer is on its way to S.
  const robots::RobotManager& engine = app_->engine();
  ASSERT_TRUE(pumpUntil([&] { return !engine.callers().empty(); }));
  const auto answer = a.askHandIn({"--action", "Check"});
  EXPECT_EQ(answer.action + "/" + answer.result, "Check/OK");

  stopped.reset();  // S reads again, and gets its answer
  app_.reset();
}

// The owner of the robot `id` as the robots manager has it now.
std::string ownerOf(const robots::RobotManager& engine, const std::string& id) {
  const robots::RobotTables tables = engine.tablesSnapshot();
  for (const robots::RobotInfo& robot : tables.robots) {
    if (robot.bUsed && robot.szIdentity == id) return robot.szOwner;
  }
  return "(no robot)";
}

// A caller that is stopped (SIGSTOP) is alive: the caller scan keeps it and
// its reserved robot; only when its mailbox is gone does the robot come back.
TEST_F(AnswerPath, AStoppedCallerKeepsItsReservedRobotUntilItsMailboxIsGone) {
  startAppAndWait();
  const std::string id = robotIds().at(0);
  testenv::RunningProgram caller("velmora-mbox", {"listen", "Caller S", "--timeout-ms", "120000"});
  ASSERT_TRUE(caller.started()) << caller.error();
  ASSERT_TRUE(testenv::waitFor([] { return plat::mailbox::exists("Caller S", 1s); }, 20s));
  ASSERT_EQ(plat::mailbox::send(suite::kRobotManagerCaption, 0,
                                "--caller \"Caller S\" --action Reserve --target " + id + '\0'),
            plat::mailbox::SendResult::Delivered);
  const robots::RobotManager& engine = app_->engine();
  ASSERT_TRUE(pumpUntil([&] { return ownerOf(engine, id) == "Caller S"; }));

  ASSERT_TRUE(caller.pause());
  // Several scans, each of which waits for the stopped caller's mailbox.
  const std::size_t scans = engine.callerScans();
  ASSERT_TRUE(pumpUntil([&] { return engine.callerScans() >= scans + 3; }));
  EXPECT_EQ(ownerOf(engine, id), "Caller S");
  EXPECT_EQ(engine.callers(), std::vector<std::string>{"Caller S"});

  caller.kill();
  EXPECT_TRUE(pumpUntil([&] { return ownerOf(engine, id).empty(); }));
  EXPECT_TRUE(engine.callers().empty());
}

}  // namespace
}  // namespace harneltest
