// The job engine's test fixture: one robot with two writers (E: and F:),
// the History queue, fake peers that record every program start, and helpers
// that answer as the robots manager, the disc-information tool and the
// burner would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "devices/burnlib/image/tests/fixture.h"
#include "platform/core/text.h"
#include "queue/engine/job_engine.h"
#include "queue/engine/tests/fake_ports.h"
#include "queue/engine/tests/settle.h"
#include "queue/model/job_state_file.h"
#include "suite/jobfile.h"
#include "tests/support/test_env.h"

namespace enginetest {

using namespace kestrin;

// Sets up a job engine whose outside world is played by the test. SetUp builds the queues and
// writer slots first and the engine last; a test then adds a job, reserves the robot and feeds in
// the replies that move each disc along. The engine's own commands and program starts are read
// back from the fake ports, while the job's progress is read from the queues and its state file.
// The helpers work on the job named by the shared serial, so a job must be added before they are
// used.
inline const std::string kRobot = "20240101000001";

inline plat::NotifyMessage rec(const std::string& sender, const std::string& device,
                               const std::string& action, const std::string& result,
                               const std::string& info = "") {
  return plat::makeNotify(sender, device, action, result, info);
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::qtApp();
    robot = queues.addAutoloaderQueue(kRobot, "Robot One", "Velmora DiscRobot");
    // A fatal failure in SetUp keeps the test body from running, so no test meets a null robot.
    ASSERT_NE(robot, nullptr);
    robot->szStyle = "Writer-Printer";
    queues.addAutoloaderQueue(kHistoryName, kHistoryName, kHistoryName);
    addWriter('E', 0);
    addWriter('F', 1);
    renewEngine();
  }

  // A fresh engine (idle writers) on the same queues and peers.
  void renewEngine() {
    engine = std::make_unique<JobEngine>(queues, writers, printers, ports);
    engine->minimumWait = std::chrono::milliseconds(0);
    engine->answerGrace = std::chrono::milliseconds(0);
    // The tests tick the watchdogs and the retries themselves.
    engine->tmrSystemTimeoutCheck.setInterval(std::chrono::hours(1));
    engine->tmrRetryRobots.setInterval(std::chrono::hours(1));
    engine->tmrSystemTimeoutCheck.start();
    engine->tmrRetryRobots.start();
  }

  void addWriter(char letter, int number) {
    // Slots are indexed by drive letter, so E: lands in slot 4 and F: in slot 5. The writer number
    // counts from 0 but the registry path from 1: E: is number 0 and "Writer1".
    auto& w = writers[letter - 'A'];
    plat::copyToField(w.szAutoloaderKey, kRobot);
    plat::copyToField(w.szDrive, std::string(1, letter) + ": VELMORA SIM-DVDRW");
    plat::copyToField(w.szRegistryPath, "Writer" + std::to_string(number + 1));
    w.bPresent = true;
    w.bBluRay = true;
    w.nWriterNumber = number;
  }

  Job* addJob(int copies, const std::string& type = "Burn Data", const std::string& disc = "DVD",
              const std::string& title = "Job") {
    JobRecord r;
    plat::copyToField(r.szJobTitle, title);
    plat::copyToField(r.szJobType, type);
    plat::copyToField(r.szDiscType, disc);
    setDiscFlags(r, disc);
    r.nCopies = copies;
    r.setStatus(JobStatus::Waiting);
    const auto folder = QueueFolder::ensure(kRobot);
    // The title names the job file, and the state file's path is derived from that, so two jobs
    // with the same title would overwrite each other's files.
    const auto jobFile = folder / (title + ".ovj");
    EXPECT_TRUE(jobfile::save(jobFile, {{"JOBTYPE", type}, {"DATA", "/a<" + jobFile.string()}}));
    plat::copyToField(r.szJobFile, jobFile.string());
    plat::copyToField(r.szImageFile, burnableImage(folder).string());
    const auto state = JobStateFile::pathForJob(jobFile);
    EXPECT_TRUE(JobStateFile::write(state, r));
    Job* job = queues.addJob(*robot, r, state);
    // The newest job becomes the one the helpers act on; a test with several jobs sets serial back
    // to the one it wants.
    serial = job->serial;
    return job;
  }
  // Looked up afresh on each call instead of keeping a pointer, because a job can leave its queue
  // while the test runs.
  Job* job() const { return queues.findJobBySerial(serial); }

  // A small ISO image the image burner takes, made once in `folder`.
  static std::filesystem::path burnableImage(const std::filesystem::path& folder) {
    const auto image = folder / "image.iso";
    if (std::filesystem::exists(image)) return image;
    imagetest::writeFile(folder / "image-files" / "a.txt", "a\n");
    EXPECT_TRUE(burn::image::writeImageFile(
                    *imagetest::jolietImage(folder / "image-files", u"IMAGE"), image)
                    .ok());
    return image;
  }

  void answer(const std::string& device, const std::string& action, const std::string& result,
              const std::string& info = "") {
    engine->HandleAutoloaderReply(rec("Autoloader", device, action, result, info));
  }
  void reserve() {
    // The job is announced first, since the manager's "OK" answers the reservation that this sets
    // off.
    engine->jobQueued(*job());
    answer(kRobot, "Reserve", "OK");
  }
  // One disc from its load answer to the burner's finishing "OK".
  void burnDisc(char letter, const std::string& testrelInfo = "Blank\n4489.00 MB") {
    const std::string drive = std::string(1, letter) + ":";
    answer(drive, "load", "OK", " ");
    engine->OnDiscReady(letter, true);
    // Taken as a starting count so that a second disc waits for its own check: with one Testrel
    // already started, the wait ends at two. The start has to come while settle waits; one made
    // inside OnDiscReady would already be counted.
    const int testrels = ports.count(Tool::Testrel);
    // A failed assertion here leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(settle([&] { return ports.count(Tool::Testrel) > testrels; }));
    engine->TestrelNotify(rec("Testrel", drive, "VELMORA SIM-DVDRW", "DVD-R", testrelInfo));
    const int burners = ports.count(Tool::Trimbel);
    ASSERT_TRUE(settle([&] { return ports.count(Tool::Trimbel) > burners; }));
    engine->HandleBurnerReply(rec("Trimbor", drive, "Burning", "Start"));
    // The disc is still in the drive at this point; the test itself answers the unload that
    // follows.
    engine->HandleBurnerReply(rec("Trimbor", drive, "Burning", "OK", "100"));
  }
  // The robots manager ends with commands on their way: the retry timer
  // finds it gone once they have waited long enough.
  void loseRobotsManager() {
    const auto told = [&] {
      return std::count_if(ports.user.begin(), ports.user.end(), [](const std::string& line) {
        return line.find("The robots manager has ended") != std::string::npos;
      });
    };
    // Messages from an earlier loss stay in the log, so only one more than before counts as this
    // loss being noticed.
    const auto before = told();
    ports.managerRuns = false;
    // Every poll ticks the retry timer by hand, as its own interval is an hour.
    ASSERT_TRUE(settle([&] {
      engine->tmrRetryRobotsTimer();
      return told() > before;
    }));
  }
  int loads() const {
    int n = 0;
    // Matches at the start of the command only, so "load E:" adds one and "unload E:" adds
    // nothing.
    for (const auto& c : ports.robotCommands()) n += c.rfind("load ", 0) == 0;
    return n;
  }
  int stateFileDone() const {
    const auto r = JobStateFile::read(job()->stateFile);
    // A state file that cannot be read gives -1, which keeps it apart from a job with 0 discs
    // done.
    return r ? r->nDoneDiscs : -1;
  }

  QueueData queues;
  RobotQueue* robot = nullptr;
  frame::WriterSlots writers{};
  frame::PrinterSlots printers{};
  FakePorts ports;
  // Declared after the queues, slots and ports it is built on, so it is destroyed before them.
  std::unique_ptr<JobEngine> engine;
  std::uint64_t serial = 0;
};

}  // namespace enginetest
