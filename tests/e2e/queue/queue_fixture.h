// The whole queue road on a simulated world: Harnel, Kestrin, Testrel and
// Trimbel run as processes; the test writes a job file through the job file
// library, hands it to Kestrin by a second start as a front end does, and
// watches state files, the history and the bins.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>

#include "devices/sim/world.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/notify_message.h"
#include "platform/registry/registry.h"
#include "queue/model/job_state_file.h"
#include "queue/model/queue_folder.h"
#include "suite/programs.h"
#include "tests/support/listener.h"
#include "tests/support/robot_tree.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"
#include "tests/support/world_processes.h"

namespace queuee2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline const sim::Place kInput = testenv::kInputBin;
inline const sim::Place kOutput = testenv::kOutputBin;
inline const sim::Place kReject = testenv::kReject;

class QueueRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = testenv::freshWorld();
    source_ = testenv::root() / "job source";
    fs::create_directories(source_ / "docs");
    std::ofstream(source_ / "readme.txt") << "the queue road\n";
    std::ofstream(source_ / "docs" / "notes.txt") << std::string(50000, 'n');
    // The programs' day logs, shown when a test fails.
    plat::RegistryKey::create(plat::RegRoot::CurrentUser, "SOFTWARE\\Velmora Systems")
        ->setDword("Debug", 1);
  }
  void TearDown() override {
    if (HasFailure()) {
      for (const auto& path : testenv::entriesUnder(testenv::root())) {
        if (path.extension() == ".log") {
          std::ifstream in(path);
          std::cerr << "---- " << path << "\n" << in.rdbuf() << "\n";
        }
      }
    }
    kestrin_.stop();  // SIGTERM
    const auto shutdown = [] {
      plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
    };
    harnel_.stop(shutdown);
    // A robots manager the queue manager started itself (after the test's
    // ended) is asked to end too, and killed by its id when it does not.
    // (Harnel runs as HarnelWindow once it has the caption.)
    if (!ourProcesses("HarnelWindow").empty()) {
      shutdown();
      if (!testenv::waitFor([] { return ourProcesses("HarnelWindow").empty(); }, 20s))
        for (const pid_t pid : ourProcesses("HarnelWindow")) ::kill(pid, SIGKILL);
    }
  }

  void addDiscs(int blank, int recorded = 0) {
    testenv::addBlankDiscs(*world_, blank);
    testenv::addRecordedDiscs(*world_, recorded);
  }

  // Adds `count` blank discs of `type` (a disc type code) whose capacity is
  // just above `bytes`, so that a write of `bytes` takes most of a whole
  // disc's burn time: a burner the test must catch at work is seen working.
  void addSnugDiscs(int count, int type, std::uint64_t bytes) {
    ASSERT_EQ(world_->addDiscs(kInput, count,
                               [&] {
                                 auto m = sim::Medium::blankDisc(type);
                                 m.capacity = static_cast<std::uint32_t>(
                                     bytes / sim::kSectorBytes * 5 / 4 + 1000);
                                 return m;
                               }),
              count);
  }

  void startHarnel() {
    testenv::clearRobotReport();  // a killed Harnel leaves its "Ready" behind
    harnel_ = testenv::RunningProgram("Harnel");
    ASSERT_TRUE(harnel_.started()) << harnel_.error();
    ASSERT_TRUE(testenv::waitFor([] { return testenv::robotReport() == "Ready"; }, 30s));
    robotId_ = testenv::robotIds().at(0);
  }
  void startKestrin() {
    kestrin_ = testenv::RunningProgram("Kestrin");
    ASSERT_TRUE(kestrin_.started()) << kestrin_.error();
    ASSERT_TRUE(testenv::waitFor(
        [] { return plat::mailbox::exists(suite::kQueueManagerCaption, 1s); }, 30s));
  }
  void killKestrin() { kestrin_.kill(); }

  // The world made again with its robot changed by `edit` (bins, durations).
  void reshapeWorld(const std::function<void(sim::RobotConfig&)>& edit) {
    auto robots = sim::defaultRobots();
    edit(robots.front());
    std::string error;
    ASSERT_TRUE(sim::World::create(sim::worldFolder(), robots, true, &error)) << error;
    world_ = sim::World::open(&error);
    ASSERT_TRUE(world_) << error;
  }

  // Writes the job through the job file library and hands it over.
  fs::path submit(int copies, const std::string& title = "Road Job",
                  const std::string& disc = "DVD", const fs::path& source = {}) {
    const auto w = testenv::run(
        testenv::program("queue-job-writer"),
        {std::to_string(copies), (source.empty() ? source_ : source).string(), title, "", disc},
        30s);
    EXPECT_EQ(w.exitCode, 0) << w.err;
    fs::path job = w.out.substr(0, w.out.find('\n'));
    const auto h = testenv::run(testenv::program("Kestrin"), {"--SOURCE", job.string()}, 30s);
    EXPECT_EQ(h.exitCode, 0) << h.err;
    return job;
  }
  void command(const std::vector<std::string>& args) {
    const auto h = testenv::run(testenv::program("Kestrin"), args, 30s);
    EXPECT_EQ(h.exitCode, 0) << h.err;
  }

  // The record of the job's state file, in its queue folder or the history.
  std::optional<kestrin::JobRecord> stateOf(const std::string& title) const {
    for (const auto& folder :
         {kestrin::QueueFolder::forRobot(robotId_), kestrin::QueueFolder::history()}) {
      for (const auto& file : kestrin::QueueFolder::stateFiles(folder)) {
        auto r = kestrin::JobStateFile::read(file);
        if (r && title == r->szJobTitle) return r;
      }
    }
    return std::nullopt;
  }
  bool inHistory(const std::string& title) const {
    for (const auto& file : kestrin::QueueFolder::stateFiles(kestrin::QueueFolder::history())) {
      auto r = kestrin::JobStateFile::read(file);
      if (r && title == r->szJobTitle && r->status() == kestrin::JobStatus::Finished) return true;
    }
    return false;
  }
  // Finished and its own files gone: the queue manager removes them just
  // after the state file reached the history, its temporaries (audio
  // copies, a disc copy's image) before the job file itself.
  bool endedWithItsFiles(const std::string& title) const {
    for (const auto& file : kestrin::QueueFolder::stateFiles(kestrin::QueueFolder::history())) {
      auto r = kestrin::JobStateFile::read(file);
      if (r && title == r->szJobTitle && r->status() == kestrin::JobStatus::Finished)
        return !fs::exists(fs::path(plat::fieldText(r->szJobFile)));
    }
    return false;
  }

  // Waits for `done`, taking rejected discs away as an operator does (the
  // reject place holds one disc).
  template <typename Condition>
  bool waitWhileClearingRejects(Condition done, std::chrono::seconds limit = 90s) {
    // Looks every 100 ms: the world lock is shared with every program.
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      clearReject();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      testenv::sleepMs(100);
    }
  }
  // Stops the robots manager (SIGSTOP) at a moment `moment` holds, seen
  // again once it is stopped (a moment that passed meanwhile lets it run on
  // and is waited for again).
  template <typename Moment>
  bool pauseHarnelWhen(Moment moment, std::chrono::seconds limit) {
    return waitWhileClearingRejects(
        [&] {
          if (!moment() || !harnel_.pause()) return false;
          if (moment()) return true;
          harnel_.resume();
          return false;
        },
        limit);
  }
  void clearReject() {
    if (world_->discCount(kReject) == 0) return;
    sim::WorldLock lock(world_->folder(), sim::WorldLock::Mode::Exclusive);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(world_->placeFolder(kReject), ec)) {
      const auto medium = sim::readMedium(entry.path());
      rejected_.insert(medium ? medium->serial : entry.path().string());
      fs::remove_all(entry.path(), ec);
    }
  }

  // The files on a disc of the output bin, read by an outside reader.
  static std::set<std::string> filesOn(const sim::DiscRef& disc) {
    const auto r =
        testenv::run("/usr/bin/isoinfo",
                     {"-J", "-f", "-i", (disc.folder / sim::trackFileName(1)).string()}, 30s);
    std::set<std::string> files;
    std::size_t start = 0;
    while (start < r.out.size()) {
      const auto end = r.out.find('\n', start);
      files.insert(r.out.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    files.erase("");
    return files;
  }
  // A copy counts as done once its unload is decided, so the job can reach
  // the history while its last disc is still on its way to the output bin:
  // the bin is waited for (bounded) before it is looked at.
  void expectGoodCopies(std::size_t copies) {
    waitWhileClearingRejects([&] { return world_->discCount(kOutput) >= copies; }, 20s);
    const auto discs = world_->discsIn(kOutput);
    EXPECT_EQ(discs.size(), copies);
    for (const auto& disc : discs)
      EXPECT_EQ(filesOn(disc), (std::set<std::string>{"/docs", "/docs/notes.txt", "/readme.txt"}))
          << disc.serial;
  }

  // A day log of the programs (its file name: "Harnel.log"), read whole.
  static std::string dayLog(const std::string& file) {
    std::string all;
    for (const auto& path : testenv::entriesUnder(testenv::root()))
      if (path.filename() == file) all += plat::readFile(path).value_or("");
    return all;
  }
  static std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  // The processes of a program of this test's world (its VELMORA_SIM), so a
  // test never touches another test's programs.
  static std::vector<pid_t> ourProcesses(const std::string& program) {
    return testenv::processesOfThisWorld(program);
  }

  // Stops (SIGSTOP) a running `program` of this world that is not in
  // `passed`: its id, or 0 when none ran within the limit. It is stopped
  // before it is looked at, so it cannot move on meanwhile.
  pid_t stopOne(const std::string& program, std::chrono::seconds limit = 60s,
                const std::set<pid_t>& passed = {}) {
    pid_t caught = 0;
    testenv::waitFor(
        [&] {
          for (const pid_t pid : ourProcesses(program))
            if (!passed.count(pid) && stopped(pid)) return (caught = pid) > 0;
          return false;
        },
        limit);
    return caught;
  }
  // Kills a burner `program` of this world while the disc in its drive is
  // not burned yet; one caught after its burn goes on. The killed burner's
  // id, or 0 when none was caught in time.
  pid_t killBurnerMidBurn(const std::string& program, std::chrono::seconds limit = 60s) {
    std::set<pid_t> passed;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      const pid_t pid = stopOne(program, limit, passed);
      if (pid == 0) break;
      if (!burned(targetOf(pid))) {
        ::kill(pid, SIGKILL);
        return pid;
      }
      passed.insert(pid);
      ::kill(pid, SIGCONT);
    }
    return 0;
  }
  // Kills a burner `program` of this world while it writes its disc: one
  // seen writing is stopped and looked at again, so it cannot finish
  // meanwhile, then killed; one that finished first goes on. The killed
  // burner's id, or 0 when none was caught writing in time.
  pid_t killBurnerWhileWriting(const std::string& program, std::chrono::seconds limit = 60s) {
    pid_t killed = 0;
    testenv::waitFor(
        [&] {
          for (const pid_t pid : ourProcesses(program)) {
            if (!writing(targetOf(pid)) || !stopped(pid)) continue;
            if (writing(targetOf(pid))) {
              ::kill(pid, SIGKILL);
              return (killed = pid) > 0;
            }
            ::kill(pid, SIGCONT);
          }
          return false;
        },
        limit);
    return killed;
  }
  static bool stopped(pid_t pid) {
    if (::kill(pid, SIGSTOP) != 0) return false;
    const auto state = [pid] {
      const auto stat = plat::readFile("/proc/" + std::to_string(pid) + "/stat");
      const auto close = stat ? stat->rfind(')') : std::string::npos;
      return close == std::string::npos || close + 2 >= stat->size() ? 'X' : (*stat)[close + 2];
    };
    return testenv::waitFor([&] { return state() == 'T' || state() == 'X'; }, 10s) &&
           state() == 'T';
  }
  // The drive letter after "--target" in a program's command line.
  static char targetOf(pid_t pid) {
    const auto cmdline = plat::readFile("/proc/" + std::to_string(pid) + "/cmdline");
    if (!cmdline) return 0;
    const std::string key = std::string("--target") + '\0';
    const auto at = cmdline->find(key);
    return at == std::string::npos ? 0 : (*cmdline)[at + key.size()];
  }
  // Whether the disc in writer `letter` holds a finished burn.
  bool burned(char letter) const {
    if (letter == 0) return true;
    for (const auto& disc : world_->discsIn(sim::Place::writer(letter))) {
      const auto medium = sim::readMedium(disc.folder);
      return medium && !medium->blank;
    }
    return true;  // no disc: nothing to catch mid-burn
  }

  // Whether a track of the disc in writer `letter` is being written: the
  // simulated writer writes each track file under a ".part" name and gives
  // it its own name once it is whole.
  bool writing(char letter) const {
    if (letter == 0) return false;
    for (const auto& disc : world_->discsIn(sim::Place::writer(letter))) {
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(disc.folder, ec))
        if (entry.path().extension() == ".part") return true;
    }
    return false;
  }

  // The serial of every disc of the world: in its places, and those taken
  // from the reject place.
  std::multiset<std::string> serialsInWorld() {
    clearReject();
    std::multiset<std::string> serials(rejected_.begin(), rejected_.end());
    for (const sim::Place& place :
         {kInput, kOutput, sim::Place::writer('E'), sim::Place::writer('F'),
          sim::Place::printer(1, 1)})
      for (const auto& disc : world_->discsIn(place)) serials.insert(disc.serial);
    return serials;
  }

  // Whether the robot is free: a probe caller's "Check" answers "Free" only
  // when nobody holds the robot.
  bool robotFree() {
    testenv::Listener probe("Queue Probe");
    if (!probe.claimed()) return false;
    testenv::run(testenv::program("Harnel"),
                 {"--caller", "Queue Probe", "--action", "Check", "--target", robotId_}, 30s);
    const auto answer = probe.nextRecord(
        [](const plat::NotifyMessage& m) { return plat::actionText(m) == "Check"; }, 20s);
    // A robot named longer than the device field is named whole on the
    // info's last line, after the word.
    const std::string info = answer ? plat::infoText(*answer) : std::string();
    return answer && info.substr(0, info.find('\n')) == "Free";
  }

  std::optional<sim::World> world_;
  fs::path source_;
  std::string robotId_;
  std::set<std::string> rejected_;
  testenv::RunningProgram harnel_, kestrin_;
};

}  // namespace queuee2e
