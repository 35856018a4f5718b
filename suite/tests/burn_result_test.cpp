// The burn result files beside queued jobs: where they go (and where never),
// what they keep, and how they are found again.
#include "suite/burn_result.h"

#include <gtest/gtest.h>

#include <fstream>

#include "suite/suite_folders.h"

namespace fs = std::filesystem;
using namespace suite;

// The result file takes the job's full file name with a dot before it and the drive letter behind
// it. "E:" and "e:\" must give one name, or a reader that spells the drive differently would miss
// the record. Each refused row changes either the drive or the job path of the good case, and the
// refusal is an empty path.
TEST(BurnResult, LivesOnlyBesideAJobOfARobotsQueueFolder) {
  const fs::path robot = suiteFolders().queue / "20240101000001";
  fs::create_directories(robot);
  const fs::path job = robot / "a b.ovj";
  EXPECT_EQ(burnResultFile(job, "E:"), robot / ".a b.ovj.E.result");
  EXPECT_EQ(burnResultFile(job, "e:\\"), robot / ".a b.ovj.E.result");
  struct Case {
    const char* name;
    fs::path job;
    std::string drive;
  } refused[] = {
      {"an image target", job, "/tmp/out.iso"},
      {"a job elsewhere", suiteFolders().myJobs / "a.ovj", "E:"},
      {"the history", suiteFolders().history / "a.ovj", "E:"},
      {"a relative path", "a.ovj", "E:"},
  };
  for (const Case& c : refused) EXPECT_TRUE(burnResultFile(c.job, c.drive).empty()) << c.name;
}

TEST(BurnResult, KeepsTheLastRecordAndIsFoundByDriveAndByJob) {
  const fs::path robot = suiteFolders().queue / "20240101000001";
  fs::create_directories(robot);
  const fs::path job = robot / "job.ovj";
  // This name begins with the whole of "job.ovj", so its result file also starts with ".job.ovj".
  // A search by bare prefix would count it among the first job's results.
  const fs::path other = robot / "job.ovj2.ovj";
  ASSERT_TRUE(
      writeBurnResult(burnResultFile(job, "E:"), {42, "Trimbor", "Verifying", "OK", "two\nlines"}));
  ASSERT_TRUE(writeBurnResult(burnResultFile(job, "F:"), {43, "Trimbor", "", "Running", ""}));
  ASSERT_TRUE(writeBurnResult(burnResultFile(other, "E:"), {44, "Trimbor", "", "Running", ""}));
  const auto read = readBurnResult(burnResultFile(job, "E:"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->pid, 42);
  EXPECT_EQ(read->action, "Verifying");
  EXPECT_EQ(read->result, "OK");
  // The line break came back as a space: the file holds one key=value per line, and a raw break
  // would split the value.
  EXPECT_EQ(read->info, "two lines");
  // By drive, the E: records of both jobs are found; by job, the E: and F: records of "job.ovj"
  // alone.
  EXPECT_EQ(burnResultFilesOf(robot, "E:").size(), 2u);
  EXPECT_EQ(burnResultFilesOf(robot, "G:").size(), 0u);
  EXPECT_EQ(burnResultFilesOfJob(job).size(), 2u);
  // A damaged file is no result.
  std::ofstream(robot / ".bad.ovj.E.result") << "pid=x\n";
  EXPECT_FALSE(readBurnResult(robot / ".bad.ovj.E.result"));
  EXPECT_FALSE(readBurnResult(robot / ".missing.ovj.E.result"));
}
