// Trimbel run as a process on the simulated world, answering a test mailbox;
// what it writes is read back with outside readers (7z, xorriso).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

#include "devices/burnlib/image/tests/fixture.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "suite/jobfile.h"
#include "tools/common/tests/tool_harness.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSevenZip = "/usr/bin/7z";
const fs::path kXorriso = "/usr/bin/xorriso";

// The members are initialised in the order they stand, so `folder` must stay ahead of `a` and `b`,
// which are built from it. Creating the parent of `b` creates `folder` as well, before either file
// is opened.
struct Sources {
  fs::path folder = testenv::root() / "src";
  fs::path a = folder / "a.txt";
  fs::path b = folder / "deep" / "Grüße b.bin";
  Sources() {
    fs::create_directories(b.parent_path());
    std::ofstream(a, std::ios::binary) << "hello disc\n";
    std::ofstream out(b, std::ios::binary);
    // The low byte runs through all 256 values in each block of 256, and the shifted part changes
    // from block to block: byte 0 is 0, byte 1 is 31, byte 256 is 1. Neighbouring blocks therefore
    // differ, and swapped or shifted data shows. 300,000 bytes also end inside a 2048-byte sector
    // (146 full ones and 992 bytes), so the cut at the file's end is tested too.
    for (int i = 0; i < 300000; ++i) out.put(static_cast<char>((i * 31) ^ (i >> 8)));
  }
};

// A file that cannot be opened reads as empty. Both sources hold data, so a file missing from an
// extracted image still fails the comparison.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every call with the default name rewrites the same job file. A test that needs two jobs at once
// must give one of them another name.
fs::path writeJob(const Sources& s, const std::string& fileSystem, std::vector<std::string> options,
                  const std::string& name = "job.ovj", const std::string& disc = "DVD") {
  std::vector<jobfile::Line> lines = {
      {"JOBTYPE", "Burn Data"}, {"DISC", disc}, {"FILESYSTEM", fileSystem}, {"LABEL", "Backup"}};
  for (auto& o : options) lines.push_back({"OPTION", o});
  lines.push_back({"DATA", "a.txt<" + s.a.string()});
  lines.push_back({"DATA", "deep/Grüße b.bin<" + s.b.string()});
  // Without a "<source" part the line makes a folder, here one with nothing in it;
  // expectImageHolds looks for it.
  lines.push_back({"DATA", "empty"});
  const auto path = testenv::root() / name;
  EXPECT_TRUE(jobfile::save(path, lines));
  return path;
}

// Progress loses its percentage, because how many records come and with which numbers depends on
// the run: "Progress" with 40 becomes "Progress", while "OK" with 100 becomes "OK:100". A message
// of another kind stays in the list as "kind N", so it breaks the comparisons instead of
// vanishing.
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
  // A failed ASSERT leaves only this helper, not the test that called it; the check is needed
  // before front() and back().
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r.front(), "Start:");
  EXPECT_EQ(r.back(), "OK:100");
  // Writing the bound as i + 1 < size leaves out the last record without subtracting from an
  // unsigned size. An "OK" or "Error" ahead of the end fails here.
  for (std::size_t i = 1; i + 1 < r.size(); ++i) {
    EXPECT_TRUE(r[i] == "Progress" || r[i] == "Start:") << r[i];
  }
}

// An outside reader, run with an explicit UTF-8 character set whatever the
// machine's locale.
testenv::RunResult outsideReader(const fs::path& reader, std::vector<std::string> args) {
  // env takes the assignment first and then the program, so both go ahead of the reader's own
  // arguments: env LC_ALL=C.UTF-8 /usr/bin/7z x ...
  args.insert(args.begin(), {"LC_ALL=C.UTF-8", reader.string()});
  return testenv::run("/usr/bin/env", args);
}

// Extracts an image with 7z and compares the files with the sources.
void expectImageHolds(const fs::path& written, const Sources& s) {
  // 7z chooses its reader by the file name: give the image an image's name.
  const auto image = testenv::root() / "check.iso";
  // Tests call this several times with the same copy name, so the copy must be allowed to replace
  // the one before.
  fs::copy_file(written, image, fs::copy_options::overwrite_existing);
  const auto out = testenv::root() / "extracted";
  // Files extracted from an earlier image would otherwise satisfy the checks for this one.
  fs::remove_all(out);
  const auto run = outsideReader(kSevenZip, {"x", "-y", "-o" + out.string(), image.string()});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  // Comparing inside EXPECT_TRUE keeps up to 300,000 bytes of file content out of a failure
  // message, which EXPECT_EQ would print.
  EXPECT_TRUE(slurp(out / "a.txt") == slurp(s.a));
  EXPECT_TRUE(slurp(out / "deep" / "Grüße b.bin") == slurp(s.b));
  EXPECT_TRUE(fs::is_directory(out / "empty"));
}

std::vector<toolharness::Received> runRecords(const std::string& target, const fs::path& job,
                                              std::string* console = nullptr) {
  // The caller name appears twice and must match: the burner sends its records to the one on the
  // command line, and the harness listens under the other.
  return toolharness::runTool("Trimbel",
                              {"--caller", "TestCaller:1", "--action", "burn", "--source",
                               job.string(), "--target", target, "--speed", "16x"},
                              "TestCaller:1", console);
}

std::vector<std::string> run(const std::string& target, const fs::path& job) {
  return results(runRecords(target, job));
}

}  // namespace

TEST(Trimbel, BurnsAndVerifiesADvdInJolietAndInUdf) {
  Sources s;
  for (const char* fileSystem : {"ISO9660 JOLIET", "UDF"}) {
    SCOPED_TRACE(fileSystem);
    // Each file system needs a new blank disc, as one that has been written is refused with "Not
    // blank".
    const auto blank = sim::Medium::blankDisc(5);
    auto world = toolharness::worldWith(&blank);
    expectGoodRun(run("E:", writeJob(s, fileSystem, {"VERIFY"})));
    const auto disc = world.topDisc(sim::Place::writer('E'));
    const auto medium = sim::readMedium(disc->folder);
    EXPECT_FALSE(medium->blank);
    EXPECT_EQ(medium->volumeLabel, "Backup");
    // The burn is checked by two routes: the raw track read by an outside program, and below it
    // the drive's view folder read as plain files.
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
    // A plain ISO 9660 tree has upper-case names, so the extracted files would not be found under
    // the names the sources have. Only the listing below checks that image.
    if (std::string(fileSystem) != "ISO9660") expectImageHolds(image, s);
    const auto check = outsideReader(kXorriso, {"-local_charset", "UTF-8", "-indev", image.string(),
                                                "-find", "/", "-type", "f"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    // xorriso reads the ISO 9660 tree (upper-case names) unless Joliet is there.
    std::string listed = check.out;
    listed = plat::upperCase(listed);
    EXPECT_NE(listed.find("/A.TXT"), std::string::npos) << check.out;
    // Nothing but these images belongs in the folder, so another extension means that a run left
    // something behind.
    for (const auto& e : fs::directory_iterator(image.parent_path())) {
      EXPECT_EQ(e.path().extension(), ".iso") << "no temporary left: " << e.path();
    }
  }
}

TEST(Trimbel, AnEmulatedBurnLeavesTheDiscBlank) {
  Sources s;
  const auto blank = sim::Medium::blankDisc(5);
  auto world = toolharness::worldWith(&blank);
  // EMULATE asks for the test write alone, and the disc must stay blank even with VERIFY set.
  // EMULATEBURN, used further down, adds the real write.
  expectGoodRun(run("E:", writeJob(s, "UDF", {"EMULATE", "VERIFY"})));
  EXPECT_TRUE(sim::readMedium(world.topDisc(sim::Place::writer('E'))->folder)->blank);
}

TEST(Trimbel, FailuresEndWithOneErrorAndChangeNothing) {
  Sources s;
  const auto good = writeJob(s, "UDF", {});
  auto small = sim::Medium::blankDisc(2);
  // Too little for the two sources; the test of both passes below burns the same files to a
  // capacity of 1000.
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
  // The separate file name keeps this job from overwriting `good`, which the other cases read when
  // their turn comes.
  const auto bdDl = writeJob(s, "UDF", {}, "bddl.ovj", "BD DL");
  // An empty drive gets the same answer as a used disc. "C:" has the form of a drive, so it takes
  // the disc path and is refused there, not written as an image file.
  const Case cases[] = {
      {"not blank", used, "E:", good, {"Error:Not blank"}},
      {"no disc", std::nullopt, "E:", good, {"Error:Not blank"}},
      // The class, and a line that says the data does not fit.
      {"too small",
       small,
       "E:",
       good,
       {"Error:Disc\nDoes not fit: 1 MB of data, 1 MB free on the disc"}},
      {"BD DL job, single-layer BD-R", blankBdR, "E:", bdDl, {"Error:Disc"}},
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
    // Comparing the whole list proves that no "Start" or progress came before the error.
    EXPECT_EQ(run(c.target, c.job), c.expected);
    if (c.medium) {
      const auto folder = world.topDisc(sim::Place::writer('E'))->folder;
      EXPECT_EQ(sim::formatMedium(*sim::readMedium(folder)), before);
      // The next free track number is one above those the disc had, so for a disc without tracks
      // this looks for track 1.
      EXPECT_FALSE(
          fs::exists(folder / sim::trackFileName(static_cast<int>(c.medium->tracks.size()) + 1)));
    }
  }
  EXPECT_FALSE(fs::exists(testenv::root() / "no"));

  // A burning library that does not start still ends the run with one record.
  auto world = toolharness::worldWith(nullptr);
  // main starts the library before it starts the periodic progress or reads the job, so the error
  // is the only record.
  ASSERT_TRUE(world.setFault("BurnLibraryStart", "1"));
  EXPECT_EQ(run("E:", good),
            std::vector<std::string>{"Error:System\nThe burning library did not start"});
}

// A job that cannot be read, or names a source that is not there, is
// refused: an error record, a non-zero exit, no image.
TEST(Trimbel, ARefusedJobEndsWithAnErrorAndANonZeroExit) {
  auto world = toolharness::worldWith(nullptr);
  const auto image = testenv::root() / "refused.iso";
  const auto vanishedJob = testenv::root() / "vanished.ovj";
  ASSERT_TRUE(jobfile::save(vanishedJob, {{"DATA", "v.txt<" + (testenv::root() / "gone").string()}}));
  // Three ways to fail: a job file that does not exist, a folder in place of a file, and a
  // readable job whose source is gone.
  for (const fs::path& job : {testenv::root() / "none.ovj", testenv::root(), vanishedJob}) {
    SCOPED_TRACE(job.string());
    // The last argument is the exit code 1, which main returns for a refused job only after its
    // error record is sent. Errors found later, in the targets, exit with 0.
    const auto got = toolharness::runTool(
        "Trimbel",
        {"--caller", "TestCaller:1", "--action", "burn", "--source", job.string(), "--target",
         image.string()},
        "TestCaller:1", nullptr, 1);
    EXPECT_EQ(results(got), std::vector<std::string>{"Error:Source"});
    EXPECT_FALSE(fs::exists(image));
  }
}

TEST(Trimbel, AWriteThatFailsOnTheWayEndsWithError) {
  Sources s;
  const auto blank = sim::Medium::blankDisc(5);
  auto world = toolharness::worldWith(&blank);
  ASSERT_TRUE(world.setFault("BurnFailAt", "40"));
  const auto r = run("E:", writeJob(s, "UDF", {"VERIFY"}));
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back(), "Error:Disc");
  // Searching backwards from position 0 matches only at the start of the text, so this counts
  // closing records of either kind. A failed burn must not be followed by a second one.
  EXPECT_EQ(std::count_if(r.begin(), r.end(),
                          [](const std::string& x) {
                            return x.rfind("Error", 0) == 0 || x.rfind("OK", 0) == 0;
                          }),
            1);
}

TEST(Trimbel, ADriveTargetMayEndInABackslash) {
  Sources s;
  const auto blank = sim::Medium::blankDisc(5);
  auto world = toolharness::worldWith(&blank);
  expectGoodRun(run("E:\\", writeJob(s, "UDF", {})));
  EXPECT_FALSE(sim::readMedium(world.topDisc(sim::Place::writer('E'))->folder)->blank);
  // A backslash is an ordinary character in a file name here, so a target taken for a path would
  // have created a file of this name in the current folder.
  EXPECT_FALSE(fs::exists(fs::current_path() / "E:\\")) << "no image file named after the drive";
}

// A test write and then the real write: each pass shows its own progress
// as it rises, with the pass's stage in the record.
TEST(Trimbel, TheTestPassAndTheRealPassBothSendTheirProgress) {
  Sources s;
  auto blank = sim::Medium::blankDisc(5);
  blank.capacity = 1000;  // the job fills a good part of it: a burn that takes a while
  auto world = toolharness::worldWith(&blank);
  // The raw records are needed, because results() drops the percentages and the stage that this
  // test compares.
  const auto got = runRecords("E:", writeJob(s, "UDF", {"EMULATEBURN"}));
  std::map<std::string, std::vector<std::string>> progressByStage;
  for (const auto& r : got) {
    const auto m = r.record();
    if (plat::resultText(m) == "Progress")
      progressByStage[plat::actionText(m)].push_back(plat::infoText(m));
  }
  for (const char* stage : {"Emulating", "Burning"}) {
    SCOPED_TRACE(stage);
    // A stage that sent nothing gets an empty list from operator[], which the next line catches
    // before back() is called.
    const auto& progress = progressByStage[stage];
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), "100");
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](const std::string& p) {
      return p != "100";
    })) << "only the pass's end was sent";
  }
  EXPECT_EQ(results(got).back(), "OK:100");
  EXPECT_FALSE(sim::readMedium(world.topDisc(sim::Place::writer('E'))->folder)->blank);
}

// An ISO 9660 image tells its tree's depth, and warns when readers may not
// follow it, without refusing it.
TEST(Trimbel, AnIsoImageTracesItsTreeLevelAndWarnsAboveEight) {
  toolharness::worldWith(nullptr);
  const fs::path file = testenv::root() / "deep-source.txt";
  std::ofstream(file) << "deep\n";
  // The file itself counts as a level: seven folders and a file make 8, which is still allowed,
  // and an eighth folder makes 9.
  const struct {
    const char* discPath;
    const char* level;
    bool warned;
  } cases[] = {{"a.txt", "Tree level 1", false},
               {"1/2/3/4/5/6/7/a.txt", "Tree level 8", false},
               {"1/2/3/4/5/6/7/8/a.txt", "Tree level 9", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.discPath);
    const auto job = testenv::root() / "deep.ovj";
    ASSERT_TRUE(jobfile::save(job, {{"FILESYSTEM", "ISO9660 JOLIET"},
                                    {"DATA", std::string(c.discPath) + "<" + file.string()}}));
    std::string console;
    const auto got = results(runRecords((testenv::root() / "deep.iso").string(), job, &console));
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "OK:100");
    // The line end stops "Tree level 1" from matching a deeper level such as 10.
    EXPECT_NE(console.find(std::string(c.level) + "\n"), std::string::npos) << console;
    EXPECT_EQ(console.find("Warning: Tree level exceeds allowed 8, image may be unusable!!!") !=
                  std::string::npos,
              c.warned)
        << console;
  }
}

// An image file is made where no simulated world and no drive exist.
TEST(Trimbel, AnImageNeedsNoDriveAndNoWorld) {
  Sources s;
  const auto job = writeJob(s, "ISO9660 JOLIET", {});
  const fs::path noWorld = testenv::root() / "no-world";
  fs::remove_all(noWorld);
  const char* before = std::getenv("VELMORA_SIM");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = before ? before : "";
  ::setenv("VELMORA_SIM", noWorld.c_str(), 1);
  const auto image = testenv::root() / "worldless.iso";
  // The burner inherits the changed variable. Its records are kept and checked only after the old
  // value is back.
  const auto got = run(image.string(), job);
  ::setenv("VELMORA_SIM", saved.c_str(), 1);
  expectGoodRun(got);
  expectImageHolds(image, s);
  // The folder was removed before the run, so finding it now would mean that the burner had made
  // it.
  EXPECT_FALSE(fs::exists(noWorld));
}

// A data job burned to a file pseudo-drive named in drives.ini gives the
// same files as the simulated burn, as xorriso reads them back.
TEST(Trimbel, BurnsToAFilePseudoDriveAsOnASimulatedDrive) {
  Sources s;
  const auto job = writeJob(s, "ISO9660 JOLIET", {"VERIFY"});
  const auto blank = sim::Medium::blankDisc(5);
  auto world = toolharness::worldWith(&blank);
  expectGoodRun(run("E:", job));
  const fs::path simulated = world.topDisc(sim::Place::writer('E'))->folder / sim::trackFileName(1);

  const fs::path folder = testenv::root() / "pseudo";
  // A drive file left by an earlier run would count as a written disc, and the burn would be
  // refused.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path drive = folder / "drive.iso";
  // The file goes into the configuration folder, outside this test's own one, so the last line of
  // the test removes it again to keep drive S: out of later tests.
  ASSERT_TRUE(plat::atomicReplace(plat::configFolder() / "drives.ini",
                                  "[S]\nKind=optical\nDevice=stdio:" + drive.string() + "\n"));
  const auto got = runRecords("S:", job);
  expectGoodRun(results(got));
  for (const auto& r : got) EXPECT_EQ(plat::deviceText(r.record()), "S:");
  // The two listings compare the trees, each made in a work folder of its own; the check after
  // them compares the contents with the sources.
  EXPECT_EQ(imagetest::xorrisoListing(drive, folder / "x-stdio"),
            imagetest::xorrisoListing(simulated, folder / "x-sim"));
  expectImageHolds(drive, s);

  // The written pseudo-disc takes no second job.
  EXPECT_EQ(run("S:", job), std::vector<std::string>{"Error:Not blank"});
  fs::remove(plat::configFolder() / "drives.ini");
}
