// Kestrin as a process: "-INIT" registers and ends; a second start hands its
// "--source" over to the running instance and ends; every handed-over job
// file of a robot's queue folder becomes a state file, one from elsewhere is
// refused; after a kill the jobs come back from their state files and are
// not read a second time.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/mailbox/mailbox.h"
#include "platform/registry/registry.h"
#include "queue/model/job_state_file.h"
#include "queue/model/queue_folder.h"
#include "suite/jobfile.h"
#include "suite/registry_keys.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kRobot = "20240101000001";

// A robot in the robot tree; the tree key has no default value, so no robots
// manager is started and the robot stays offline.
void addRobot() {
  auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                       std::string(suite::kRobotTreeKey) + "\\" + kRobot);
  ASSERT_TRUE(key);
  key->setString("", "Robot One");
  key->setString("Model", "Ambrel 2");
}

fs::path writeJob(const fs::path& folder, const std::string& name, int copies) {
  fs::create_directories(folder);
  const fs::path path = folder / name;
  EXPECT_TRUE(jobfile::save(path, {{"JOBTYPE", "Burn Data"},
                                   {"JOBTITLE", name},
                                   {"COPIES", std::to_string(copies)},
                                   {"DISC", "CD"}}));
  return path;
}

// The first instance, ended (SIGKILL) when the test ends.
struct Instance {
  pid_t pid = -1;
  Instance() {
    const auto started = plat::startProgram(testenv::program("Kestrin"), {}, plat::Show::Hidden,
                                            plat::ExitWatch::Watched);
    EXPECT_TRUE(started.started) << started.error;
    pid = started.pid;
    EXPECT_TRUE(testenv::waitFor([] { return plat::mailbox::exists("ZR_Spooler:", 1s); }, 30s));
  }
  void kill9() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    plat::waitForExit(pid, 30s);
    pid = -1;
  }
  ~Instance() { kill9(); }
};

testenv::RunResult secondStart(const std::vector<std::string>& args) {
  return testenv::run(testenv::program("Kestrin"), args, 60s);
}

}  // namespace

TEST(KestrinProcess, InitRegistersAndEnds) {
  const auto run = secondStart({"-INIT"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const auto key = plat::RegistryKey::open(
      plat::RegRoot::CurrentUser, std::string(suite::kApplicationsKey) + "\\Queue Manager");
  ASSERT_TRUE(key);
  EXPECT_EQ(fs::path(key->getString().value_or("")), testenv::program("Kestrin"));
  EXPECT_FALSE(plat::mailbox::exists("ZR_Spooler:", 1s));
}

TEST(KestrinProcess, SecondStartsHandTheirJobsOverAndNoneIsLost) {
  addRobot();
  const fs::path folder = kestrin::QueueFolder::root() / kRobot;
  const fs::path a = writeJob(folder, "a.ovj", 3);
  const fs::path b = writeJob(folder, "Job b with blanks.ovj", 2);
  const fs::path outside = writeJob(testenv::root() / "elsewhere" / kRobot, "x.ovj", 1);
  Instance first;

  // Two sources back to back: the second must not replace the first.
  for (const fs::path& job : {a, b, outside}) {
    const auto run = secondStart({"--source", job.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
  }
  const fs::path aState = folder / "a.jif";
  const fs::path bState = folder / "Job b with blanks.jif";
  ASSERT_TRUE(testenv::waitFor([&] { return fs::exists(aState) && fs::exists(bState); }, 60s));
  // The refused one was handed over last; once the others exist give it a
  // moment more by handing over a marker job after it.
  const fs::path marker = writeJob(folder, "marker.ovj", 1);
  EXPECT_EQ(secondStart({"--source", marker.string()}).exitCode, 0);
  ASSERT_TRUE(testenv::waitFor([&] { return fs::exists(folder / "marker.jif"); }, 60s));
  EXPECT_FALSE(fs::exists(outside.parent_path() / "x.jif"));

  const auto record = kestrin::JobStateFile::read(aState);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->nCopies, 3);
  EXPECT_EQ(record->status(), kestrin::JobStatus::Pending);  // robot offline
  EXPECT_STREQ(record->szCallName, "Robot One");

  // Killed and started again: the jobs come back from their state files,
  // and a job handed over again is not read a second time.
  first.kill9();
  const std::string before = plat::readFile(aState).value_or("");
  Instance second;
  EXPECT_EQ(secondStart({"--source", a.string()}).exitCode, 0);
  const fs::path marker2 = writeJob(folder, "marker2.ovj", 1);
  EXPECT_EQ(secondStart({"--SOURCE", marker2.string()}).exitCode, 0);
  ASSERT_TRUE(testenv::waitFor([&] { return fs::exists(folder / "marker2.jif"); }, 60s));
  EXPECT_EQ(plat::readFile(aState).value_or(""), before);
}
