// The queues: building at start, reading job files, loading state files
// again, listing order and the move to the history.
#include "queue/model/queue_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "queue/model/job_state_file.h"
#include "suite/jobfile.h"
#include "suite/registry_keys.h"
#include "tests/support/large_job_file.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace kestrin;

namespace {

const std::string kRobot = "20240101000001";

void addRobotKey(const std::string& id, const std::string& name, const std::string& model) {
  auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                       std::string(suite::kRobotTreeKey) + "\\" + id);
  ASSERT_TRUE(key);
  key->setString("", name);
  key->setString("Model", model);
}

fs::path writeJob(const std::string& robot, const std::string& name, const std::string& copies,
                  const std::string& type = "Burn Data") {
  const fs::path folder = QueueFolder::ensure(robot);
  const fs::path path = folder / name;
  EXPECT_TRUE(jobfile::save(path, {{"JOBTYPE", type},
                                   {"JOBTITLE", name},
                                   {"COPIES", copies},
                                   {"DISC", "CD"},
                                   {"DATA", "/a<" + path.string()}}));
  return path;
}

struct QueueFixture : ::testing::Test {
  QueueData data;
  bool online = true;
  void SetUp() override {
    addRobotKey(kRobot, "Robot One", "Ambrel 2");
    data.isRobotOnline = [this](const std::string& id) { return online && id == kRobot; };
  }
};

}  // namespace

TEST(QueueBuild, FirstStartHasHistoryAndEmptyFoldersGo) {
  {
    QueueData data;
    data.build();
    ASSERT_EQ(data.robots().size(), 1u);
    EXPECT_TRUE(data.history());
    EXPECT_EQ(data.history()->picture, 0);
  }
  const fs::path empty = QueueFolder::ensure("20240101000009");
  const fs::path busy = QueueFolder::ensure("20240101000008");
  std::ofstream(busy / "a.ovj") << "x";
  QueueData data;
  data.build();
  EXPECT_FALSE(fs::exists(empty));
  EXPECT_TRUE(fs::exists(busy / "a.ovj"));
  // The folder of a robot of the robot tree is never taken away, even empty:
  // a front end may have just made it for its first job.
  const fs::path known = QueueFolder::ensure("20240101000007");
  QueueFolder::removeEmptyRobotFolders({"20240101000007"});
  EXPECT_TRUE(fs::exists(known));
}

// A killed run's temporaries of atomic writes go at the next build: those
// of state files and of the unload journal always, those of burn results
// once old enough (a burner may be writing one); other files stay.
TEST(QueueBuild, TheTemporariesAKilledRunLeftInItsFoldersGoAtTheNextStart) {
  const fs::path robot = QueueFolder::ensure(kRobot);
  const fs::path history = QueueFolder::ensure(kHistoryName);
  const auto make = [](const fs::path& file, bool old = false) {
    std::ofstream(file) << "x";
    if (old) fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    return file;
  };
  const std::vector<fs::path> gone = {make(robot / ".Job.jif.abcdefghij.tmp"),
                                      make(history / ".Old.jif.0123456789.tmp"),
                                      make(robot / "..unloads.E.abcdefghij.tmp"),
                                      make(robot / "..Job.ovj.E.result.abcdefghij.tmp", true)};
  const std::vector<fs::path> kept = {
      make(robot / "..Job.ovj.F.result.abcdefghij.tmp"),  // a burner may be writing it
      make(robot / ".notes.txt.abcdefghij.tmp"),          // no file of the queue manager
      make(robot / ".Job.jif.short.tmp"),                 // not an atomic write's name
      make(robot / "Job.jif"), make(QueueFolder::root() / ".Job.jif.abcdefghij.tmp")};
  QueueData data;
  data.build();
  for (const auto& file : gone) EXPECT_FALSE(fs::exists(file)) << file;
  for (const auto& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
}

// A job file without its state file in a robot's folder was handed over but
// never read (the program ended first), or is about to be: the start reads
// it as a new job, once. Files that are no whole job file stay where they
// are, and a job file whose job reached the history goes.
TEST_F(QueueFixture, JobFilesWithoutStateAreTakenUpAtTheStartOnce) {
  const fs::path folder = QueueFolder::ensure(kRobot);
  const fs::path unread = writeJob(kRobot, "unread.ovj", "2");
  const fs::path listed = writeJob(kRobot, "listed.ovj", "1");
  JobRecord record;
  plat::copyToField(record.szJobType, "Burn Data");
  plat::copyToField(record.szJobFile, listed.string());
  record.nCopies = 1;
  ASSERT_TRUE(JobStateFile::write(JobStateFile::pathForJob(listed), record));
  // The job of this one ended; the removal of its file did not happen.
  const fs::path ended = writeJob(kRobot, "ended.ovj", "1");
  plat::copyToField(record.szJobFile, ended.string());
  record.setStatus(JobStatus::Finished);
  ASSERT_TRUE(JobStateFile::write(QueueFolder::ensure(kHistoryName) / "ended.jif", record));
  // Another robot's job of the same name in the history is no reason to skip.
  const fs::path namesake = writeJob(kRobot, "namesake.ovj", "1");
  plat::copyToField(record.szJobFile,
                    (QueueFolder::root() / "20240101000002" / "namesake.ovj").string());
  ASSERT_TRUE(JobStateFile::write(QueueFolder::ensure(kHistoryName) / "namesake.jif", record));
  for (const char* other : {".job-Ab12Cd", "unread.jvd", "unread.txt", "notes.ovj.bak"})
    std::ofstream(folder / other) << "x";
  fs::create_directory(folder / "folder.ovj");

  int waiting = 0;
  QObject::connect(&data, &QueueData::jobFilesWaiting, [&] { ++waiting; });
  data.build();
  EXPECT_EQ(waiting, 1);
  EXPECT_EQ(std::vector<std::string>(data.pendingJobPaths.begin(), data.pendingJobPaths.end()),
            (std::vector<std::string>{namesake.string(), unread.string()}));
  EXPECT_FALSE(fs::exists(ended));
  EXPECT_TRUE(fs::exists(folder / ".job-Ab12Cd"));

  // Read as a "--SOURCE" is; its own hand-over, coming after, takes nothing twice.
  while (!data.pendingJobPaths.empty()) {
    EXPECT_EQ(data.readJobFile(data.pendingJobPaths.front()), ReadResult::Taken);
    data.pendingJobPaths.pop_front();
  }
  EXPECT_EQ(data.readJobFile(unread), ReadResult::Taken);
  const RobotQueue* robot = data.robot(kRobot);
  ASSERT_EQ(robot->JobList.size(), 3u);
  EXPECT_TRUE(fs::exists(JobStateFile::pathForJob(unread)));
  // A job file read in this run and handed over again is refused as before.
  EXPECT_EQ(data.readJobFile(listed), ReadResult::Refused);
}

TEST(QueueBuild, PicturesByModel) {
  EXPECT_EQ(offlinePicture("x", "Veskor VK3"), 4);
  EXPECT_EQ(offlinePicture("x", "Veskor VK3 Pro"), 2);
  EXPECT_EQ(offlinePicture("x", "New Ambrel 5"), 4);
  EXPECT_EQ(offlinePicture("x", "TG71C"), 10);
  EXPECT_EQ(offlinePicture("History", "History"), 0);
}

TEST_F(QueueFixture, JobsAreReadByRobotIdWithConsecutiveIds) {
  data.build();
  Job* a = nullptr;
  Job* b = nullptr;
  ASSERT_EQ(data.readJobFile(writeJob(kRobot, "a.ovj", "3"), &a), ReadResult::Taken);
  ASSERT_EQ(data.readJobFile(writeJob(kRobot, "b.ovj", "2"), &b), ReadResult::Taken);
  EXPECT_EQ(b->rec.nJobId, a->rec.nJobId + 1);
  EXPECT_EQ(a->robotId, kRobot);
  EXPECT_STREQ(a->rec.szCallName, "Robot One");
  EXPECT_EQ(a->rec.status(), JobStatus::Waiting);
  const auto onDisk = JobStateFile::read(QueueFolder::forRobot(kRobot) / "a.jif");
  ASSERT_TRUE(onDisk);
  EXPECT_EQ(onDisk->nCopies, 3);
  EXPECT_EQ(onDisk->status(), JobStatus::Waiting);
}

TEST_F(QueueFixture, BadJobFilesAreRefusedAndDisturbNothing) {
  data.build();
  addRobotKey("20240101000002", "Two", "x");
  QueueFolder::ensure("20240101000003");  // a folder without a robot key
  data.addAutoloaderQueue("20240101000003", "Three", "x");
  ASSERT_EQ(data.readJobFile(writeJob(kRobot, "good.ovj", "2")), ReadResult::Taken);

  const fs::path outside = testenv::root() / "x.ovj";
  jobfile::save(outside, {{"JOBTYPE", "Burn Data"}, {"COPIES", "1"}});
  const fs::path history = writeJob("History", "h.ovj", "1");
  const fs::path link = QueueFolder::root() / "20240101000004";
  fs::create_directory_symlink(testenv::root(), link);

  EXPECT_EQ(data.readJobFile(outside), ReadResult::OutsideQueues);
  EXPECT_EQ(data.readJobFile(history), ReadResult::OutsideQueues);
  EXPECT_EQ(data.readJobFile(link / "x.ovj"), ReadResult::OutsideQueues);
  EXPECT_EQ(data.readJobFile(QueueFolder::root() / kRobot / ".." / ".." / "x.ovj"),
            ReadResult::OutsideQueues);
  EXPECT_EQ(data.readJobFile(writeJob("20240101000007", "n.ovj", "1")), ReadResult::NoQueue);
  EXPECT_EQ(data.readJobFile(writeJob("20240101000003", "u.ovj", "1")), ReadResult::UnknownRobot);
  EXPECT_EQ(data.readJobFile(QueueFolder::forRobot(kRobot) / "missing.ovj"),
            ReadResult::CannotOpen);
  EXPECT_EQ(data.readJobFile(writeJob(kRobot, "zero.ovj", "0")), ReadResult::Refused);
  EXPECT_EQ(data.readJobFile(writeJob(kRobot, "huge.ovj", "1000000")), ReadResult::Refused);
  EXPECT_EQ(data.readJobFile(writeJob(kRobot, "word.ovj", "five")), ReadResult::Refused);
  EXPECT_FALSE(fs::exists(QueueFolder::forRobot(kRobot) / "zero.jif"));

  // What is no job file is said to be none, not blamed on its copies or on
  // opening: random bytes, and a file of one line longer than any job's.
  std::vector<std::string> lines;
  QObject::connect(&data, &QueueData::userLogLine,
                   [&](const QString& line) { lines.push_back(line.toStdString()); });
  const auto refusal = [&](const fs::path& file, const std::string& bytes) {
    EXPECT_TRUE(plat::atomicReplace(file, bytes));
    lines.clear();
    EXPECT_EQ(data.readJobFile(file), ReadResult::Refused) << file;
    EXPECT_FALSE(fs::exists(JobStateFile::pathForJob(file)));
    return lines.empty() ? std::string() : lines.back();
  };
  std::string noise(4096, '\0');
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random());
  EXPECT_NE(refusal(QueueFolder::forRobot(kRobot) / "noise.ovj", noise)
                .find("refused: it is no job file (no line holds a job file's key)"),
            std::string::npos);
  EXPECT_NE(refusal(QueueFolder::forRobot(kRobot) / "one line.ovj",
                    std::string(jobfile::kMaxJobFileBytes + 1, 'x'))
                .find("refused: it is no job file (a line is longer than"),
            std::string::npos);
  fs::remove(QueueFolder::forRobot(kRobot) / "one line.ovj");

  // Reading a queued job again would start its copies from zero.
  const auto before = JobStateFile::read(QueueFolder::forRobot(kRobot) / "good.jif");
  EXPECT_EQ(data.readJobFile(QueueFolder::forRobot(kRobot) / "good.ovj"), ReadResult::Refused);
  ASSERT_EQ(data.robot(kRobot)->JobList.size(), 1u);
  EXPECT_EQ(JobStateFile::encode(*before),
            JobStateFile::encode(*JobStateFile::read(QueueFolder::forRobot(kRobot) / "good.jif")));
}

// A data job of a million files (beyond the codec's line cap) is taken: the
// record is made of the keys before its first DATA line, as for any job.
TEST_F(QueueFixture, AJobFileOverTheLineCapIsTakenFromTheKeysBeforeItsData) {
  data.build();
  const fs::path path = QueueFolder::ensure(kRobot) / "million.ovj";
  testenv::writeLargeJobFile(
      path, {"JOBTYPE=Burn Data", "JOBTITLE=Million", "COPIES=4", "DISC=DVD"},
      jobfile::kMaxJobFileBytes, {"COPIES=0"});
  Job* job = nullptr;
  ASSERT_EQ(data.readJobFile(path, &job), ReadResult::Taken);
  EXPECT_STREQ(job->rec.szJobTitle, "Million");
  EXPECT_EQ(job->rec.nCopies, 4);
  EXPECT_STREQ(job->rec.szDiscType, "DVD");
  EXPECT_TRUE(fs::exists(QueueFolder::forRobot(kRobot) / "million.jif"));
}

TEST_F(QueueFixture, OfflineRobotJobsWaitAsPendingAndWaitingGoesBeforePending) {
  data.build();
  online = false;
  ASSERT_EQ(data.readJobFile(writeJob(kRobot, "p.ovj", "1")), ReadResult::Taken);
  online = true;
  ASSERT_EQ(data.readJobFile(writeJob(kRobot, "w1.ovj", "1")), ReadResult::Taken);
  ASSERT_EQ(data.readJobFile(writeJob(kRobot, "w2.ovj", "1")), ReadResult::Taken);
  const auto& list = data.robot(kRobot)->JobList;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_STREQ(list[0]->rec.szJobTitle, "w1.ovj");
  EXPECT_STREQ(list[1]->rec.szJobTitle, "w2.ovj");
  EXPECT_STREQ(list[2]->rec.szJobTitle, "p.ovj");
  EXPECT_EQ(list[2]->rec.status(), JobStatus::Pending);
}

TEST_F(QueueFixture, StateFilesLoadAgainAtStart) {
  {
    data.build();
    Job* job = nullptr;
    ASSERT_EQ(data.readJobFile(writeJob(kRobot, "run.ovj", "5"), &job), ReadResult::Taken);
    job->rec.nDoneDiscs = 2;
    data.setStatus(*job, JobStatus::Processing);
    ASSERT_TRUE(data.saveJobState(*job));
    Job* typeless = nullptr;
    ASSERT_EQ(data.readJobFile(writeJob(kRobot, "t.ovj", "1", ""), &typeless), ReadResult::Taken);
  }
  // A damaged file beside them is skipped, not half-read.
  std::ofstream(QueueFolder::forRobot(kRobot) / "bad.jif") << "short";

  QueueData again;
  again.build();
  RobotQueue* robot = again.robot(kRobot);
  ASSERT_TRUE(robot);
  ASSERT_EQ(robot->JobList.size(), 1u);
  const Job& job = *robot->JobList[0];
  EXPECT_EQ(job.rec.status(), JobStatus::Pending);
  EXPECT_EQ(job.rec.nDoneDiscs, 2);
  EXPECT_TRUE(job.rec.bCD);
  EXPECT_EQ(job.rec.nJobId, 1);
  EXPECT_EQ(fs::path(job.rec.szJobFile).filename(), "run.ovj");
  EXPECT_EQ(JobStateFile::read(job.stateFile)->status(), JobStatus::Pending);
  EXPECT_FALSE(fs::exists(QueueFolder::forRobot(kRobot) / "t.jif"));
  EXPECT_TRUE(fs::exists(QueueFolder::forRobot(kRobot) / "bad.jif"));
}

// A waiting job found at a start is held Pending until its robot shows
// online; its file keeps saying Waiting (every start reads that as Pending),
// so a start with a long queue writes nothing for the hold, and the file is
// written again as soon as anything of the job changes.
TEST_F(QueueFixture, AWaitingJobHeldAtTheStartKeepsItsFileUntilItChanges) {
  data.build();
  const fs::path jobFile = writeJob(kRobot, "wait.ovj", "1");
  ASSERT_EQ(data.readJobFile(jobFile), ReadResult::Taken);
  const fs::path state = JobStateFile::pathForJob(jobFile);
  ASSERT_EQ(JobStateFile::read(state)->status(), JobStatus::Waiting);
  const auto before = fs::last_write_time(state);
  QueueData again;
  again.build();
  Job& job = *again.robot(kRobot)->JobList.at(0);
  EXPECT_EQ(job.rec.status(), JobStatus::Pending);
  EXPECT_TRUE(job.resumeWhenOnline);
  EXPECT_TRUE(job.fileSaysWaiting);
  EXPECT_EQ(fs::last_write_time(state), before);
  again.setStatus(job, JobStatus::Pending);
  ASSERT_TRUE(again.saveJobState(job));
  EXPECT_FALSE(job.fileSaysWaiting);
  EXPECT_EQ(JobStateFile::read(state)->status(), JobStatus::Pending);
}

TEST_F(QueueFixture, MoveToHistoryNeverOverwrites) {
  data.build();
  const fs::path hist = QueueFolder::ensure("History");
  std::ofstream(hist / "a.jif") << "earlier job";
  Job* job = nullptr;
  ASSERT_EQ(data.readJobFile(writeJob(kRobot, "a.ovj", "1"), &job), ReadResult::Taken);
  job->rec.nDoneDiscs = 1;
  data.setStatus(*job, JobStatus::Finished);
  const void* old = job;
  Job* moved = data.moveJobToHistory(*job);
  ASSERT_TRUE(moved);
  EXPECT_EQ(data.findJob(old) == moved, old == moved);
  EXPECT_TRUE(data.robot(kRobot)->JobList.empty());
  EXPECT_EQ(data.history()->JobList.front().get(), moved);
  EXPECT_NE(moved->stateFile, hist / "a.jif");
  EXPECT_EQ(plat::readFile(hist / "a.jif").value_or(""), "earlier job");
  EXPECT_EQ(JobStateFile::read(moved->stateFile)->nDoneDiscs, 1);
  EXPECT_FALSE(fs::exists(QueueFolder::forRobot(kRobot) / "a.jif"));
}

TEST_F(QueueFixture, ChangeTargetCopiesAndRemoval) {
  data.build();
  EXPECT_FALSE(data.changeTargetCopies(kRobot, 4));
  Job* job = nullptr;
  ASSERT_EQ(data.readJobFile(writeJob(kRobot, "a.ovj", "1"), &job), ReadResult::Taken);
  EXPECT_TRUE(data.changeTargetCopies(kRobot, 4));
  EXPECT_EQ(job->rec.nCopies, 4);
  EXPECT_EQ(JobStateFile::read(job->stateFile)->nCopies, 4);  // kept across a restart
  // Fewer copies than are done: the job keeps its own.
  job->rec.nDoneDiscs = 3;
  std::vector<std::string> kept;
  EXPECT_TRUE(data.changeTargetCopies(kRobot, 2, &kept));
  EXPECT_EQ(job->rec.nCopies, 4);
  EXPECT_EQ(kept.size(), 1u);
  int removing = 0;
  QObject::connect(&data, &QueueData::jobRemoving, [&](Job* j) {
    EXPECT_EQ(j, job);
    ++removing;
  });
  const std::uint64_t serial = job->serial;
  data.removeJob(*job);
  EXPECT_EQ(removing, 1);
  EXPECT_EQ(data.findJobBySerial(serial), nullptr);
}

// A long history is read a page at a time, newest first: the start reads
// the newest page, each further page lists the next older entries below,
// and a job that ends later still goes on top.
TEST_F(QueueFixture, HistoryIsReadOnDemandNewestFirst) {
  const fs::path hist = QueueFolder::ensure("History");
  const std::size_t total = QueueData::kHistoryPage * 2 + 50;
  const auto now = fs::file_time_type::clock::now();
  for (std::size_t i = 0; i < total; ++i) {
    JobRecord rec;
    plat::copyToField(rec.szJobTitle, "old " + std::to_string(i));
    plat::copyToField(rec.szJobType, "Burn Data");
    rec.setStatus(JobStatus::Finished);
    // Names in the opposite order to their age: the age decides.
    const fs::path file = hist / plat::format("%04zu.jif", total - i);
    ASSERT_TRUE(JobStateFile::write(file, rec));
    fs::last_write_time(file, now - std::chrono::hours(1) + std::chrono::seconds(i));
  }
  data.build();
  const auto& list = data.history()->JobList;
  const auto titleAt = [&](std::size_t row) { return std::string(list[row]->rec.szJobTitle); };
  ASSERT_EQ(list.size(), QueueData::kHistoryPage);
  EXPECT_EQ(data.historyUnread(), total - QueueData::kHistoryPage);
  EXPECT_EQ(titleAt(0), "old " + std::to_string(total - 1));
  EXPECT_EQ(titleAt(QueueData::kHistoryPage - 1),
            "old " + std::to_string(total - QueueData::kHistoryPage));

  EXPECT_EQ(data.readMoreHistory(), QueueData::kHistoryPage);
  EXPECT_EQ(data.readMoreHistory(), 50u);
  EXPECT_EQ(data.readMoreHistory(), 0u);
  ASSERT_EQ(list.size(), total);
  for (std::size_t row = 0; row < total; ++row)
    ASSERT_EQ(titleAt(row), "old " + std::to_string(total - 1 - row)) << row;

  Job* job = nullptr;
  ASSERT_EQ(data.readJobFile(writeJob(kRobot, "new.ovj", "1"), &job), ReadResult::Taken);
  data.setStatus(*job, JobStatus::Finished);
  ASSERT_TRUE(data.moveJobToHistory(*job));
  EXPECT_EQ(titleAt(0), "new.ovj");
}
