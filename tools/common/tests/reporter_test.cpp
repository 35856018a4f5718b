// The tool record: fields kept between sends, one final record, progress.
#include "tools/common/reporter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/core/files.h"
#include "platform/mailbox/notify_message.h"
#include "suite/burn_result.h"
#include "suite/suite_folders.h"
#include "tests/support/test_env.h"

namespace {
struct Sent {
  std::uint32_t kind;
  std::string bytes;
};
struct Wire {
  std::mutex mutex;
  std::vector<Sent> sent;
  tools::Reporter::Sender sender() {
    return [this](const std::string& caption, std::uint32_t kind, const std::string& bytes) {
      EXPECT_EQ(caption, "Box1");
      std::lock_guard lock(mutex);
      sent.push_back({kind, bytes});
      return true;
    };
  }
  std::vector<std::string> results() {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (const auto& s : sent) {
      if (s.kind == plat::COPYDATA_NOTIFY) {
        const auto m = plat::unpackNotify(s.bytes);
        out.push_back(plat::resultText(*m) + ":" + plat::infoText(*m));
      }
    }
    return out;
  }
};
auto found = [](const std::string&) { return true; };
}  // namespace

TEST(Reporter, KeepsFieldsAndSendsExactlyOneFinalRecord) {
  Wire wire;
  {
    tools::Reporter r("Box1", "Trimbor", "E:", "burn", wire.sender(), found);
    ASSERT_TRUE(r.callerKnown());
    r.send("Start", "");
    r.setAction("Burning");
    r.finish("OK", "100");
    r.finish("Error", "Disc");  // ignored
    r.send("Progress", "5");    // ignored
    const auto m = r.record();
    EXPECT_EQ(plat::senderText(m), "Trimbor");
    EXPECT_EQ(plat::deviceText(m), "E:");
    EXPECT_EQ(plat::actionText(m), "Burning");
  }
  EXPECT_EQ(wire.results(), (std::vector<std::string>{"Start:", "OK:100"}));
}

TEST(Reporter, AnUnfinishedRunEndsWithErrorSystem) {
  Wire wire;
  { tools::Reporter("Box1", "Testrel", "E:", "", wire.sender(), found).send("Start", ""); }
  EXPECT_EQ(wire.results(), (std::vector<std::string>{"Start:", "Error:System"}));
  Wire silent;
  { tools::Reporter r("Box1", "Testrel", "E:", "", silent.sender(), found); }
  EXPECT_TRUE(silent.results().empty());  // nothing sent, nothing to end
}

TEST(Reporter, NoCallerMeansNothingIsSent) {
  Wire wire;
  for (const char* caller : {"", "Box1"}) {
    tools::Reporter r(caller, "Testrel", "E:", "", wire.sender(),
                      [](const std::string&) { return false; });
    EXPECT_FALSE(r.callerKnown());
    r.send("Start", "");
    r.sendText("x");
    r.finish("OK", "");
  }
  EXPECT_TRUE(wire.sent.empty());
}

TEST(Reporter, ProgressGoesOutWhenThePercentageRoseAndAgainInTheNextPass) {
  Wire wire;
  tools::Reporter r("Box1", "Trimbor", "E:", "burn", wire.sender(), found);
  r.startProgress(std::chrono::milliseconds(1));
  r.setPercent(10);
  ASSERT_TRUE(
      testenv::waitFor([&] { return wire.results().size() == 1; }, std::chrono::seconds(20)));
  r.setPercent(5);
  r.setPercent(40);
  ASSERT_TRUE(
      testenv::waitFor([&] { return wire.results().size() == 2; }, std::chrono::seconds(20)));
  // The next pass (the real write after a test write) starts again from 0.
  r.resetProgress();
  r.setPercent(20);
  ASSERT_TRUE(
      testenv::waitFor([&] { return wire.results().size() == 3; }, std::chrono::seconds(20)));
  r.sendText("Failed");
  r.finish("OK", "100");
  const auto results = wire.results();
  EXPECT_EQ(results,
            (std::vector<std::string>{"Progress:10", "Progress:40", "Progress:20", "OK:100"}));
  std::lock_guard lock(wire.mutex);
  EXPECT_EQ(wire.sent[3].kind, plat::COPYDATA_ERROR_TEXT);
  EXPECT_EQ(wire.sent[3].bytes, std::string("Failed\0", 7));
}

// A burn of a queued job keeps its records beside the job, whether the
// caller hears them or not: the queue manager learns the outcome later. A
// killed burner's temporary of that file is gone by then.
TEST(Reporter, KeepsTheRecordsOfAQueuedJobBesideIt) {
  const auto robot = suite::suiteFolders().queue / "20240101000001";
  std::filesystem::create_directories(robot);
  const auto job = robot / "job.ovj";
  const auto file = suite::burnResultFile(job, "E:");
  // A burner killed while it wrote the file left its temporary: the next
  // burner of the job on that drive removes it.
  const auto left = robot / ("." + file.filename().string() + ".a1b2c3d4e5.tmp");
  ASSERT_TRUE(plat::atomicReplace(left, "pid=1"));
  Wire wire;
  tools::Reporter r("Gone:", "Trimbor", "E:", "burn", wire.sender(),
                    [](const std::string&) { return false; });
  r.keepRecordsBesideJob(job.string(), "E:");
  EXPECT_FALSE(std::filesystem::exists(left));
  ASSERT_TRUE(suite::readBurnResult(file));
  EXPECT_EQ(suite::readBurnResult(file)->result, "Running");
  EXPECT_EQ(suite::readBurnResult(file)->pid, static_cast<long>(::getpid()));
  r.setAction("Burning");
  r.send("Start", "");
  r.send("Progress", "50");
  EXPECT_EQ(suite::readBurnResult(file)->result, "Start");
  r.finish("OK", "");
  EXPECT_EQ(suite::readBurnResult(file)->result, "OK");
  EXPECT_EQ(suite::readBurnResult(file)->action, "Burning");
  // A job outside the queue folders, or an image target, leaves no file.
  tools::Reporter image("", "Trimbor", "/tmp/x.iso", "burn");
  image.keepRecordsBesideJob(job.string(), "/tmp/x.iso");
  image.finish("OK", "");
  EXPECT_EQ(suite::burnResultFilesOfJob(job).size(), 1u);
}
