// The queue road for every job type: Harnel, Kestrin, Testrel and the job
// type's tools run as processes on a simulated world. The tools register
// themselves as an installation run does; jobs are written through the job
// file library into the robot's queue folder and handed to Kestrin by a
// second start, as a front end does. A mailbox listens to what Kestrin
// relays, so a test can act while a tool works, and a tool can be killed by
// its process id (a child of the Kestrin this test started).
#pragma once

#include <signal.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "suite/job.h"
#include "tests/e2e/queue/queue_fixture.h"

namespace jobtypes {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class JobTypes : public queuee2e::QueueRoad {
 protected:
  // A fresh profile: no tool has run yet, so none has written its key; the
  // queue manager finds each one beside itself.

  // Writes, burns and blanks take seconds: the robot's durations of a world
  // made anew (before any program starts).
  void slowWorld() {
    auto robots = sim::defaultRobots();
    robots[0].durations.burnMs = 600000;
    robots[0].durations.blankMs = 800000;
    std::string error;
    ASSERT_TRUE(sim::World::create(sim::worldFolder(), robots, true, &error)) << error;
    world_ = *sim::World::open();
  }

  // Hands a job to Kestrin; `lines` are written as they stand.
  fs::path submitLines(const std::string& title, const std::vector<jobfile::Line>& lines) {
    const fs::path job = kestrin::QueueFolder::ensure(robotId_) / (title + ".ovj");
    EXPECT_TRUE(jobfile::save(job, lines));
    command({"--SOURCE", job.string()});
    return job;
  }
  fs::path submitJob(const jobfile::Job& job, jobfile::JobKind kind) {
    std::string error;
    const auto lines = jobfile::jobLines(job, kind, &error);
    EXPECT_TRUE(lines) << error;
    return submitLines(job.jobTitle, lines.value_or(std::vector<jobfile::Line>{}));
  }
  jobfile::Job jobOf(const std::string& title, int copies) const {
    jobfile::Job job;
    job.autoloader = robotId_;
    job.jobTitle = title;
    job.copies = copies;
    job.disc = "DVD";
    job.fileSystem = "ISO9660 JOLIET";
    job.speed = "MAX";
    job.label = "E2E";
    return job;
  }

  // Kestrin relays every record it receives to this mailbox.
  void watchKestrin() {
    watch_ = std::make_unique<testenv::Listener>("E2E Watch");
    ASSERT_TRUE(watch_->claimed());
    command({"--CALLER", "E2E Watch"});
  }
  // Waits for a record of `sender` with result `result` that Kestrin relays.
  bool relayed(const std::string& sender, const std::string& result) {
    return watch_
        ->nextRecord(
            [&](const plat::NotifyMessage& m) {
              return plat::senderText(m) == sender && plat::resultText(m) == result;
            },
            60s)
        .has_value();
  }

  // Kills the running tool `name` that Kestrin started; false when none runs.
  bool killTool(const std::string& name) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream in(entry.path() / "stat");
      std::string stat;
      if (!std::getline(in, stat)) continue;
      const auto open = stat.find('('), close = stat.rfind(')');
      if (open == std::string::npos || close == std::string::npos) continue;
      std::istringstream rest(stat.substr(close + 2));
      char state = 0;
      int parent = 0;
      rest >> state >> parent;
      if (stat.substr(open + 1, close - open - 1) != name || parent != kestrin_.pid()) continue;
      return ::kill(std::stoi(stat.substr(0, open)), SIGKILL) == 0;
    }
    return false;
  }

  // The data of each disc in the output bin (its first track).
  std::vector<std::string> outputTracks() const {
    std::vector<std::string> out;
    for (const auto& disc : world_->discsIn(testenv::kOutputBin)) {
      std::ifstream in(disc.folder / sim::trackFileName(1), std::ios::binary);
      out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
  }

  bool finished(const std::string& title) {
    return waitWhileClearingRejects([&] { return inHistory(title); }, 180s);
  }

  std::unique_ptr<testenv::Listener> watch_;
};

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An ISO image of a small tree, made by genisoimage.
inline fs::path makeIso(const fs::path& folder, std::size_t bigBytes = 300000) {
  const fs::path tree = folder / "iso tree";
  fs::create_directories(tree / "docs");
  std::ofstream(tree / "readme.txt") << "burned from an image\n";
  std::ofstream big(tree / "docs" / "big.bin", std::ios::binary);
  for (std::size_t i = 0; i < bigBytes; ++i) big.put(static_cast<char>(i * 13 ^ i >> 9));
  big.close();
  const fs::path iso = folder / "disc.iso";
  const auto made = testenv::run("/usr/bin/genisoimage", {"-quiet", "-J", "-R", "-V", "IMAGED",
                                                          "-o", iso.string(), tree.string()});
  EXPECT_EQ(made.exitCode, 0) << made.err;
  return iso;
}

}  // namespace jobtypes
