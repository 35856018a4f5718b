// The user's operations through the queue manager's owner, without a window:
// what the job menu offers for each state, Process, Delete (the job's files,
// the history instead for a job with done discs, never a job whose discs are
// still in the robot), removing an offline robot, renaming a robot, and the
// writer progress the status panels show.
#include <gtest/gtest.h>

#include <fstream>

#include "queue/manager/tests/manager_fixture.h"
#include "suite/suite_folders.h"

using namespace managertest;
using enginetest::settle;
using enginetest::settleIdle;

namespace {

const std::string kSecondRobot = "20240101000002";

void touchFile(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

class UserOperationsTest : public QueueManagerTest {
 protected:
  // Starts the manager and has the robots of the tree listed online.
  void startOnline() {
    start();
    QObject::connect(manager.get(), &QueueManager::userLogLine,
                     [this](const QString& line) { log.push_back(line.toStdString()); });
    receive(checkAnswer());
    ASSERT_TRUE(settle([&] { return robot(kRobot) && robot(kRobot)->online(); }));
  }
  RobotQueue* robot(const std::string& id) const { return manager->queues().robot(id); }

  // A job listed in a queue with its job file and state file.
  Job* listJob(const std::string& robotId, const std::string& title, JobStatus status,
               int doneDiscs = 0, const std::string& type = "Burn Data") {
    const bool history = robotId == kHistoryName;
    const fs::path folder = QueueFolder::ensure(history ? kRobot : robotId);
    const fs::path jobFile = folder / (title + ".ovj");
    EXPECT_TRUE(jobfile::save(jobFile, {{"JOBTYPE", type},
                                        {"JOBTITLE", title},
                                        {"COPIES", "2"},
                                        {"DISC", "DVD"},
                                        {"DATA", "/a<" + jobFile.string()}}));
    JobRecord r;
    plat::copyToField(r.szCallName, robot(robotId)->szCallName);
    plat::copyToField(r.szJobTitle, title);
    plat::copyToField(r.szJobType, type);
    plat::copyToField(r.szDiscType, "DVD");
    setDiscFlags(r, "DVD");
    plat::copyToField(r.szJobFile, jobFile.string());
    r.nCopies = 2;
    r.nDoneDiscs = doneDiscs;
    r.setStatus(status);
    const fs::path stateFile = (history ? QueueFolder::ensure(kHistoryName) : folder) /
                               JobStateFile::pathForJob(jobFile).filename();
    EXPECT_TRUE(JobStateFile::write(stateFile, r));
    return manager->queues().addJob(*robot(robotId), r, stateFile);
  }
  bool logged(const std::string& part) const {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }

  std::vector<std::string> log;
};

using Menu = QueueManager::JobMenu;

}  // namespace

namespace kestrin {
void PrintTo(const QueueManager::JobMenu& m, std::ostream* out) {
  *out << "{process " << m.process << ", continue " << m.cont << ", cancel " << m.cancel
       << ", delete " << m.remove << "}";
}
}  // namespace kestrin

TEST_F(UserOperationsTest, TheJobMenuOffersWhatTheJobsStateAllows) {
  addOnlineRobot();
  addRobot(kSecondRobot, "Robot Two");
  start();
  // Before any robot was shown, a History row offers nothing.
  Job* finished = listJob(kHistoryName, "old", JobStatus::Finished, 2);
  EXPECT_EQ(manager->jobMenu(finished->serial), Menu{});
  receive(checkAnswer());
  ASSERT_TRUE(settle([&] { return robot(kRobot)->online(); }));
  EXPECT_EQ(manager->jobMenu(finished->serial), (Menu{false, false, false, true}));

  struct Case {
    JobStatus status;
    Menu menu;
  };
  const Case cases[] = {
      {JobStatus::Pending, {true, false, false, true}},
      {JobStatus::Waiting, {false, false, true, true}},
      {JobStatus::Processing, {false, false, true, false}},
      {JobStatus::OutOfDiscs, {false, true, false, true}},
      {JobStatus::Finished, {}},
      {JobStatus::Aborted, {false, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(jobStatusText(c.status)));
    const Job* job = listJob(kRobot, std::string(jobStatusText(c.status)), c.status);
    EXPECT_EQ(manager->jobMenu(job->serial), c.menu);
  }
  // A held job is not processed while its robot is offline or out of discs.
  robot(kSecondRobot)->picture += 1;  // offline
  const Job* offline = listJob(kSecondRobot, "offline", JobStatus::Pending);
  EXPECT_EQ(manager->jobMenu(offline->serial), (Menu{false, false, false, true}));
  robot(kRobot)->bOutOfDiscs = true;
  const Job* empty = listJob(kRobot, "empty bin", JobStatus::Pending);
  EXPECT_EQ(manager->jobMenu(empty->serial), (Menu{false, false, false, true}));
  EXPECT_EQ(manager->jobMenu(999999), Menu{});
  // While a job of the robot is being canceled its list offers nothing.
  const Job* canceling = listJob(kRobot, "canceling", JobStatus::Canceling);
  EXPECT_EQ(manager->jobMenu(canceling->serial), Menu{});
  EXPECT_EQ(manager->jobMenu(empty->serial), Menu{});
}

TEST_F(UserOperationsTest, ProcessPutsAHeldJobBackAndStartsOrReservesItsRobot) {
  addOnlineRobot();
  startOnline();
  const std::uint64_t held = listJob(kRobot, "held", JobStatus::Pending)->serial;
  const std::size_t before = started.size();
  manager->popProcessClick(held);
  EXPECT_EQ(manager->queues().findJobBySerial(held)->rec.status(), JobStatus::Waiting);
  EXPECT_TRUE(started.size() > before &&
              started.back().find("--action Reserve --target " + kRobot) != std::string::npos);

  // On the reserved robot it starts at once: its first disc is loaded.
  manager->engine().HandleAutoloaderReply(
      plat::makeNotify("Autoloader", kRobot, "Reserve", "OK", ""));
  EXPECT_EQ(manager->queues().findJobBySerial(held)->rec.status(), JobStatus::Processing);
  EXPECT_TRUE(startedWith("--action load --target E:"));

  // What the menu does not offer does nothing (a running job, a stale serial).
  const std::size_t starts = started.size();
  manager->popProcessClick(held);
  manager->popProcessClick(424242);
  EXPECT_EQ(manager->queues().findJobBySerial(held)->rec.status(), JobStatus::Processing);
  EXPECT_EQ(started.size(), starts);
}

// A running robots manager gets the commands in its mailbox, as a second
// start of it would hand them over: no program is started for them.
TEST_F(UserOperationsTest, ARunningRobotsManagerTakesTheCommandsStraightIntoItsMailbox) {
  addOnlineRobot();
  startOnline();
  testenv::Listener harnel(suite::kRobotManagerCaption);
  ASSERT_TRUE(harnel.claimed());
  manager->popProcessClick(listJob(kRobot, "held", JobStatus::Pending)->serial);
  const auto command = harnel.next();
  ASSERT_TRUE(command);
  EXPECT_EQ(command->kind, 0u);
  EXPECT_EQ(command->bytes, "--caller ZR_Spooler: --action Reserve --target " + kRobot + '\0');
  EXPECT_FALSE(startedWith("--action Reserve"));
}

TEST_F(UserOperationsTest, ACanceledJobStaysHeldAcrossARestartUntilProcess) {
  addOnlineRobot();
  startOnline();
  const std::uint64_t serial = listJob(kRobot, "later", JobStatus::Waiting)->serial;
  manager->popCancelClick(serial);
  const Job* job = manager->queues().findJobBySerial(serial);
  EXPECT_EQ(job->rec.status(), JobStatus::Pending);
  const fs::path stateFile = job->stateFile;
  const auto saved = JobStateFile::read(stateFile);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status(), JobStatus::Pending);

  // A restart: the robot comes online, the canceled job keeps waiting.
  manager.reset();
  started.clear();
  startOnline();
  ASSERT_EQ(robot(kRobot)->JobList.size(), 1u);
  const Job& loaded = *robot(kRobot)->JobList.front();
  ASSERT_TRUE(settleIdle());
  EXPECT_EQ(loaded.rec.status(), JobStatus::Pending);
  EXPECT_FALSE(startedWith("--action Reserve"));
  // "Process" is what takes it up again.
  manager->popProcessClick(loaded.serial);
  EXPECT_EQ(loaded.rec.status(), JobStatus::Waiting);
  EXPECT_TRUE(startedWith("--action Reserve --target " + kRobot));
}

TEST_F(UserOperationsTest, CancelOfARunningJobHoldsTheListAndContinueTakesAnEmptyBinJobUp) {
  addOnlineRobot();
  startOnline();
  const std::uint64_t running = listJob(kRobot, "running", JobStatus::Waiting)->serial;
  const std::uint64_t next = listJob(kRobot, "next", JobStatus::Waiting)->serial;
  JobEngine& engine = manager->engine();
  engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", kRobot, "Reserve", "OK", ""));
  ASSERT_TRUE(startedWith("--action load --target E:"));

  // The bin is empty and the robot released (and taken again for the next
  // job): Continue loads once the robot is ours.
  engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", "E:", "load", "Error", "No disc"));
  ASSERT_EQ(manager->queues().findJobBySerial(running)->rec.status(), JobStatus::OutOfDiscs);
  EXPECT_TRUE(manager->jobMenu(running).cont);
  engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", kRobot, "Release", "OK", ""));
  started.clear();
  manager->popContinueClick(running);
  EXPECT_EQ(manager->queues().findJobBySerial(running)->rec.status(), JobStatus::Processing);
  EXPECT_FALSE(startedWith("--action load"));
  engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", kRobot, "Reserve", "OK", ""));
  EXPECT_TRUE(startedWith("--action load --target E:"));

  // Canceled with its disc on the way: the robot's list takes nothing more
  // until the job has ended.
  manager->popCancelClick(running);
  EXPECT_EQ(manager->queues().findJobBySerial(running)->rec.status(), JobStatus::Canceling);
  EXPECT_EQ(manager->jobMenu(next), QueueManager::JobMenu{});
  manager->popDeleteClick({next});
  EXPECT_NE(manager->queues().findJobBySerial(next), nullptr);
  // Its disc arrives and leaves unburned by the reject place; then the job
  // has ended and the next one starts.
  engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", "E:", "load", "OK", " "));
  engine.OnDiscReady('E', true);
  ASSERT_TRUE(settle([&] { return startedWith("--action reject --target E:"); }));
  EXPECT_FALSE(startedWith("Trimbel"));
  engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", "E:", "reject", "OK", ""));
  ASSERT_TRUE(settle([&] { return manager->queues().findJobBySerial(running) == nullptr; }));
  EXPECT_EQ(manager->queues().history()->JobList.size(), 1u);
  EXPECT_EQ(manager->queues().findJobBySerial(next)->rec.status(), JobStatus::Processing);
}

TEST_F(UserOperationsTest, DeleteRemovesAJobWithTheFilesTheQueueManagerOwns) {
  addOnlineRobot();
  startOnline();
  Job* plain = listJob(kRobot, "plain", JobStatus::Waiting);
  const fs::path jobFile = plain->rec.szJobFile;
  const fs::path stateFile = plain->stateFile;
  std::string base = jobFile.string();
  base.resize(base.size() - 3);
  for (const std::string& temp :
       {base + "jvd", base + "jvd~", base.substr(0, base.size() - 1) + "~.bmp"})
    touchFile(temp);
  const fs::path other = listJob(kRobot, "other", JobStatus::Pending)->stateFile;

  // A disc copy's image in the suite's temporary folder goes with its job.
  Job* copy = listJob(kRobot, "copy", JobStatus::Pending, 0, "Copy Disc");
  const fs::path image = suite::suiteFolders().temp / "copy.mds";
  const fs::path imageData = suite::suiteFolders().temp / "copy.mdf";
  touchFile(image);
  touchFile(imageData);
  plat::copyToField(copy->rec.szImageFile, image.string());
  // So does one read into the suite's work folder on another file system; a
  // disc copy's image anywhere else is the user's own.
  Job* fallBack = listJob(kRobot, "fall-back", JobStatus::Pending, 0, "Copy Disc");
  const fs::path workImage = suite::workFolderOn(testenv::root() / "disk2") / "copy.iso";
  touchFile(workImage);
  plat::copyToField(fallBack->rec.szImageFile, workImage.string());
  Job* ownImage = listJob(kRobot, "own", JobStatus::Pending, 0, "Copy Disc");
  const fs::path usersImage = testenv::root() / "images" / "copy.iso";
  touchFile(usersImage);
  plat::copyToField(ownImage->rec.szImageFile, usersImage.string());
  // An audio copy's WAV files go only where the suite keeps its temporaries.
  Job* audio = listJob(kRobot, "audio", JobStatus::Pending, 0, "Copy Audio CD");
  const fs::path grabbed = suite::suiteFolders().temp / "track01.wav";
  const fs::path usersOwn = testenv::root() / "music" / "track02.wav";
  touchFile(grabbed);
  touchFile(usersOwn);
  ASSERT_TRUE(jobfile::save(audio->rec.szJobFile, {{"JOBTYPE", "Copy Audio CD"},
                                                   {"JOBTITLE", "audio"},
                                                   {"AUDIOPATH", grabbed.string()},
                                                   {"AUDIOPATH", usersOwn.string()}}));
  const fs::path audioFile = audio->rec.szJobFile;

  manager->popDeleteClick({plain->serial});
  manager->popDeleteClick({copy->serial});
  manager->popDeleteClick({audio->serial});
  manager->popDeleteClick({fallBack->serial});
  manager->popDeleteClick({ownImage->serial});
  for (const fs::path& gone : {jobFile, stateFile, fs::path(base + "jvd"), fs::path(base + "jvd~"),
                               image, imageData, grabbed, audioFile, workImage})
    EXPECT_FALSE(fs::exists(gone)) << gone;
  EXPECT_TRUE(fs::exists(usersOwn));
  EXPECT_TRUE(fs::exists(usersImage));
  EXPECT_TRUE(fs::exists(other));
  ASSERT_EQ(robot(kRobot)->JobList.size(), 1u);
  EXPECT_EQ(std::string(robot(kRobot)->JobList.front()->rec.szJobTitle), "other");
  EXPECT_TRUE(logged("Job plain deleted"));
}

TEST_F(UserOperationsTest, DeleteSendsAJobWithDoneDiscsToTheHistoryAndStopsThere) {
  addOnlineRobot();
  startOnline();
  const std::uint64_t first = listJob(kRobot, "first", JobStatus::Pending)->serial;
  const std::uint64_t half = listJob(kRobot, "half", JobStatus::Pending, 1)->serial;
  manager->popDeleteClick({first, half});
  // The rows are taken from the last: "half" went to the history, "first" stays.
  ASSERT_NE(manager->queues().findJobBySerial(first), nullptr);
  ASSERT_EQ(manager->queues().history()->JobList.size(), 1u);
  const Job& moved = *manager->queues().history()->JobList.front();
  EXPECT_EQ(std::string(moved.rec.szJobTitle), "half");
  EXPECT_EQ(moved.rec.status(), JobStatus::Finished);
  EXPECT_EQ(moved.stateFile.parent_path(), QueueFolder::history());
  const auto saved = JobStateFile::read(moved.stateFile);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status(), JobStatus::Finished);
  EXPECT_EQ(saved->nDoneDiscs, 1);

  // Several History rows go at once, with their state files.
  const Job* older = listJob(kHistoryName, "older", JobStatus::Finished, 2);
  const std::vector<fs::path> files{moved.stateFile, older->stateFile};
  manager->popDeleteClick({older->serial, moved.serial});
  EXPECT_TRUE(manager->queues().history()->JobList.empty());
  for (const fs::path& file : files) EXPECT_FALSE(fs::exists(file)) << file;
}

TEST_F(UserOperationsTest, DeletingTheEmptyBinJobLetsHeldJobsBeProcessedAndTheNextJobStart) {
  addOnlineRobot();
  startOnline();
  const std::uint64_t empty = listJob(kRobot, "empty bin", JobStatus::Waiting)->serial;
  const std::uint64_t next = listJob(kRobot, "next", JobStatus::Waiting)->serial;
  const std::uint64_t held = listJob(kRobot, "held", JobStatus::Pending)->serial;
  JobEngine& engine = manager->engine();
  engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", kRobot, "Reserve", "OK", ""));
  engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", "E:", "load", "Error", "No disc"));
  ASSERT_EQ(manager->queues().findJobBySerial(empty)->rec.status(), JobStatus::OutOfDiscs);
  EXPECT_FALSE(manager->jobMenu(held).process);

  manager->popDeleteClick({empty});
  EXPECT_EQ(manager->queues().findJobBySerial(empty), nullptr);
  EXPECT_TRUE(manager->jobMenu(held).process);
  // The robot, released after the empty bin, is taken again for the next job.
  started.clear();
  engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", kRobot, "Release", "OK", ""));
  ASSERT_TRUE(startedWith("--action Reserve --target " + kRobot));
  engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", kRobot, "Reserve", "OK", ""));
  EXPECT_EQ(manager->queues().findJobBySerial(next)->rec.status(), JobStatus::Processing);
}

TEST_F(UserOperationsTest, DeleteKeepsAJobWhoseDiscsAreStillInTheRobot) {
  addOnlineRobot();
  startOnline();
  Job* job = listJob(kRobot, "running", JobStatus::Waiting);
  const std::uint64_t serial = job->serial;
  manager->engine().HandleAutoloaderReply(
      plat::makeNotify("Autoloader", kRobot, "Reserve", "OK", ""));
  ASSERT_TRUE(startedWith("--action load --target E:"));
  // The bin ran empty on another load while this disc travels to E:.
  manager->queues().setStatus(*job, JobStatus::OutOfDiscs);
  manager->popDeleteClick({serial});
  ASSERT_NE(manager->queues().findJobBySerial(serial), nullptr);
  EXPECT_TRUE(fs::exists(job->stateFile));
  EXPECT_TRUE(fs::exists(job->rec.szJobFile));
  EXPECT_TRUE(logged("Job running still has discs in the robot"));
}

TEST_F(UserOperationsTest, AnOfflineRobotCanBeRemovedAndComesBackWhenItIsOnlineAgain) {
  addOnlineRobot();
  addRobot(kSecondRobot, "Robot Two");
  startOnline();
  std::vector<std::string> removed, restored;
  QObject::connect(manager.get(), &QueueManager::robotEntryRemoved,
                   [&](const QString& id) { removed.push_back(id.toStdString()); });
  QObject::connect(manager.get(), &QueueManager::robotEntryRestored,
                   [&](const QString& id) { restored.push_back(id.toStdString()); });
  // Online robots and History stay.
  EXPECT_FALSE(manager->canRemoveRobot(kRobot));
  EXPECT_FALSE(manager->DeleteAutoloader(kHistoryName));
  EXPECT_FALSE(manager->DeleteAutoloader(kRobot));

  // Robot Two goes offline (the robots manager unlisted it).
  plat::RegistryKey::open(plat::RegRoot::CurrentUser,
                          std::string(suite::kRobotTreeKey) + "\\" + kSecondRobot)
      ->setDword("Online", 0);
  receive(checkAnswer());
  ASSERT_TRUE(settle([&] { return !robot(kSecondRobot)->online(); }));
  ASSERT_TRUE(fs::exists(QueueFolder::forRobot(kSecondRobot)));
  ASSERT_TRUE(manager->DeleteAutoloader(kSecondRobot));
  EXPECT_FALSE(plat::RegistryKey::exists(plat::RegRoot::CurrentUser,
                                         std::string(suite::kRobotTreeKey) + "\\" + kSecondRobot));
  EXPECT_FALSE(fs::exists(QueueFolder::forRobot(kSecondRobot)));
  EXPECT_EQ(removed, std::vector<std::string>{kSecondRobot});
  EXPECT_TRUE(manager->robotRemoved(kSecondRobot));
  EXPECT_FALSE(manager->DeleteAutoloader(kSecondRobot));

  // The robots manager lists it again: its entry comes back.
  addRobot(kSecondRobot, "Robot Two");
  receive(checkAnswer());
  ASSERT_TRUE(settle([&] { return !restored.empty(); }));
  EXPECT_EQ(restored, std::vector<std::string>{kSecondRobot});
  EXPECT_FALSE(manager->robotRemoved(kSecondRobot));
}

TEST_F(UserOperationsTest, ARenameReachesTheJobsTheRobotTreeAndTheRobotsManager) {
  addOnlineRobot();
  addRobot(kSecondRobot, "Robot Two");
  startOnline();
  Job* job = listJob(kRobot, "named", JobStatus::Pending);
  const fs::path stateFile = job->stateFile;

  // Refused: History, an empty name, a name another robot has; nothing changes.
  const std::size_t starts = started.size();
  EXPECT_FALSE(manager->lvQueueEdited(kHistoryName, "Archive"));
  EXPECT_FALSE(manager->lvQueueEdited(kRobot, ""));
  EXPECT_FALSE(manager->lvQueueEdited(kRobot, "Robot Two"));
  EXPECT_FALSE(manager->lvQueueEdited(kRobot, "Robot One"));
  EXPECT_EQ(robot(kRobot)->szCallName, "Robot One");
  EXPECT_EQ(robot(kHistoryName)->szCallName, kHistoryName);
  EXPECT_EQ(started.size(), starts);

  ASSERT_TRUE(manager->lvQueueEdited(kRobot, "Front Robot"));
  EXPECT_EQ(robot(kRobot)->szCallName, "Front Robot");
  EXPECT_EQ(std::string(job->rec.szCallName), "Front Robot");
  const auto saved = JobStateFile::read(stateFile);
  ASSERT_TRUE(saved);
  EXPECT_EQ(std::string(saved->szCallName), "Front Robot");
  const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser,
                                           std::string(suite::kRobotTreeKey) + "\\" + kRobot);
  EXPECT_EQ(key->getString().value_or(""), "Front Robot");
  EXPECT_TRUE(
      startedWith("--caller ZR_Spooler: --action Rename --target \"Robot One\" "
                  "--source \"Front Robot\""));
  const auto& nodes = manager->frame().autoloaders.robots;
  EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [](const frame::RobotNode& n) {
    return n.id == kRobot && n.callName == "Front Robot";
  }));
  // The next scan keeps the new name.
  receive(checkAnswer());
  ASSERT_TRUE(settleIdle());
  EXPECT_EQ(robot(kRobot)->szCallName, "Front Robot");
}

TEST_F(UserOperationsTest, TheShownRobotsWriterProgressNamesItsDriveAndClearsAtTheJobsEnd) {
  addOnlineRobot();
  startOnline();
  struct Progress {
    int writer;
    std::string drive;
    int percent;
  };
  std::vector<Progress> progress;
  int cleared = 0;
  QObject::connect(manager.get(), &QueueManager::writerProgress,
                   [&](int n, const QString& drive, const QString&, int percent) {
                     progress.push_back({n, drive.toStdString(), percent});
                   });
  QObject::connect(manager.get(), &QueueManager::progressCleared, [&] { ++cleared; });
  Job* job = listJob(kRobot, "one", JobStatus::Waiting);
  job->rec.nCopies = 1;
  JobEngine& engine = manager->engine();
  engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", kRobot, "Reserve", "OK", ""));
  engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", "E:", "load", "OK", " "));
  engine.OnDiscReady('E', true);
  ASSERT_TRUE(settle([&] { return startedWith("Testrel"); }));
  engine.TestrelNotify(
      plat::makeNotify("Testrel", "E:", "VELMORA SIM-DVDRW", "DVD-R", "Blank\n4489.00 MB"));
  ASSERT_TRUE(settle([&] { return startedWith("Trimbel"); }));
  engine.HandleBurnerReply(plat::makeNotify("Trimbor", "E:", "Burning", "Start", ""));
  engine.HandleBurnerReply(plat::makeNotify("Trimbor", "E:", "Burning", "Progress", "45"));
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0].writer, 0);
  EXPECT_EQ(progress[0].drive, "E:");
  EXPECT_EQ(progress[0].percent, 45);

  // Another robot shown: its panels do not take this writer's progress.
  manager->selectRobot(kHistoryName);
  engine.HandleBurnerReply(plat::makeNotify("Trimbor", "E:", "Burning", "Progress", "60"));
  EXPECT_EQ(progress.size(), 1u);
  manager->selectRobot(kRobot);

  engine.HandleBurnerReply(plat::makeNotify("Trimbor", "E:", "Burning", "OK", "100"));
  ASSERT_TRUE(settle([&] { return startedWith("--action unload --target E:"); }));
  EXPECT_EQ(cleared, 0);
  engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", "E:", "unload", "OK", ""));
  EXPECT_EQ(cleared, 1);
}

// Two robots whose first writers share the number 0: the shown robot's
// panel never takes the other robot's progress, and a job canceled while
// its disc burned clears its panel once it ends.
TEST_F(UserOperationsTest, ProgressShowsByRobotAndDriveAndACanceledJobClearsIt) {
  addOnlineRobot();
  addRobot(kSecondRobot, "Robot Two", {"G:"});
  startOnline();
  ASSERT_TRUE(settle([&] { return robot(kSecondRobot) && robot(kSecondRobot)->online(); }));
  manager->selectRobot(kRobot);
  std::vector<std::string> drives;
  int cleared = 0;
  QObject::connect(manager.get(), &QueueManager::writerProgress,
                   [&](int, const QString& drive, const QString&, int) {
                     drives.push_back(drive.toStdString());
                   });
  QObject::connect(manager.get(), &QueueManager::progressCleared, [&] { ++cleared; });
  JobEngine& engine = manager->engine();
  const auto burning = [&](const std::string& robotId, const std::string& drive) {
    Job* job = listJob(robotId, "job of " + drive, JobStatus::Waiting);
    engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", robotId, "Reserve", "OK", ""));
    engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", drive, "load", "OK", " "));
    engine.OnDiscReady(drive[0], true);
    EXPECT_TRUE(settle([&] { return startedWith("--target " + drive); }));
    engine.TestrelNotify(
        plat::makeNotify("Testrel", drive, "VELMORA SIM-DVDRW", "DVD-R", "Blank\n4489.00 MB"));
    EXPECT_TRUE(settle([&] {
      return startedWith("Trimbel") && engine.writer(drive[0] - 'A').state() == kWriterWorking;
    }));
    return job;
  };
  Job* shown = burning(kRobot, "E:");
  burning(kSecondRobot, "G:");
  engine.HandleBurnerReply(plat::makeNotify("Trimbor", "G:", "Burning", "Progress", "30"));
  engine.HandleBurnerReply(plat::makeNotify("Trimbor", "E:", "Burning", "Progress", "45"));
  EXPECT_EQ(drives, std::vector<std::string>{"E:"});

  ASSERT_TRUE(engine.CancelJob(*shown));
  engine.HandleBurnerReply(plat::makeNotify("Trimbor", "E:", "Burning", "OK", "100"));
  ASSERT_TRUE(settle([&] { return startedWith("--action unload --target E:"); }));
  EXPECT_EQ(cleared, 0);
  engine.HandleAutoloaderReply(plat::makeNotify("Autoloader", "E:", "unload", "OK", ""));
  EXPECT_EQ(cleared, 1);
}
