// Job files named by date and time: the name, a second writer in the same
// second, a name that never comes free, the merge-field page rule, and the
// title a new job gets.
#include "frontends/common/queued_job.h"
#include "frontends/common/job_settings.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "tests/support/listener.h"
#include "tests/support/test_env.h"

namespace frontends {
namespace {

namespace fs = std::filesystem;

// A second job of the same second waits for the next name, and the main
// thread goes on meanwhile: the wait is a timer, not a sleep.
TEST(QueuedJob, SecondJobOfTheSameSecondWaitsForTheNextNameWithoutHoldingTheMainThread) {
  testenv::qtApp();
  const fs::path folder = testenv::root() / "Queue" / "ROBOT-1";
  QDateTime clock(QDate(2024, 3, 9), QTime(7, 5, 2));
  int calls = 0;
  auto now = [&] {
    if (++calls > 2) clock = clock.addSecs(1);  // time moves on while the writer waits
    return clock;
  };
  std::vector<QueuedJob> written;
  QueuedJobWriter first, second;
  for (QueuedJobWriter* writer : {&first, &second}) {
    writer->now = now;
    QObject::connect(writer, &QueuedJobWriter::finished,
                     [&](const QueuedJob& job) { written.push_back(job); });
  }
  first.start(folder, {{"JOBTYPE", "Burn Data"}});
  ASSERT_EQ(written.size(), 1u);
  second.start(folder, {{"JOBTYPE", "Burn Data"}, {"COPIES", "2"}});
  EXPECT_TRUE(second.busy());
  EXPECT_EQ(written.size(), 1u);  // the name is taken: it waits, start() returned
  bool eventLoopRan = false;
  QTimer::singleShot(0, [&] { eventLoopRan = true; });
  ASSERT_TRUE(testenv::pumpUntil([&] { return written.size() == 2; }, std::chrono::seconds(20)));
  EXPECT_TRUE(eventLoopRan);
  ASSERT_TRUE(written[0].ok) << written[0].error;
  ASSERT_TRUE(written[1].ok) << written[1].error;
  EXPECT_EQ(written[0].path.filename(), "240309_070502.ovj");
  EXPECT_EQ(written[1].path.filename(), "240309_070503.ovj");
  EXPECT_EQ(jobfile::load(written[0].path)->size(), 1u);
  EXPECT_EQ(jobfile::load(written[1].path)->size(), 2u);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 2u);  // no temporary left behind
}

TEST(QueuedJob, ANameThatNeverComesFreeGivesUpWritingNothing) {
  testenv::qtApp();
  const fs::path folder = testenv::root() / "Queue" / "ROBOT-1";
  const QDateTime stopped(QDate(2024, 3, 9), QTime(7, 5, 2));
  QueuedJobWriter first, second;
  first.now = second.now = [&] { return stopped; };
  second.giveUpAfter = std::chrono::milliseconds(50);
  std::optional<QueuedJob> result;
  QObject::connect(&second, &QueuedJobWriter::finished, [&](const QueuedJob& j) { result = j; });
  first.start(folder, {{"JOBTYPE", "Burn Data"}});
  second.start(folder, {{"JOBTYPE", "Burn Data"}});
  ASSERT_TRUE(testenv::pumpUntil([&] { return result.has_value(); }, std::chrono::seconds(20)));
  EXPECT_FALSE(result->ok);
  EXPECT_NE(result->error.find("no free job file name"), std::string::npos);
}

TEST(QueuedJob, MergeFieldPageRule) {
  EXPECT_EQ(mergeFieldText("Disc |p", true), "Disc 1");
  EXPECT_EQ(mergeFieldText("Disc |p", true, 1, 3), "Disc 1/3");
  EXPECT_EQ(mergeFieldText("Disc |p", false), "Disc ");
  EXPECT_TRUE(clientId().contains(u'|'));
}

}  // namespace
}  // namespace frontends

TEST(NewJobTitle, IsThePrefixThenTheDateAndTimeNow) {
  const QString title = frontends::newJobTitle(QStringLiteral("Copy"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Copy_\\d{8}_\\d{6}$")).match(title).hasMatch())
      << title.toStdString();
}
