// Grevik run as a process on simulated discs: a data disc into an ISO image
// (byte for byte the image that was burned) and into a ".mds"/".mdf" pair,
// an audio CD into WAV files that sox reads as the tracks' samples, every
// disc it cannot grab refused with one final record and no file, and a disc
// taken out mid-way that leaves nothing under the final name.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <thread>

#include "platform/core/process.h"
#include "suite/mds_file.h"
#include "suite/suite_folders.h"
#include "suite/wav_file.h"
#include "tests/support/disc_fixtures.h"
#include "tests/support/wav_fixture.h"
#include "tools/common/tests/tool_harness.h"
#include "tools/grevik/grab_plan.h"

namespace fs = std::filesystem;

namespace {

using testenv::fileBytes;
using toolharness::discType;

// An ISO image made by genisoimage from a small tree.
std::string isoImage() {
  const fs::path tree = testenv::root() / "tree";
  fs::create_directories(tree / "docs");
  std::ofstream(tree / "readme.txt") << "grabbed\n";
  std::ofstream(tree / "docs" / "big.bin") << std::string(300000, 'b');
  const fs::path iso = testenv::root() / "source.iso";
  const auto r = testenv::run("/usr/bin/genisoimage", {"-quiet", "-J", "-r", "-V", "GRAB", "-o",
                                                       iso.string(), tree.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return fileBytes(iso);
}

// Puts a disc of `medium` in writer E with one file per track.
void insert(const sim::World& world, sim::Medium medium, const std::vector<std::string>& tracks) {
  testenv::putInWriter(world, medium, 'E');
  const fs::path folder = world.topDisc(sim::Place::writer('E'))->folder;
  for (std::size_t i = 0; i < tracks.size(); ++i)
    std::ofstream(folder / sim::trackFileName(static_cast<int>(i) + 1), std::ios::binary)
        << tracks[i];
}

sim::Medium dataDisc(int type, std::uint32_t sectors) {
  sim::Medium m = sim::Medium::recordedDisc(type, sectors);
  m.volumeLabel = "GRAB";
  return m;
}

sim::Medium audioDisc(const std::vector<std::uint32_t>& sectors) {
  sim::Medium m = sim::Medium::blankDisc(discType("cd-r"));
  m.blank = false;
  m.closed = true;
  m.sessions = 1;
  std::uint32_t start = 0;
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    m.tracks.push_back({static_cast<int>(i) + 1, 1, 0, start, start + sectors[i]});
    start += sectors[i] + 150;
  }
  return m;
}

std::string pattern(std::size_t bytes, int seed) {
  std::string s(bytes, '\0');
  for (std::size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return s;
}

std::vector<testenv::Listener::Message> grab(const std::string& source,
                                             const std::string& target = "E:") {
  return toolharness::runTool("Grevik",
                              {"--caller", "TestCaller:1", "--target", target, "--source", source});
}

// A world whose writers read slowly: a drive reads a whole disc in the time
// of a verify (36 s at the tests' time scale), so a small disc's track takes
// seconds and a grab can be ended midway.
std::optional<sim::World> slowWorld() {
  auto robots = sim::defaultRobots();
  robots[0].durations.verifyMs = 3600000;
  if (!sim::World::create(sim::worldFolder(), robots, true)) return std::nullopt;
  return sim::World::open();
}

// A slow world with a small data disc in writer E: (its track takes about
// 3 s to read).
std::optional<sim::World> slowDataDisc() {
  auto world = slowWorld();
  if (!world) return world;
  sim::Medium disc = dataDisc(discType("cd-r"), 1000);
  disc.capacity = 12000;
  insert(*world, disc, {pattern(1000 * 2048, 1)});
  return world;
}

// Grevik grabbing writer E: into `source` for the mailbox "TestCaller:1".
testenv::RunningProgram startGrab(const std::string& source) {
  return testenv::RunningProgram(
      "Grevik", {"--caller", "TestCaller:1", "--target", "E:", "--source", source});
}

bool isProgress(const plat::NotifyMessage& m) { return plat::resultText(m) == "Progress"; }

plat::NotifyMessage finalRecord(const std::vector<testenv::Listener::Message>& got) {
  int finals = 0;
  for (const auto& m : got) {
    const std::string result = plat::resultText(m.record());
    finals += result == "OK" || result == "Error";
    EXPECT_EQ(plat::senderText(m.record()), "Grevik");
    EXPECT_EQ(plat::deviceText(m.record()), "E:");
  }
  EXPECT_EQ(finals, 1);
  return got.empty() ? plat::NotifyMessage{} : got.back().record();
}

}  // namespace

TEST(Grevik, ADataDiscBecomesItsIsoImageOrAMediaDescriptorPair) {
  const std::string iso = isoImage();
  ASSERT_EQ(iso.size() % 2048, 0u);
  auto world = toolharness::worldWith(nullptr);
  insert(world, dataDisc(discType("dvd-r"), static_cast<std::uint32_t>(iso.size() / 2048)), {iso});
  const fs::path out = testenv::root() / "saved" / "disc.iso";
  fs::create_directories(out.parent_path());
  // Morvet names the drive with its product text.
  auto last = finalRecord(toolharness::runTool(
      "Grevik",
      {"--caller", "TestCaller:1", "--target", "E: VELMORA SIM-DVDRW", "--source", out.string()}));
  EXPECT_EQ(plat::resultText(last), "OK");
  EXPECT_EQ(plat::infoText(last), out.string());
  EXPECT_TRUE(fileBytes(out) == iso);
  const auto files = testenv::run("/usr/bin/isoinfo", {"-J", "-f", "-i", out.string()});
  EXPECT_NE(files.out.find("/docs/big.bin"), std::string::npos) << files.out;

  // A path without extension gets ".iso" (Tandrel); ".mds" gets its ".mdf".
  last = finalRecord(grab((testenv::root() / "saved" / "box_0").string()));
  EXPECT_EQ(plat::infoText(last), (testenv::root() / "saved" / "box_0.iso").string());
  const fs::path mds = testenv::root() / "saved" / "pair.mds";
  last = finalRecord(grab(mds.string()));
  EXPECT_EQ(plat::resultText(last), "OK");
  EXPECT_EQ(plat::infoText(last), mds.string());
  EXPECT_TRUE(fileBytes(fs::path(mds).replace_extension(".mdf")) == iso);
  const auto descriptor = mds::decode(fileBytes(mds));
  ASSERT_TRUE(descriptor);
  EXPECT_TRUE(descriptor->isDvd());
  ASSERT_EQ(descriptor->tracks.size(), 1u);
  EXPECT_EQ(descriptor->tracks[0].length * 2048ull, iso.size());
  // Only the files it was asked for: no temporaries left beside them.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(out.parent_path())) ++entries;
  EXPECT_EQ(entries, 4u);
}

TEST(Grevik, AnAudioCdBecomesWavFilesThatHoldItsTracks) {
  const std::vector<std::uint32_t> sectors{75, 150, 40};
  std::vector<std::string> tracks;
  for (std::size_t i = 0; i < sectors.size(); ++i)
    tracks.push_back(pattern(sectors[i] * 2352, static_cast<int>(i)));
  auto world = toolharness::worldWith(nullptr);
  insert(world, audioDisc(sectors), tracks);
  const fs::path temp = suite::makeTempFolder();
  std::ofstream(temp / "20240101120000_4.wav") << "an earlier grab";
  std::ofstream(temp / "20240101120000_5.wav") << "an earlier grab";

  // Whatever the extension asked for, an audio CD becomes WAV files.
  const auto last = finalRecord(grab((testenv::root() / "20240101120000.iso").string()));
  EXPECT_EQ(plat::resultText(last), "OK");
  EXPECT_EQ(plat::infoText(last), "Waves\n20240101120000");
  EXPECT_FALSE(fs::exists(testenv::root() / "20240101120000.iso"));
  for (int n = 1; n <= 3; ++n) {
    const fs::path wave = grevik::waveFile(temp, "20240101120000", n);
    const auto layout = wav::readLayout(wave);
    ASSERT_TRUE(layout) << wave;
    EXPECT_EQ(wav::cdAudioProblem(*layout), "");
    EXPECT_TRUE(testenv::soxSamples(wave) == tracks[static_cast<std::size_t>(n) - 1]) << n;
  }
  // Stale files of the base name go, so a list of them ends at track 3.
  EXPECT_FALSE(fs::exists(temp / "20240101120000_4.wav"));
  EXPECT_FALSE(fs::exists(temp / "20240101120000_5.wav"));

  // A base name that a job line could not carry is made safe.
  EXPECT_EQ(grevik::waveBaseName("/x/a|b=c.mds"), "a_b_c");
  EXPECT_EQ(grevik::waveBaseName("/x/Box_0"), "Box_0");
  EXPECT_EQ(grevik::waveBaseName("/x/.iso"), ".iso");
}

TEST(Grevik, DiscsItCannotGrabAreRefusedWithNothingWritten) {
  std::optional<sim::Medium> multi = dataDisc(discType("cd-r"), 100);
  multi->tracks.push_back({2, 2, 1, 200, 300});
  multi->sessions = 2;
  std::optional<sim::Medium> mixed = audioDisc({75});
  mixed->tracks.push_back({2, 1, 1, 300, 400});
  struct Case {
    const char* name;
    std::optional<sim::Medium> medium;
    std::string target;
    std::string source;
    std::string info;
  } cases[] = {
      {"no disc", std::nullopt, "E:", "out.iso", "No disc"},
      {"blank disc", sim::Medium::blankDisc(discType("dvd-r")), "E:", "out.iso", "Blank"},
      {"two sessions", multi, "E:", "out.iso", "Multi-Session not supported"},
      {"audio and data", mixed, "E:", "out.iso", "Disc"},
      {"not a drive", dataDisc(discType("cd-r"), 100), "C:", "out.iso", "Drive"},
      {"no path", dataDisc(discType("cd-r"), 100), "E:", "", "Source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = toolharness::worldWith(nullptr);
    if (c.medium) insert(world, *c.medium, {});
    const fs::path out = testenv::root() / "out";
    fs::remove_all(out);
    fs::create_directories(out);
    const auto got = grab(c.source.empty() ? "" : (out / c.source).string(), c.target);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(plat::resultText(got[0].record()), "Error");
    EXPECT_EQ(plat::infoText(got[0].record()), c.info);
    EXPECT_TRUE(fs::is_empty(out));
  }
}

TEST(Grevik, ADiscTakenOutMidwayLeavesNoImageUnderTheFinalName) {
  auto world = slowDataDisc();
  ASSERT_TRUE(world);
  const fs::path out = testenv::root() / "out" / "taken.iso";
  fs::create_directories(out.parent_path());
  testenv::Listener caller("TestCaller:1");
  testenv::RunningProgram grevik = startGrab(out.string());
  ASSERT_TRUE(caller.nextRecord(isProgress, std::chrono::seconds(20)));
  ASSERT_EQ(world->move(sim::Place::writer('E'), testenv::kInputBin), sim::MoveResult::Ok);
  const auto last = caller.nextRecord(
      [](const plat::NotifyMessage& m) { return plat::resultText(m) != "Progress"; },
      std::chrono::seconds(20));
  ASSERT_TRUE(last);
  EXPECT_EQ(plat::resultText(*last), "Error");
  EXPECT_EQ(plat::infoText(*last), "Disc");
  EXPECT_TRUE(grevik.wait(std::chrono::seconds(20)).has_value());
  EXPECT_TRUE(fs::is_empty(out.parent_path()));
}

TEST(Grevik, AGrevikKilledMidwayLeavesNoImageUnderTheFinalName) {
  auto world = slowDataDisc();
  ASSERT_TRUE(world);
  const fs::path out = testenv::root() / "out" / "killed.iso";
  fs::create_directories(out.parent_path());
  testenv::Listener caller("TestCaller:1");
  testenv::RunningProgram grevik = startGrab(out.string());
  ASSERT_TRUE(caller.nextRecord(isProgress, std::chrono::seconds(20)));
  grevik.kill();
  EXPECT_FALSE(fs::exists(out));
  // At most its hidden temporary stays, never a part under the image's name.
  for (const auto& entry : fs::directory_iterator(out.parent_path()))
    EXPECT_EQ(entry.path().filename().string().rfind(".killed.iso.", 0), 0u) << entry.path();
}

// A grab past the file-size limit (RLIMIT_FSIZE, which stops a writer as a
// full disk would) answers "Error" once, with the target to blame, and
// leaves nothing in the folder: the limit never ends the grabber unheard.
TEST(Grevik, AGrabPastTheFileSizeLimitAnswersErrorAndLeavesNothing) {
  auto world = toolharness::worldWith(nullptr);
  insert(world, dataDisc(discType("cd-r"), 1000), {pattern(1000 * 2048, 1)});
  const fs::path out = testenv::root() / "limited" / "disc.iso";
  fs::create_directories(out.parent_path());
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 512 << 10;  // the grabber inherits it; the image is 2 MB
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const auto got = grab(out.string());
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto last = finalRecord(got);
  EXPECT_EQ(plat::resultText(last), "Error");
  EXPECT_EQ(plat::infoText(last), "Target");
  EXPECT_TRUE(fs::is_empty(out.parent_path()));
}

// A grab of an audio CD killed midway leaves no WAV file under a final
// name, only its staging folder, which the next grab removes.
TEST(Grevik, AGrabOfAnAudioCdKilledMidwayLeavesNoWavFileAndTheNextGrabClearsItsStaging) {
  auto slow = slowWorld();
  ASSERT_TRUE(slow);
  auto& world = *slow;
  const std::vector<std::uint32_t> sectors{300, 3000};
  insert(world, audioDisc(sectors), {pattern(300 * 2352, 1), pattern(3000 * 2352, 2)});
  const fs::path temp = suite::makeTempFolder();
  pid_t killed = 0;
  {
    testenv::Listener caller("TestCaller:1");
    testenv::RunningProgram grevik = startGrab((testenv::root() / "Killed").string());
    // Killed while the second track is read: the first one is whole by then.
    ASSERT_TRUE(caller.nextRecord(
        [](const plat::NotifyMessage& m) {
          return plat::resultText(m) == "Progress" &&
                 plat::leadingNumber<int>(plat::infoText(m)).value_or(0) >= 15;
        },
        std::chrono::seconds(60)));
    killed = grevik.pid();
    grevik.kill();
  }
  EXPECT_FALSE(fs::exists(grevik::waveFile(temp, "Killed", 1)));
  EXPECT_FALSE(fs::exists(grevik::waveFile(temp, "Killed", 2)));
  ASSERT_TRUE(fs::exists(grevik::grabStaging(temp, killed)));

  ASSERT_TRUE(sim::World::create(sim::worldFolder(), sim::defaultRobots(), true));
  world = *sim::World::open();
  insert(world, audioDisc({75}), {pattern(75 * 2352, 3)});
  EXPECT_EQ(plat::resultText(finalRecord(grab((testenv::root() / "Next").string()))), "OK");
  EXPECT_FALSE(fs::exists(grevik::grabStaging(temp, killed)));
  EXPECT_TRUE(fs::exists(grevik::waveFile(temp, "Next", 1)));
}

// The staging folders a killed grab left: removed when their process is gone
// or is another program now (its id taken again); a live grabber's stays,
// and nothing else in the folder is touched.
TEST(Grevik, OnlyTheStagingOfAGrabberNoLongerRunningIsRemoved) {
  const fs::path folder = testenv::root() / "temp";
  const pid_t gone = [] {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
  }();
  const pid_t other = ::getppid();  // alive, and no grabber
  for (const pid_t pid : {::getpid(), gone, other}) {
    fs::create_directories(grevik::grabStaging(folder, pid));
    std::ofstream(grevik::waveFile(grevik::grabStaging(folder, pid), "Half", 1)) << "RIFF";
  }
  fs::create_directories(folder / ".grab-notanumber");
  std::ofstream(folder / "Kept_1.wav") << "RIFF";
  EXPECT_TRUE(plat::thisProgramRuns(::getpid()));
  EXPECT_FALSE(plat::thisProgramRuns(other));

  const auto removed = grevik::removeUnfinishedGrabs(folder);
  EXPECT_EQ(
      std::set<fs::path>(removed.begin(), removed.end()),
      (std::set<fs::path>{grevik::grabStaging(folder, gone), grevik::grabStaging(folder, other)}));
  EXPECT_TRUE(fs::exists(grevik::grabStaging(folder, ::getpid())));
  EXPECT_FALSE(fs::exists(grevik::grabStaging(folder, gone)));
  EXPECT_FALSE(fs::exists(grevik::grabStaging(folder, other)));
  EXPECT_TRUE(fs::exists(folder / ".grab-notanumber"));
  EXPECT_TRUE(fs::exists(folder / "Kept_1.wav"));
}

// A Grevik started for nothing but its path still clears a killed grab's
// staging folder from the temporary folder.
TEST(Grevik, ItsNextStartRemovesTheStagingAKilledGrabLeft) {
  const fs::path temp = suite::makeTempFolder();
  const pid_t gone = [] {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
  }();
  fs::create_directories(grevik::grabStaging(temp, gone));
  std::ofstream(grevik::waveFile(grevik::grabStaging(temp, gone), "Half", 1)) << "RIFF";
  testenv::RunningProgram grevik("Grevik", {});
  ASSERT_TRUE(grevik.started()) << grevik.error();
  EXPECT_EQ(grevik.wait(), 0);
  EXPECT_FALSE(fs::exists(grevik::grabStaging(temp, gone)));
}

// A drive named in drives.ini: a file pseudo-drive holding a data image is
// read back through the burning library into the same image, without a
// simulated world.
TEST(Grevik, ADataDiscInAFilePseudoDriveBecomesItsImage) {
  const std::string iso = isoImage();
  const fs::path noWorld = testenv::root() / "no-world";
  const std::string saved = std::getenv("VELMORA_SIM") ? std::getenv("VELMORA_SIM") : "";
  ::setenv("VELMORA_SIM", noWorld.c_str(), 1);
  const fs::path drive = testenv::root() / "pseudo drive.iso";
  std::ofstream(drive, std::ios::binary) << iso;
  ASSERT_TRUE(plat::atomicReplace(plat::configFolder() / "drives.ini",
                                  "[S]\nDevice=stdio:" + drive.string() + "\n"));
  const fs::path out = testenv::root() / "grabbed.iso";
  const auto got = toolharness::runTool(
      "Grevik", {"--caller", "TestCaller:1", "--target", "S:", "--source", out.string()});
  ASSERT_FALSE(got.empty());
  const auto last = got.back().record();
  EXPECT_EQ(plat::resultText(last), "OK") << plat::infoText(last);
  EXPECT_EQ(plat::infoText(last), out.string());
  EXPECT_TRUE(fileBytes(out) == iso);
  fs::remove(plat::configFolder() / "drives.ini");
  ::setenv("VELMORA_SIM", saved.c_str(), 1);
}
