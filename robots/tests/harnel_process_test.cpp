// Harnel started as a process on the default simulated world, with in-test
// callers: the robot tree, the answers, real disc moves, ownership, callers
// that die, injected results, identity across restarts, single instance and
// its hand-over.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/core/process.h"
#include "platform/mailbox/receiver.h"
#include "robots/tests/harnel_fixture.h"

using namespace harneltest;

namespace {
const std::string kPrinter = "Velmora Disc Printer (simulated)";
}

TEST_F(HarnelTest, PublishesTheRobotTree) {
  startHarnel();
  const auto ids = robotIds();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0].size(), 14u);  // the EEPROM stamp
  auto robot = robotKey();
  ASSERT_TRUE(robot);
  EXPECT_EQ(robot->getString().value_or(""), "Velmora DiscRobot 3000 (simulated)");
  EXPECT_EQ(robot->getString("Model").value_or(""), "Velmora DiscRobot 3000 (simulated)");
  EXPECT_EQ(robot->getString("Style").value_or(""), "Writer-Printer");
  EXPECT_EQ(robot->getDword("Online"), 1u);
  EXPECT_EQ(robot->getDword("Writers"), 2u);
  EXPECT_EQ(robot->getDword("Printers"), 1u);
  EXPECT_EQ(robot->getDword("Input"), 1u);
  EXPECT_EQ(robot->getDword("Output"), 1u);
  EXPECT_EQ(robot->getDword("VID"), 723u);
  EXPECT_EQ(robot->getDword("PID"), 12u);
  EXPECT_EQ(robot->getString("Action result").value_or("x"), "");
  EXPECT_EQ(robotKey("Writer1")->getString().value_or(""), "E: VELMORA SIM-DVDRW");
  EXPECT_EQ(robotKey("Writer2")->getString().value_or(""), "F: VELMORA SIM-DVDRW");
  EXPECT_EQ(robotKey("Writer1")->getDword("BluRay"), 0u);
  EXPECT_EQ(robotKey("Writer1")->getString("Status").value_or(""), "Empty");
  EXPECT_EQ(robotKey("Printer1")->getString().value_or(""), kPrinter);
  EXPECT_EQ(robotKey("InputBin1")->getString().value_or(""), "Input 1");
  EXPECT_EQ(robotKey("OutputBin1")->getString().value_or(""), "Output 1");
  // Every robot goes offline when the program ends.
  stopHarnel();
  EXPECT_EQ(robotKey()->getDword("Online"), 0u);
}

TEST_F(HarnelTest, AnswersCommandsAndMovesDiscsWithoutLosingAny) {
  startHarnel();
  const std::string id = robotIds().at(0);
  Caller a("Caller A"), b("Caller B");
  auto answer = a.ask({"--action", "Check"});
  EXPECT_EQ(answer.device, "Version 2.9.9.7");
  EXPECT_EQ(answer.info, "Single");
  answer = a.ask({"--action", "Reserve", "--target", id});
  EXPECT_EQ(answer.result, "OK");
  EXPECT_EQ(answer.info, "");
  answer = b.ask({"--action", "Reserve", "--target", id});
  EXPECT_EQ(answer.result + "/" + answer.info, "Error/Occupied");
  EXPECT_EQ(b.ask({"--action", "Check", "--target", id}).info, "Occupied");
  EXPECT_EQ(a.ask({"--action", "Check", "--target", id}).info, "Free");
  EXPECT_EQ(b.ask({"--action", "Check"}).info, "Shared");
  answer = b.ask({"--action", "load", "--target", "E:"});
  EXPECT_EQ(answer.result + "/" + answer.info, "Error/Occupied");
  EXPECT_EQ(world_->driveState('E'), sim::DriveState::NoDisc);
  // A release by B of A's robot answers OK and changes nothing.
  EXPECT_EQ(b.ask({"--action", "Release", "--target", id}).result, "OK");
  EXPECT_EQ(b.ask({"--action", "load", "--target", "E:"}).info, "Occupied");
  EXPECT_EQ(b.ask({"--action", "Reserve", "--target", "nobody"}).info, "No device");

  const auto input = sim::Place::inputBin(1, 1), output = sim::Place::outputBin(1, 1);
  const std::size_t before = world_->discCount(input);
  for (int i = 0; i < 20; ++i) {
    const std::string drive = i % 2 ? "F:" : "e:";  // a lower-case letter is the same drive
    answer = a.ask({"--action", "load", "--target", drive});
    ASSERT_EQ(answer.result + "/" + answer.info, "OK/ ") << i;
    ASSERT_EQ(answer.action, "load");
    answer = a.ask({"--action", "unload", "--target", drive});
    ASSERT_EQ(answer.result + "/" + answer.info, "OK/") << i;
  }
  EXPECT_EQ(world_->discCount(output), 20u);
  EXPECT_EQ(world_->discCount(input), before - 20);
  EXPECT_EQ(world_->allDiscs().size(), before);
  EXPECT_EQ(robotKey("Writer1")->getString("Status").value_or(""), "Unloaded");

  // Empty drive, reject, and a printer load from a writer.
  answer = a.ask({"--action", "unload", "--target", "E:"});
  EXPECT_EQ(answer.result + "/" + answer.info, "Error/No disc");
  EXPECT_EQ(a.ask({"--action", "load", "--target", "E:"}).result, "OK");
  answer = a.ask({"--action", "load", "--target", kPrinter, "--source", "E:"});
  EXPECT_EQ(answer.result, "OK");
  EXPECT_EQ(world_->discCount(sim::Place::printer(1, 1)), 1u);
  EXPECT_EQ(a.ask({"--action", "reject", "--target", kPrinter}).result, "OK");
  EXPECT_EQ(world_->discCount(sim::Place::reject(1)), 1u);
  EXPECT_EQ(a.ask({"--action", "Release"}).result, "OK");
  EXPECT_EQ(b.ask({"--action", "Check", "--target", id}).info, "Free");
}

TEST_F(HarnelTest, UnknownTargetsAndVerbsMoveNothing) {
  startHarnel();
  Caller a("Caller A");
  a.command({"--action", "load", "--target", "Q:"});
  a.command({"--action", "load"});
  a.command({"--action", "frobnicate", "--target", "E:"});
  a.command({"--action"});
  // Only the last command answers; nothing before it moved a disc.
  auto answer = a.ask({"--action", "Check"});
  EXPECT_EQ(answer.action, "Check");
  EXPECT_EQ(world_->driveState('E'), sim::DriveState::NoDisc);
  EXPECT_EQ(world_->driveState('F'), sim::DriveState::NoDisc);
  // A load after a load of E: never falls back on the earlier robot target.
  EXPECT_EQ(a.ask({"--action", "load", "--target", "E:"}).result, "OK");
  a.command({"--action", "load", "--target", "nothing"});
  EXPECT_EQ(a.ask({"--action", "Check"}).action, "Check");
  EXPECT_EQ(world_->driveState('F'), sim::DriveState::NoDisc);
}

TEST_F(HarnelTest, ACallerThatDiesLosesItsRobot) {
  startHarnel();
  const std::string id = robotIds().at(0);
  Caller a("Caller A");
  // B is another program that reserves and then ends without releasing.
  testenv::RunningProgram listener("velmora-mbox",
                                   {"listen", "Caller B", "--timeout-ms", "120000"});
  ASSERT_TRUE(listener.started()) << listener.error();
  ASSERT_TRUE(testenv::waitFor([] { return plat::mailbox::exists("Caller B", 1s); }, 20s));
  testenv::run(testenv::program("Harnel"),
               {"--caller", "Caller B", "--action", "Reserve", "--target", id}, 30s);
  EXPECT_TRUE(testenv::waitFor(
      [&] {
        return a.ask({"--action", "Check", "--target", id}).info == "Occupied";
      },
      30s));
  EXPECT_EQ(a.ask({"--action", "load", "--target", "E:"}).info, "Occupied");
  listener.kill();
  // About five seconds (scaled) later the robot is free again.
  bool freed = testenv::waitFor(
      [&] {
        return a.ask({"--action", "Check", "--target", id}).info == "Free";
      },
      60s);
  EXPECT_TRUE(freed);
  EXPECT_EQ(a.ask({"--action", "load", "--target", "E:"}).result, "OK");
}

TEST_F(HarnelTest, InjectedResultsReachTheCaller) {
  startHarnel();
  Caller a("Caller A");
  struct Case {
    const char* call;
    const char* code;
    const char* verb;
    const char* expected;
    const char* status;
  } cases[] = {
      {"ZR_Robots_LoadDrive", "420", "load", "Error/Tray Locked", "Error"},
      {"ZR_Robots_LoadDrive", "423", "load", "Error/No disc", "No disc"},
      {"ZR_Robots_LoadDrive", "426", "load", "Error/Has disc", "Error"},
      {"ZR_Robots_LoadDrive", "430", "load", "Error/No disc", "No disc"},
      {"ZR_Robots_LoadDrive", "777", "load", "Error/Unknown", "Error"},
      {"ZR_Robots_LoadDrive", "400", "load", "OK/ ", "Loaded"},
      {"ZR_Robots_UnloadDrive", "420", "unload", "Error/Tray Locked", "Error"},
      {"ZR_Robots_UnloadDrive", "423", "unload", "Error/No disc", "No disc"},
      {"ZR_Robots_UnloadDrive", "430", "unload", "Error/", "Error"},
      {"ZR_Robots_UnloadDrive", "426", "reject", "Error/", "Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.code);
    ASSERT_TRUE(world_->setFault(std::string("Result.") + c.call, c.code));
    const auto answer = a.ask({"--action", c.verb, "--target", "E:"});
    EXPECT_EQ(answer.result + "/" + answer.info, c.expected);
    EXPECT_EQ(robotKey("Writer1")->getString("Status").value_or(""), c.status);
    EXPECT_EQ(robotKey("Writer1")->getString("Autoloader").value_or(""), c.status);
  }
  EXPECT_EQ(world_->driveState('E'), sim::DriveState::NoDisc);  // no injected result moved a disc
  // A sensor query answers OK whatever the code and keeps the reply.
  ASSERT_TRUE(world_->setFault("Result.ZR_Robots_IoControl", "999"));
  const auto sensors = a.ask({"--action", "sensors", "--target", "E:"});
  EXPECT_EQ(sensors.result, "OK");
  EXPECT_EQ(robotKey()->getString("Module Status").value_or(""), sensors.info);
}

// A start with "INSTALL" while no instance runs only registers the program
// callers start (Harnel, not the window program it becomes) and ends.
TEST_F(HarnelTest, AnInstallStartRegistersHarnelAndEnds) {
  runHarnel({"INSTALL"});
  EXPECT_EQ(harnel_.wait(30s), 0);
  const std::string harnel = testenv::program("Harnel").string();
  const auto version =
      plat::RegistryKey::open(plat::RegRoot::CurrentUser,
                              std::string(suite::kHarnelVersionKey) + "\\" + suite::kHarnelVersion);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->getString().value_or(""), harnel);
  const auto tree = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->getString().value_or(""), harnel);
  EXPECT_FALSE(plat::mailbox::exists(suite::kRobotManagerCaption));
}

TEST_F(HarnelTest, AFailedLibraryStartAnswersTerminateAndEnds) {
  ASSERT_TRUE(world_->setFault("RobotLibraryStart", "400"));
  // The caller comes with the start itself: a command handed over later could
  // find the failed instance gone and start a fresh one, whose library works.
  Caller a("Caller A");
  runHarnel({"--caller", "Caller A", "--action", "Check"});
  // The command may be answered before the start fails; "Terminate" follows.
  auto answer = a.next();
  ASSERT_TRUE(answer);
  if (answer->action == "Check") answer = a.next();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->action, "Terminate");
  EXPECT_EQ(answer->info, "Occupied");
  EXPECT_EQ(answer->result, "Error");
  EXPECT_TRUE(harnel_.wait(30s));
}

TEST_F(HarnelTest, IdentitySurvivesRestartsAndReconnects) {
  startHarnel();
  const auto first = robotIds();
  ASSERT_EQ(first.size(), 1u);
  robotKey()->setString("", "My Robot");  // a rename is kept too
  harnel_.kill();
  startHarnel();
  EXPECT_EQ(robotIds(), first);
  EXPECT_EQ(robotKey()->getString().value_or(""), "My Robot");
  EXPECT_EQ(robotKey()->getDword("Online"), 1u);
  // Unplugged: offline; plugged again: the same robot online.
  ASSERT_TRUE(world_->setFault("Unplugged.1", "1"));
  EXPECT_TRUE(testenv::waitFor([&] { return robotKey()->getDword("Online") == 0u; }, 60s));
  ASSERT_TRUE(world_->clearFault("Unplugged.1"));
  EXPECT_TRUE(testenv::waitFor([&] { return robotKey()->getDword("Online") == 1u; }, 60s));
  EXPECT_EQ(robotIds(), first);
}

TEST_F(HarnelTest, AnEepromThatCannotBeReadNamesTheRobotByModelAndDrive) {
  ASSERT_TRUE(world_->setFault("EepromReadFails.1", "1"));
  startHarnel();
  EXPECT_EQ(robotIds(), std::vector<std::string>{"Velmora DiscRobot 3000 (simulated) [E]"});
}

TEST_F(HarnelTest, OfTwoStartsAtOnceExactlyOneRuns) {
  testenv::RunningProgram starts[2] = {testenv::RunningProgram("Harnel"),
                                       testenv::RunningProgram("Harnel")};
  ASSERT_TRUE(starts[0].started() && starts[1].started());
  ASSERT_TRUE(testenv::waitFor(
      [&] { return starts[0].exitCode().has_value() || starts[1].exitCode().has_value(); }, 30s));
  int ended = 0;
  for (auto& start : starts) {
    if (start.exitCode()) {
      ++ended;
    } else {
      harnel_ = std::move(start);
    }
  }
  EXPECT_EQ(ended, 1);
  ASSERT_TRUE(harnel_.started());
  ASSERT_TRUE(testenv::waitFor([] { return robotReport() == "Ready"; }, 30s));
  EXPECT_EQ(robotIds().size(), 1u);
}

// The running instance passes its caption on once (the start becomes the
// window program and claims again); a start whose hand-over meets that moment
// is cut off without an answer and must try again, never lose its command.
TEST(HarnelHandOver, AHandOverCutOffByTheOwnerIsTriedAgain) {
  testenv::qtApp();
  auto claim = plat::mailbox::claim(suite::kRobotManagerCaption);
  ASSERT_TRUE(claim);
  const std::vector<std::string> args{"--caller", "Caller A", "--action", "Check"};
  testenv::RunningProgram start("Harnel", args);
  ASSERT_TRUE(start.started()) << start.error();

  // The start connects; the owner drops that connection unanswered.
  pollfd pending{claim->listenFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&pending, 1, 30000), 1);
  ::close(::accept4(claim->listenFd(), nullptr, nullptr, SOCK_CLOEXEC));

  plat::mailbox::Receiver owner(std::move(*claim));
  std::vector<std::string> texts;
  QObject::connect(&owner, &plat::mailbox::Receiver::received,
                   [&](quint32, const QByteArray& bytes) { texts.push_back(bytes.toStdString()); });
  ASSERT_TRUE(testenv::waitFor(
      [&] {
        testenv::pumpEvents();
        return !texts.empty();
      },
      30s));
  EXPECT_EQ(texts.front(), plat::joinCommandLine(args) + std::string(1, '\0'));
  EXPECT_EQ(start.wait(30s), 0);
}
