// Trimbel run as a process on the simulated world, answering a test mailbox;
// what it writes is read back with outside readers (7z, xorriso).
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/text.h"
#include "suite/jobfile.h"
#include "tools/common/tests/tool_harness.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSevenZip = "/usr/bin/7z";
const fs::path kXorriso = "/usr/bin/xorriso";

struct Sources {
  fs::path folder = testenv::root() / "src";
  fs::path a = folder / "a.txt";
  fs::path b = folder / "deep" / "Grüße b.bin";
  Sources() {
    fs::create_directories(b.parent_path());
    std::ofstream(a, std::ios::binary) << "hello disc\n";
    std::ofstream out(b, std::ios::binary);
    for (int i = 0; i < 300000; ++i) out.put(static_cast<char>((i * 31) ^ (i >> 8)));
  }
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path writeJob(const Sources& s, const std::string& fileSystem, std::vector<std::string> options,
                  const std::string& name = "job.ovj", const std::string& disc = "DVD") {
  std::vector<jobfile::Line> lines = {
      {"JOBTYPE", "Burn Data"}, {"DISC", disc}, {"FILESYSTEM", fileSystem}, {"LABEL", "Backup"}};
  for (auto& o : options) lines.push_back({"OPTION", o});
  lines.push_back({"DATA", "a.txt<" + s.a.string()});
  lines.push_back({"DATA", "deep/Grüße b.bin<" + s.b.string()});
  lines.push_back({"DATA", "empty"});
  const auto path = testenv::root() / name;
  EXPECT_TRUE(jobfile::save(path, lines));
  return path;
}

std::vector<std::string> results(const std::vector<toolharness::Received>& got) {
  std::vector<std::string> out;
  for (const auto& r : got) {
    if (r.kind != plat::COPYDATA_NOTIFY) {
      out.push_back("kind " + std::to_string(r.kind));
      continue;
    }
    const auto m = r.record();
    EXPECT_EQ(plat::senderText(m), "Trimbor");
    out.push_back(plat::resultText(m) +
                  (plat::resultText(m) == "Progress" ? "" : ":" + plat::infoText(m)));
  }
  return out;
}

// "Start", then progress (and the verify's "Start"), then one "OK" last.
void expectGoodRun(const std::vector<std::string>& r) {
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r.front(), "Start:");
  EXPECT_EQ(r.back(), "OK:100");
  for (std::size_t i = 1; i + 1 < r.size(); ++i) {
    EXPECT_TRUE(r[i] == "Progress" || r[i] == "Start:") << r[i];
  }
}

// Extracts an image with 7z and compares the files with the sources.
void expectImageHolds(const fs::path& written, const Sources& s) {
  // 7z chooses its reader by the file name: give the image an image's name.
  const auto image = testenv::root() / "check.iso";
  fs::copy_file(written, image, fs::copy_options::overwrite_existing);
  const auto out = testenv::root() / "extracted";
  fs::remove_all(out);
  const auto run = testenv::run(kSevenZip, {"x", "-y", "-o" + out.string(), image.string()});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(slurp(out / "a.txt") == slurp(s.a));
  EXPECT_TRUE(slurp(out / "deep" / "Grüße b.bin") == slurp(s.b));
  EXPECT_TRUE(fs::is_directory(out / "empty"));
}

std::vector<std::string> run(const std::string& target, const fs::path& job) {
  return results(
      toolharness::runTool("Trimbel", {"--caller", "TestCaller:1", "--action", "burn", "--source",
                                       job.string(), "--target", target, "--speed", "16x"}));
}

}  // namespace

TEST(Trimbel, BurnsAndVerifiesADvdInJolietAndInUdf) {
  Sources s;
  for (const char* fileSystem : {"ISO9660 JOLIET", "UDF"}) {
    SCOPED_TRACE(fileSystem);
    const auto blank = sim::Medium::blankDisc(5);
    auto world = toolharness::worldWith(&blank);
    expectGoodRun(run("E:", writeJob(s, fileSystem, {"VERIFY"})));
    const auto disc = world.topDisc(sim::Place::writer('E'));
    const auto medium = sim::readMedium(disc->folder);
    EXPECT_FALSE(medium->blank);
    EXPECT_EQ(medium->volumeLabel, "Backup");
    expectImageHolds(disc->folder / sim::trackFileName(1), s);
    EXPECT_TRUE(slurp(world.viewFolder('E') / "deep" / "Grüße b.bin") == slurp(s.b));
  }
}

TEST(Trimbel, WritesAnImageFileThatOutsideReadersRead) {
  Sources s;
  toolharness::worldWith(nullptr);
  for (const char* fileSystem : {"ISO9660", "ISO9660 JOLIET", "UDF"}) {
    SCOPED_TRACE(fileSystem);
    const auto image = testenv::root() / "out" / (std::string(fileSystem) + ".iso");
    fs::create_directories(image.parent_path());
    std::ofstream(image) << "old";  // an existing file is replaced
    expectGoodRun(run(image.string(), writeJob(s, fileSystem, {})));
    if (std::string(fileSystem) != "ISO9660") expectImageHolds(image, s);
    const auto check =
        testenv::run(kXorriso, {"-indev", image.string(), "-find", "/", "-type", "f"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    // xorriso reads the ISO 9660 tree (upper-case names) unless Joliet is there.
    std::string listed = check.out;
    listed = plat::upperCase(listed);
    EXPECT_NE(listed.find("/A.TXT"), std::string::npos) << check.out;
    for (const auto& e : fs::directory_iterator(image.parent_path())) {
      EXPECT_EQ(e.path().extension(), ".iso") << "no temporary left: " << e.path();
    }
  }
}

TEST(Trimbel, AnEmulatedBurnLeavesTheDiscBlank) {
  Sources s;
  const auto blank = sim::Medium::blankDisc(5);
  auto world = toolharness::worldWith(&blank);
  expectGoodRun(run("E:", writeJob(s, "UDF", {"EMULATE", "VERIFY"})));
  EXPECT_TRUE(sim::readMedium(world.topDisc(sim::Place::writer('E'))->folder)->blank);
}

TEST(Trimbel, FailuresEndWithOneErrorAndChangeNothing) {
  Sources s;
  const auto good = writeJob(s, "UDF", {});
  auto small = sim::Medium::blankDisc(2);
  small.capacity = 100;
  const auto used = sim::Medium::recordedDisc(5, 1000);
  const auto blankBdR = sim::Medium::blankDisc(18);
  struct Case {
    const char* name;
    std::optional<sim::Medium> medium;
    std::string target;
    fs::path job;
    std::vector<std::string> expected;
  };
  const auto vanished = testenv::root() / "vanished.txt";
  std::ofstream(vanished) << "x";
  const auto vanishedJob = testenv::root() / "vanished.ovj";
  ASSERT_TRUE(jobfile::save(vanishedJob, {{"DATA", "v.txt<" + vanished.string()}}));
  fs::remove(vanished);
  const auto bdDl = writeJob(s, "UDF", {}, "bddl.ovj", "BD DL");
  const Case cases[] = {
      {"not blank", used, "E:", good, {"Error:Not blank"}},
      {"no disc", std::nullopt, "E:", good, {"Error:Not blank"}},
      {"too small", small, "E:", good, {"Error:Disc"}},
      {"BD DL job, single-layer BD-R", blankBdR, "E:", bdDl, {"Error:Disc"}},
      {"source vanished", sim::Medium::blankDisc(5), "E:", vanishedJob, {"Error:Source"}},
      {"job file missing",
       sim::Medium::blankDisc(5),
       "E:",
       testenv::root() / "none.ovj",
       {"Error:Source"}},
      {"not a drive", sim::Medium::blankDisc(5), "C:", good, {"Error:Target"}},
      {"image folder missing",
       std::nullopt,
       (testenv::root() / "no" / "x.iso").string(),
       good,
       {"Error:Target"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = toolharness::worldWith(c.medium ? &*c.medium : nullptr);
    std::string before;
    if (c.medium)
      before = sim::formatMedium(*sim::readMedium(world.topDisc(sim::Place::writer('E'))->folder));
    EXPECT_EQ(run(c.target, c.job), c.expected);
    if (c.medium) {
      const auto folder = world.topDisc(sim::Place::writer('E'))->folder;
      EXPECT_EQ(sim::formatMedium(*sim::readMedium(folder)), before);
      EXPECT_FALSE(
          fs::exists(folder / sim::trackFileName(static_cast<int>(c.medium->tracks.size()) + 1)));
    }
  }
  EXPECT_FALSE(fs::exists(testenv::root() / "no"));

  // A burning library that does not start still ends the run with one record.
  auto world = toolharness::worldWith(nullptr);
  ASSERT_TRUE(world.setFault("BurnLibraryStart", "1"));
  EXPECT_EQ(run("E:", good), std::vector<std::string>{"Error:System"});
}

TEST(Trimbel, AWriteThatFailsOnTheWayEndsWithError) {
  Sources s;
  const auto blank = sim::Medium::blankDisc(5);
  auto world = toolharness::worldWith(&blank);
  ASSERT_TRUE(world.setFault("BurnFailAt", "40"));
  const auto r = run("E:", writeJob(s, "UDF", {"VERIFY"}));
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back(), "Error:Disc");
  EXPECT_EQ(std::count_if(r.begin(), r.end(),
                          [](const std::string& x) {
                            return x.rfind("Error", 0) == 0 || x.rfind("OK", 0) == 0;
                          }),
            1);
}
