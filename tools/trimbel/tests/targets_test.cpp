// The data burner's targets run in the test's process on the simulated world,
// with a caller whose mailbox is a function: what a target decides when a
// source file changes under it, which targets name a drive, and what a run
// killed while it writes an image leaves to the next.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <set>

#include "platform/mailbox/notify_message.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"
#include "tools/trimbel/disc_target.h"
#include "tools/trimbel/image_target.h"

namespace fs = std::filesystem;

namespace {

// One run of the data burner's targets with the job's DATA lines; `onStart`
// runs when the target sends "Start" (the image is laid out, no file content
// read yet).
struct TargetRun {
  tools::ToolCommandLine line;
  trimbel::DataJob job;
  suite::DayLog log;
  std::vector<std::string> sent;  // "Result:Info"
  std::function<void()> onStart;
  std::function<void()> onProgress;  // each "Progress" sent (the image file being written)
  std::unique_ptr<tools::Reporter> reporter;
  std::unique_ptr<burn::Library> library;

  TargetRun(const std::string& target, const std::string& fileSystem,
            const std::vector<jobfile::Line>& data) {
    line.caller = "Box1";
    line.target = target;
    std::vector<jobfile::Line> lines = {{"FILESYSTEM", fileSystem}};
    lines.insert(lines.end(), data.begin(), data.end());
    EXPECT_TRUE(trimbel::loadContent(lines, job).ok);
    reporter = std::make_unique<tools::Reporter>(
        line.caller, "Trimbor", target, "burn",
        [this](const std::string&, std::uint32_t, const std::string& bytes) {
          const auto record = plat::unpackNotifyBounded(bytes);
          sent.push_back(plat::resultText(record) + ":" + plat::infoText(record));
          if (plat::resultText(record) == "Start" && onStart) std::exchange(onStart, {})();
          if (plat::resultText(record) == "Progress" && onProgress) onProgress();
          return true;
        },
        [](const std::string&) { return true; });
    burn::Result started;
    library = burn::Library::start({}, &started);
    EXPECT_TRUE(library) << started.message();
  }

  trimbel::Outcome run(bool disc) {
    trimbel::BurnerRun burnerRun{line, job, log, *reporter, *library};
    return disc ? trimbel::burnDiscTarget(burnerRun) : trimbel::writeImageTarget(burnerRun);
  }
};

}  // namespace

TEST(TrimbelTargets, ASourceThatChangesSizeDuringTheBuildIsTheSourcesFaultByName) {
  const fs::path folder = testenv::root() / "changing";
  const fs::path victim = folder / "victim.bin";
  const fs::path image = folder / "out.iso";
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"shrinks", [&] { fs::resize_file(victim, 1000); }},
      {"grows", [&] { std::ofstream(victim, std::ios::app) << std::string(5000, 'g'); }},
  };
  const struct {
    const char* what;
    bool disc;
    const char* fileSystem;
  } targets[] = {{"image, Joliet", false, "ISO9660 JOLIET"},
                 {"image, UDF", false, "UDF"},
                 {"disc, UDF", true, "UDF"}};
  for (const auto& target : targets) {
    for (const auto& change : changes) {
      SCOPED_TRACE(std::string(target.what) + ", the source " + change.what);
      fs::remove_all(folder);
      fs::create_directories(folder);
      std::ofstream(victim, std::ios::binary) << std::string(300000, 'v');
      std::ofstream(folder / "steady.txt") << "steady\n";
      auto world = testenv::freshWorld();
      testenv::putInWriter(world, sim::Medium::blankDisc(5), 'E');
      TargetRun run(target.disc ? "E:" : image.string(), target.fileSystem,
                    {{"DATA", "steady.txt<" + (folder / "steady.txt").string()},
                     {"DATA", "v/victim.bin<" + victim.string()}});
      run.onStart = change.change;
      const trimbel::Outcome outcome = run.run(target.disc);
      EXPECT_FALSE(outcome.ok);
      EXPECT_EQ(outcome.info, "Source\n" + victim.string());
      EXPECT_EQ(run.sent.front(), "Start:");
      EXPECT_FALSE(fs::exists(image));
    }
  }
}

TEST(TrimbelTargets, ADriveTargetIsALetterAndAColonAndAtMostABackslash) {
  const struct {
    const char* target;
    bool drive;
  } cases[] = {{"E:", true},
               {"e:\\", true},
               {"E:\\disc.iso", false},
               {"E:/", false},
               {"C:\\out\\a.iso", false},
               {"EE:", false},
               {"1:", false},
               {"/srv/out.iso", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(trimbel::isDriveTarget(c.target), c.drive) << c.target;
}

// A data burner killed while it writes an image leaves the image's temporary
// beside the target; the next data burner's start removes it, and nothing
// else of the folder.
TEST(TrimbelTargets, TheNextStartRemovesTheImageTemporaryAKilledRunLeft) {
  const fs::path folder = testenv::root() / "killed";
  fs::create_directories(folder);
  std::ofstream(folder / "data.bin", std::ios::binary) << std::string(1 << 20, 'd');
  std::ofstream(folder / "user.txt") << "the user's own";
  const fs::path image = folder / "out.iso";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TargetRun run(image.string(), "ISO9660 JOLIET",
                  {{"DATA", "data.bin<" + (folder / "data.bin").string()}});
    run.onProgress = [] { ::raise(SIGKILL); };
    run.run(false);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_TRUE(testenv::waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; },
                               std::chrono::seconds(60)));
  ASSERT_TRUE(WIFSIGNALED(status)) << "killed mid-write";
  const auto names = [&] {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
      found.insert(entry.path().filename().string());
    return found;
  };
  const std::set<std::string> left = names();
  ASSERT_EQ(left.size(), 3u);
  EXPECT_TRUE(left.begin()->starts_with(".out.iso-" + std::to_string(child) + "-"));

  EXPECT_EQ(testenv::run(testenv::binDir() / "Trimbel", {}, std::chrono::seconds(60)).exitCode, 0);
  EXPECT_EQ(names(), (std::set<std::string>{"data.bin", "user.txt"}));
}
