// The data burner's targets run in the test's process on the simulated world,
// with a caller whose mailbox is a function: what a target decides when a
// source file changes under it, and which targets name a drive.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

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
