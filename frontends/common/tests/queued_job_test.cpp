// Job files named by date and time: the name, a second writer in the same
// second, and the merge-field page rule.
#include "frontends/common/queued_job.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_env.h"

namespace frontends {
namespace {

namespace fs = std::filesystem;

TEST(QueuedJob, SecondJobOfTheSameSecondWaitsForTheNextName) {
  const fs::path folder = testenv::root() / "Queue" / "ROBOT-1";
  fs::remove_all(folder);
  QDateTime clock(QDate(2024, 3, 9), QTime(7, 5, 2));
  int calls = 0;
  auto now = [&] {
    if (++calls > 2) clock = clock.addSecs(1);  // time moves on while the writer waits
    return clock;
  };
  const auto first = writeQueuedJob(folder, {{"JOBTYPE", "Burn Data"}}, now);
  const auto second = writeQueuedJob(folder, {{"JOBTYPE", "Burn Data"}, {"COPIES", "2"}}, now);
  ASSERT_TRUE(first.ok) << first.error;
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_EQ(first.path.filename(), "240309_070502.ovj");
  EXPECT_EQ(second.path.filename(), "240309_070503.ovj");
  EXPECT_EQ(jobfile::load(first.path)->size(), 1u);
  EXPECT_EQ(jobfile::load(second.path)->size(), 2u);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 2u);  // no temporary left behind
}

TEST(QueuedJob, MergeFieldPageRule) {
  EXPECT_EQ(mergeFieldText("Disc |p", true), "Disc 1");
  EXPECT_EQ(mergeFieldText("Disc |p", true, 1, 3), "Disc 1/3");
  EXPECT_EQ(mergeFieldText("Disc |p", false), "Disc ");
  EXPECT_TRUE(clientId().contains(u'|'));
}

}  // namespace
}  // namespace frontends
