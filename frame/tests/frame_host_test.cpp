// The frame carried by a host program, run as processes: registration and
// "INIT", numbered captions, relay and queueing of records, the user log
// line, the robot list from a fake robots manager on the simulated world,
// disc detection, and the day log.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "devices/sim/world.h"
#include "frame/tests/hex_text.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/notify_message.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/listener.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kWait = 60s;

std::vector<std::string> lines(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> linesStarting(const fs::path& file, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : lines(file))
    if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
  return out;
}

// One host program running in the background with its own report file.
struct Host {
  fs::path report;
  testenv::RunningProgram program;
  std::string caption;

  explicit Host(const std::string& name, std::vector<std::string> extra = {}) {
    report = testenv::root() / (name + ".report");
    // A host's first "Check" starts the robots manager the robot tree names,
    // else the one of the program folder, which answers "Terminate" where no
    // world exists and so closes the host. These hosts run without a robots
    // manager unless the test installed one.
    auto robotTree = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
    if (robotTree && !robotTree->getString())
      robotTree->setString({}, (testenv::root() / "no-robots-manager").string());
    std::vector<std::string> args{"--report", report.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    program = testenv::RunningProgram(testenv::program("frame_host"), args);
    EXPECT_TRUE(program.started()) << program.error();
  }
  bool waitCaption() {
    return testenv::waitFor(
        [&] {
          const auto c = linesStarting(report, "caption ");
          if (!c.empty()) caption = c.front();
          return !c.empty();
        },
        kWait);
  }
  void send(const plat::NotifyMessage& record) const {
    EXPECT_EQ(plat::mailbox::send(caption, plat::COPYDATA_NOTIFY, plat::packNotify(record)),
              plat::mailbox::SendResult::Delivered);
  }
  // A "Terminate" record from the robots manager closes the host; returns
  // its exit code. This process owns the robots manager's caption meanwhile.
  std::optional<int> terminate() {
    auto robotsManager = plat::mailbox::claim(suite::kRobotManagerCaption);
    EXPECT_TRUE(robotsManager);
    send(plat::makeNotify("Autoloader", "", "Terminate", "Error", ""));
    return program.wait(kWait);
  }
};

plat::NotifyMessage command(const std::string& action, const std::string& device,
                            const std::string& info) {
  return plat::makeNotify("FrameTest", device, action, "", info);
}

std::string todayLog(const std::string& file) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char day[8];
  std::snprintf(day, sizeof day, "%02d", local.tm_mday);
  return (plat::documentsFolder() / "Velmora Systems" / "ZRLOG" / day / file).string();
}

}  // namespace

TEST(FrameHost, InitRegistersAndExitsButAPathContainingInitRuns) {
  const fs::path report = testenv::root() / "init.report";
  const auto result =
      testenv::run(testenv::program("frame_host"), {"-INIT", "--report", report.string()}, kWait);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(fs::exists(report));  // no window, no mailbox
  const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser,
                                           std::string(suite::kApplicationsKey) + "\\Dev Evi Vada");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->getString().value_or(""), testenv::program("frame_host").string());
  EXPECT_EQ(key->getString("Title").value_or(""), "Dev Evi Vada");
  EXPECT_EQ(key->getString("Type").value_or(""), "Bonus");
  EXPECT_FALSE(key->getString("Default Text").value_or("").empty());
  EXPECT_EQ(key->openSubkey("3.5.0.1")->getString().value_or(""),
            testenv::program("frame_host").string());

  Host host("runs", {"/jobs/INIT/INIT.job"});
  ASSERT_TRUE(host.waitCaption());
  EXPECT_EQ(host.caption, "OrvanePro3:Tandrel1");
  EXPECT_EQ(host.terminate(), 0);
  EXPECT_EQ(linesStarting(host.report, "closing").size(), 1u);
  // "Debug" is not set: no day log.
  EXPECT_FALSE(fs::exists(todayLog("FrameHost.log")));
}

// Only the robots manager makes a program close: a "Terminate" from a
// program that does not own its caption, even one that calls itself
// "Autoloader", leaves the host running and handling its records.
TEST(FrameHost, TerminateFromAnotherProgramLeavesTheHostRunning) {
  Host host("impostor");
  ASSERT_TRUE(host.waitCaption());
  host.send(plat::makeNotify("Autoloader", "", "Terminate", "Error", "Occupied"));
  host.send(command("Still", "", "here"));
  ASSERT_TRUE(testenv::waitFor(
      [&] { return linesStarting(host.report, "record 1000 ").size() == 1; }, kWait));
  EXPECT_TRUE(linesStarting(host.report, "closing").empty());
  EXPECT_FALSE(host.program.exitCode());
  EXPECT_EQ(host.terminate(), 0);
  EXPECT_EQ(linesStarting(host.report, "closing").size(), 1u);
}

// The about window takes "OrvanePro3:" and the main window's caption and
// shows the suite's banner; the system drive is the first fixed drive that
// lives on the file system of "/" (never one on another file system).
TEST(FrameHost, AboutWindowCaptionAndSystemDrive) {
  const fs::path drives = plat::configFolder() / "drives.ini";
  fs::create_directories(drives.parent_path());
  std::ofstream(drives) << "[C]\nKind=fixed\nFolder=/proc\n[D]\nKind=fixed\nFolder=/\n";
  Host host("about");
  ASSERT_TRUE(host.waitCaption());
  EXPECT_EQ(linesStarting(host.report, "systemdrive "), std::vector<std::string>{"D"});
  host.send(command("ShowAbout", "", ""));
  ASSERT_TRUE(
      testenv::waitFor([&] { return !linesStarting(host.report, "about ").empty(); }, kWait));
  EXPECT_EQ(linesStarting(host.report, "about "),
            std::vector<std::string>{"OrvanePro3:" + host.caption + "|360"});
  EXPECT_EQ(host.terminate(), 0);
}

TEST(FrameHost, NumberedCaptionsTakeTheFirstFreeNumber) {
  std::vector<std::unique_ptr<Host>> hosts;
  for (int i = 0; i < 3; ++i) hosts.push_back(std::make_unique<Host>("h" + std::to_string(i)));
  std::set<std::string> captions;
  for (auto& host : hosts) {
    ASSERT_TRUE(host->waitCaption());
    captions.insert(host->caption);
  }
  EXPECT_EQ(captions, (std::set<std::string>{"OrvanePro3:Tandrel1", "OrvanePro3:Tandrel2",
                                             "OrvanePro3:Tandrel3"}));
  Host* second = nullptr;
  for (auto& host : hosts)
    if (host->caption == "OrvanePro3:Tandrel2") second = host.get();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->terminate(), 0);

  Host fourth("h3");
  ASSERT_TRUE(fourth.waitCaption());
  EXPECT_EQ(fourth.caption, "OrvanePro3:Tandrel2");
  EXPECT_EQ(fourth.terminate(), 0);
  for (auto& host : hosts)
    if (host.get() != second) {
      EXPECT_EQ(host->terminate(), 0);
    }
}

TEST(FrameHost, RecordsAreRelayedByteForByteThenQueuedInOrder) {
  testenv::Listener listener("Frame Listener:");
  ASSERT_TRUE(listener.claimed());

  plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kMakerKey)->setDword("Debug", 1);
  Host host("relay");
  ASSERT_TRUE(host.waitCaption());
  host.send(command("AddListener", "", "Frame Listener:"));
  // The host relays a message as it arrives, to the listeners it knows then,
  // but adds a listener only when its message timer handles the command: the
  // burst starts once that has happened, or its first records go to nobody.
  ASSERT_TRUE(
      testenv::waitFor([&] { return !linesStarting(host.report, "record 1000 ").empty(); }, kWait));
  // A listener equal to the host's own caption is never relayed to.
  host.send(command("AddListener", "", host.caption));

  const auto first = plat::makeNotify("Autoloader", "E:", "load", "OK", " ");
  host.send(first);
  for (int i = 0; i < 1000; ++i)
    host.send(plat::makeNotify("Burst", "", "Progress", "Progress", std::to_string(i)));
  host.send(command("LogLine", "", "Job done"));

  // Listener: the first record exactly, the burst in order, the user log line.
  std::vector<testenv::Listener::Message> relayed;
  ASSERT_TRUE(testenv::waitFor(
      [&] {
        for (auto& message : listener.takeAll()) relayed.push_back(std::move(message));
        return relayed.size() >= 1004;
      },
      kWait))
      << relayed.size() << " received";
  EXPECT_EQ(relayed[1].kind, 1000u);  // [0] is the second AddListener
  EXPECT_EQ(relayed[1].bytes, plat::packNotify(first));
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(plat::infoText(*plat::unpackNotify(relayed[2 + i].bytes)), std::to_string(i));
  const auto logInfo = plat::unpackNotify(relayed[1003].bytes);
  ASSERT_TRUE(logInfo);
  EXPECT_EQ(plat::senderText(*logInfo), "Kestrin");
  EXPECT_EQ(plat::actionText(*logInfo), "LogInfo");
  EXPECT_EQ(plat::deviceText(*logInfo), host.caption);
  EXPECT_EQ(plat::logText(*logInfo), "Job done");

  // Host: every record queued and handled in arrival order, none lost.
  std::vector<std::string> records;
  ASSERT_TRUE(testenv::waitFor(
      [&] {
        records = linesStarting(host.report, "record 1000 ");
        return records.size() >= 1004;
      },
      kWait));
  EXPECT_EQ(records.size(), 1004u);
  EXPECT_EQ(records[2], frametest::hex(plat::packNotify(first)));
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(records[3 + i], frametest::hex(plat::packNotify(plat::makeNotify(
                                  "Burst", "", "Progress", "Progress", std::to_string(i)))));
  EXPECT_EQ(host.terminate(), 0);
}

TEST(FrameHost, ListsTheSimulatedRobotAndReportsALoadedDiscOnce) {
  const sim::World world = testenv::freshWorld();
  ASSERT_FALSE(world.robots().empty());
  const sim::RobotConfig robot = world.robots().front();
  ASSERT_FALSE(robot.writers.empty());
  const char letter = robot.writers.front().letter;
  testenv::addBlankDiscs(world, 1, "cd-r");

  plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey)
      ->setString({}, testenv::program("frame_fake_harnel").string());
  plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kMakerKey)->setDword("Debug", 1);

  Host host("world");
  ASSERT_TRUE(host.waitCaption());
  std::vector<std::string> robots;
  ASSERT_TRUE(testenv::waitFor(
      [&] {
        robots = linesStarting(host.report, "robot ");
        return !robots.empty();
      },
      kWait));
  std::string writers, printers;
  for (const auto& w : robot.writers) {
    if (!writers.empty()) writers += ',';
    writers += w.driveName();
  }
  for (const auto& p : robot.printers) {
    if (!printers.empty()) printers += ',';
    printers += p.name;
  }
  char id[32];
  std::snprintf(id, sizeof id, "20240101%06d", robot.library);
  std::string expectedRobot = id;
  expectedRobot += "|" + robot.model + "|" + writers + "|" + printers;
  EXPECT_EQ(robots.front(), expectedRobot);

  host.send(command("WatchDrive", std::string(1, letter) + ":", ""));
  ASSERT_TRUE(
      testenv::waitFor([&] { return linesStarting(host.report, "record ").size() >= 2; }, kWait));
  testenv::loadWriter(world, letter);
  std::string expected(1, letter);
  expected += " main";
  ASSERT_TRUE(
      testenv::waitFor([&] { return !linesStarting(host.report, "disc ").empty(); }, kWait));
  // Several more poll rounds and a rescan later, still reported once. A
  // watched letter without a drive counts the rounds: each one logs that it
  // found no drive there.
  const auto rounds = [] {
    const std::string log = plat::readFile(todayLog("FrameHost.log")).value_or("");
    std::size_t count = 0;
    const std::string line = "[DriveReadyThread] Detecting Disc in drive Q failed";
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    return count;
  };
  host.send(command("WatchDrive", "Q:", ""));
  ASSERT_TRUE(testenv::waitFor([&] { return rounds() >= 1; }, kWait));
  const std::size_t before = rounds();
  host.send(plat::makeNotify("Autoloader", "", "Refresh", "OK", ""));
  ASSERT_TRUE(testenv::waitFor(
      [&] { return linesStarting(host.report, "robot ").size() >= robots.size() + 1; }, kWait));
  ASSERT_TRUE(testenv::waitFor([&] { return rounds() >= before + 3; }, kWait));
  EXPECT_EQ(linesStarting(host.report, "disc "), std::vector<std::string>{expected});
  EXPECT_EQ(host.terminate(), 0);

  const std::string log = plat::readFile(todayLog("FrameHost.log")).value_or("");
  EXPECT_EQ(log.rfind("Create:", 0), 0u);
  EXPECT_NE(log.find(" Application started Version 3.5.0.1\r\n"), std::string::npos);
  EXPECT_NE(log.find("Find autoloader [" + robot.model + "]"), std::string::npos);
  EXPECT_NE(log.find(std::string("[DriveReadyThread] Disc in drive ") + letter + " detected"),
            std::string::npos);
}
