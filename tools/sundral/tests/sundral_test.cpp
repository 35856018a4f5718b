// Sundral run as a process on simulated discs: audio CDs burned from an
// audio list file and from an audio job file (pauses, gapless, CD-Text),
// every disc it cannot use refused with one final record and nothing
// written, and a source cut short while it is read.
#include <gtest/gtest.h>

#include <fstream>

#include "devices/sim/audio_disc.h"
#include "suite/job.h"
#include "suite/jobfile.h"
#include "suite/wav_file.h"
#include "tests/support/disc_fixtures.h"
#include "tests/support/wav_fixture.h"
#include "tools/common/tests/tool_harness.h"
#include "tools/sundral/wav_samples.h"

namespace fs = std::filesystem;

namespace {

using testenv::fileBytes;
using toolharness::discType;

// Three WAV files of 4, 5 and 4.5 s (a CD track lasts 4 s at least); the
// second carries a LIST chunk of odd size before its format, as tagging
// programs write.
std::vector<fs::path> threeWaves() {
  // At 588 frames a sector these are 300, 375 and 337.5 sectors. The first is exactly the 4 s
  // minimum, and the third ends in the middle of a sector, so its padding gets tested.
  const fs::path a = testenv::makeWav(testenv::root() / "one.wav", {.frames = 176400, .seed = 1});
  const testenv::WavShape two{.frames = 220500, .seed = 2};
  const fs::path b = testenv::root() / "two.wav";
  // RIFF chunks start at even offsets, so a reader that steps over the 35 bytes without the pad
  // byte misses the format chunk.
  testenv::writeRiff(b,
                     {testenv::riffChunk("LIST", std::string(35, 'i')), testenv::formatChunk(two),
                      testenv::riffChunk("data", testenv::samplePattern(two))});
  const fs::path c = testenv::makeWav(testenv::root() / "three.wav", {.frames = 198450, .seed = 3});
  return {a, b, c};
}

// Uses EXPECT_TRUE because gtest's ASSERT macros work only in functions that return void. `name`
// keeps two lists of one test apart.
fs::path audioList(const std::vector<fs::path>& waves, const std::string& name = "master") {
  std::vector<jobfile::Line> lines;
  for (const auto& w : waves) lines.push_back({"AUDIOPATH", w.string()});
  const fs::path list = testenv::root() / (name + ".audiocd");
  EXPECT_TRUE(jobfile::save(list, lines));
  return list;
}

// The target is fixed to E:, the drive that finalRecord and discInE look at as well. `more`
// follows the fixed arguments.
std::vector<testenv::Listener::Message> runBurn(const fs::path& source,
                                                std::vector<std::string> more = {}) {
  std::vector<std::string> args{"--caller", "TestCaller:1", "--target",
                                "E:",       "--source",     source.string()};
  args.insert(args.end(), more.begin(), more.end());
  return toolharness::runTool("Sundral", args);
}

// Checks what holds for every run: each record names Sundral and E:, and exactly one is "OK" or
// "Error". It returns the last record, so a caller that then compares its result also proves that
// the final one came last.
plat::NotifyMessage finalRecord(const std::vector<testenv::Listener::Message>& got) {
  EXPECT_FALSE(got.empty());
  int finals = 0;
  for (const auto& m : got) {
    const std::string result = plat::resultText(m.record());
    finals += result == "OK" || result == "Error";
    EXPECT_EQ(plat::senderText(m.record()), "Sundral");
    EXPECT_EQ(plat::deviceText(m.record()), "E:");
  }
  EXPECT_EQ(finals, 1);
  return got.empty() ? plat::NotifyMessage{} : got.back().record();
}

// A blank CD-R that holds `sectors`.
sim::Medium shortBlank(std::uint32_t sectors) {
  sim::Medium m = sim::Medium::blankDisc(discType("cd-r"));
  m.capacity = sectors;
  return m;
}

// Reads the medium back from the disc's folder, since the tool ran as a process and the test's own
// Medium object knows nothing of the burn. E: must hold a disc.
sim::Medium discInE(const sim::World& world) {
  return *sim::readMedium(world.topDisc(sim::Place::writer('E'))->folder);
}

}  // namespace

TEST(Sundral, BurnsAnAudioListWithPausesAndTheTracksHoldTheSamples) {
  const auto waves = threeWaves();
  auto world = toolharness::worldWith(nullptr);
  testenv::putInWriter(world, sim::Medium::blankDisc(discType("cd-r")));
  const auto last = finalRecord(runBurn(audioList(waves), {"--action", "burn", "--speed", "16x"}));
  EXPECT_EQ(plat::resultText(last), "OK");
  // The final record carries the last action set, so "Burning" shows that no verify followed.
  EXPECT_EQ(plat::actionText(last), "Burning");
  EXPECT_EQ(plat::infoText(last), "Disc\nCD-R");

  const sim::Medium m = discInE(world);
  ASSERT_EQ(m.tracks.size(), 3u);
  const fs::path folder = world.topDisc(sim::Place::writer('E'))->folder;
  std::uint32_t previousEnd = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto layout = wav::readLayout(waves[i]);
    ASSERT_TRUE(layout);
    const std::string samples = fileBytes(waves[i]).substr(layout->dataOffset, layout->dataBytes);
    const std::string track = fileBytes(folder / sim::trackFileName(static_cast<int>(i) + 1));
    // The tracks hold whole sectors. The third has 793800 bytes of samples in 338 sectors of 2352,
    // which is 794976, so the check below finds 1176 bytes of silence after them.
    ASSERT_EQ(track.size() % 2352, 0u);
    EXPECT_EQ(track.substr(0, samples.size()), samples) << "track " << i + 1;
    EXPECT_EQ(track.find_first_not_of('\0', samples.size()), std::string::npos);
    // A track's end is the sector after its last, and the pause lies between tracks, not before
    // the first. The starts are 0, 300 + 150 = 450 and 825 + 150 = 975, and the last track ends at
    // 1313.
    EXPECT_EQ(m.tracks[i].start, i == 0 ? 0u : previousEnd + 150u);
    previousEnd = m.tracks[i].end;
  }
  EXPECT_TRUE(sim::cdTextOf(m).empty());  // a list carries no CD-Text
}

// Covers what the list test does not: a blank CD-RW, CD-Text, tracks without pauses and a
// read-back of the disc.
TEST(Sundral, AnAudioJobWithCdTextGaplessAndVerify) {
  const auto waves = threeWaves();
  auto world = toolharness::worldWith(nullptr);
  testenv::putInWriter(world, sim::Medium::blankDisc(discType("cd-rw")));
  jobfile::Job job;
  job.jobTitle = "Album";
  job.cdText = true;
  job.cdGapless = true;
  job.verify = true;
  job.audioArtist = "The Band";
  job.audioTitle = "Motörhead Tribute";
  job.audioTracks = {{waves[0].string(), "A", "One"},
                     {waves[1].string(), "B", "Two"},
                     {waves[2].string(), "C", "Three"}};
  auto lines = jobfile::jobLines(job, jobfile::JobKind::BurnAudio);
  ASSERT_TRUE(lines);
  lines->insert(lines->end() - 3, {"OPTION", "VERIFY"});  // a job may carry it too
  const fs::path file = testenv::root() / "album.ovj";
  ASSERT_TRUE(jobfile::save(file, *lines));
  const auto last = finalRecord(runBurn(file, {"--action", "burn"}));
  EXPECT_EQ(plat::resultText(last), "OK");
  // "Verifying" is set only after the real write succeeded, so this together with "OK" proves that
  // the read-back ran and matched.
  EXPECT_EQ(plat::actionText(last), "Verifying");
  const sim::Medium m = discInE(world);
  ASSERT_EQ(m.tracks.size(), 3u);
  EXPECT_EQ(m.tracks[1].start, m.tracks[0].end);  // gapless
  const sim::CdText text = sim::cdTextOf(m);
  // The title has a letter outside ASCII, which must come through the job file and the CD-Text
  // unchanged.
  EXPECT_EQ(text.title, "Motörhead Tribute");
  // The CD-Text tracks count from 0 here, so 2 is the third track.
  EXPECT_EQ(text.tracks.at(2), (std::pair<std::string, std::string>{"C", "Three"}));
}

TEST(Sundral, EveryDiscAndSourceItCannotUseIsRefusedAndNothingIsWritten) {
  const auto waves = threeWaves();
  const fs::path good = audioList(waves);
  const fs::path wide = testenv::makeWav(testenv::root() / "wide.wav", {.sampleRate = 48000});
  const fs::path wideList = testenv::root() / "wide.audiocd";
  ASSERT_TRUE(jobfile::save(wideList, {{"AUDIOPATH", wide.string()}}));
  // 299 * 588 frames make 299 sectors, one below the 300 of 4 s. The good track before it shows
  // that a single bad one refuses the whole list.
  const fs::path shortList = audioList(
      {waves[0], testenv::makeWav(testenv::root() / "short.wav", {.frames = 299 * 588})}, "short");
  const fs::path barList = testenv::root() / "bar.audiocd";
  ASSERT_TRUE(jobfile::save(barList, {{"AUDIOPATH", (testenv::root() / "a|b.wav").string()}}));
  // Each case has one thing wrong and the rest in order, so the expected info can come only from
  // that. An empty `medium` stands for a drive without a disc.
  struct Case {
    const char* name;
    std::optional<sim::Medium> medium;
    fs::path source;
    std::string target;
    std::string info;
  } cases[] = {
      {"recorded CD-R", sim::Medium::recordedDisc(discType("cd-r"), 100), good, "E:", "Not blank"},
      {"used CD-RW", sim::Medium::recordedDisc(discType("cd-rw"), 100), good, "E:", "Need erase"},
      {"blank DVD-R", sim::Medium::blankDisc(discType("dvd-r")), good, "E:", "Disc\nDVD-R"},
      {"no disc", std::nullopt, good, "E:", "No disc"},
      {"48 kHz file", sim::Medium::blankDisc(discType("cd-r")), wideList, "E:", "Source"},
      {"a track under 4 s", sim::Medium::blankDisc(discType("cd-r")), shortList, "E:", "Source"},
      // 300 + 375 + 338 sectors and two pauses of 150: 00:18 on a blank of
      // 1312 sectors, told apart from a bad disc.
      {"a blank one sector short", shortBlank(1312), good,
       "E:", "Disc\nDoes not fit: 00:18 of sound, 00:17 on the disc"},
      {"'|' in a path", sim::Medium::blankDisc(discType("cd-r")), barList, "E:", "Source"},
      {"missing list", sim::Medium::blankDisc(discType("cd-r")), testenv::root() / "none",
       "E:", "Source"},
      {"no drive", sim::Medium::blankDisc(discType("cd-r")), good, "C:", "Drive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a world of its own, so no disc is carried over from the case before.
    auto world = toolharness::worldWith(c.medium ? &*c.medium : nullptr);
    const auto got = toolharness::runTool("Sundral", {"--caller", "TestCaller:1", "--target",
                                                      c.target, "--source", c.source.string()});
    // ASSERT, because the lines below index got[0].
    ASSERT_EQ(got.size(), 1u);  // no "Start": refused before writing
    EXPECT_EQ(plat::resultText(got[0].record()), "Error");
    EXPECT_EQ(plat::infoText(got[0].record()), c.info);
    // An unchanged track count shows that nothing was written: a blank still has none, a recorded
    // disc keeps its own. Without a medium there is no disc in E: to read.
    if (c.medium) {
      EXPECT_EQ(discInE(world).tracks.size(), c.medium->tracks.size());
    }
  }
}

TEST(Sundral, AFailedWriteEndsWithOneErrorAndASourceCutShortFailsItsRead) {
  const auto waves = threeWaves();
  auto world = toolharness::worldWith(nullptr);
  testenv::putInWriter(world, sim::Medium::blankDisc(discType("cd-r")));
  // Makes the simulated drive fail during the write, after all checks have passed. The caller must
  // still get one final record, with the disc's type and not "Source".
  ASSERT_TRUE(world.setFault("BurnFailAt", "50"));
  const auto last = finalRecord(runBurn(audioList(waves)));
  EXPECT_EQ(plat::resultText(last), "Error");
  EXPECT_EQ(plat::infoText(last), "Disc\nCD-R");

  // The samples as the device layer reads them: a file cut short while it
  // is read fails the read; a file gone before its track fails the rewind.
  const auto layout = wav::readLayout(waves[0]);
  ASSERT_TRUE(layout);
  sundral::WavSamples samples(waves[0], layout->dataOffset, layout->dataBytes);
  ASSERT_TRUE(samples.rewind());
  std::vector<char> buffer(1000);
  std::size_t got = 0;
  // Moves the position to 1000 while the file is still whole, so the cut below happens between two
  // reads of one pass.
  ASSERT_TRUE(samples.read(buffer.data(), buffer.size(), got));
  fs::resize_file(waves[0], layout->dataOffset + 5000);
  std::vector<char> rest(layout->dataBytes);
  // 705600 - 1000 = 704600 bytes are still due, far more than the shortened file can give, so the
  // read must fail and not pass as the end of the track.
  EXPECT_EQ(samples.read(rest.data(), rest.size(), got).status(), burn::Status::ReadFailed);
  fs::remove(waves[0]);
  // The open stream does not help here: rewind opens the file by its path again and finds it
  // missing.
  EXPECT_EQ(samples.rewind().status(), burn::Status::ReadFailed);
}
