// The DVD-Video burner: its parameter file, and Lumerra run as a process on
// the simulated world: a VIDEO_TS folder authored by dvdauthor comes back
// whole from the disc through dvdbackup and lsdvd; options add a test write
// or a verify; a disc or source it cannot use is refused untouched; a source
// cut short mid-burn ends in "Error".
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/files.h"
#include "suite/jobfile.h"
#include "tests/support/authored_dvd.h"
#include "tools/common/tests/slow_burn.h"
#include "tools/lumerra/video_job.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes unchanged for comparison. A file that cannot be opened gives an
// empty string, so a missing copy differs from a source file that has content.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test's DVD-Video content, authored once per test.
fs::path authored() {
  const fs::path dvd = testenv::root() / "movie";
  // The IFO file marks finished content. Later calls in the same test get the same folder back,
  // which lets the comparison loops call authored() again as their reference.
  if (fs::exists(dvd / "VIDEO_TS" / "VIDEO_TS.IFO")) return dvd;
  return testenv::authorDvdVideo(dvd);
}

fs::path videoJob(const fs::path& source, std::vector<std::string> options = {},
                  const std::string& name = "video.ovj") {
  std::vector<jobfile::Line> lines = {{"JOBTYPE", "Burn Video"},
                                      {"DISC", "DVD"},
                                      {"LABEL", "MOVIE"},
                                      {"VIDEO SOURCE PATH", source.string()}};
  for (auto& o : options) lines.push_back({"OPTION", o});
  // Jobs that must exist side by side need different names, as the second one in the refusal test
  // has, or both would point to one file.
  const fs::path job = testenv::root() / name;
  EXPECT_TRUE(jobfile::save(job, lines));
  return job;
}

// Turns the received records into lines of the form "action result:info", so action "burn", result
// "Progress" and info "100" give "burn Progress:100". It also checks the sender of each record,
// the dropped ones included.
std::vector<std::string> texts(const std::vector<toolharness::Received>& got) {
  std::vector<std::string> out;
  for (const auto& r : got) {
    const auto m = r.record();
    EXPECT_EQ(plat::senderText(m), "Lumerra");
    // Progress below 100 is dropped, so the expected lists do not depend on how many steps were
    // reported.
    if (plat::resultText(m) == "Progress" && plat::infoText(m) != "100") continue;
    // The written tree's "100" follows the progress sender's own "100".
    if (!out.empty() && out.back() == "burn Progress:100" && plat::infoText(m) == "100") continue;
    out.push_back(plat::actionText(m) + " " + plat::resultText(m) + ":" + plat::infoText(m));
  }
  return out;
}

std::vector<std::string> args(const fs::path& job, const std::string& target = "E:") {
  return {"--caller",   "TestCaller:1", "--action", "burn",    "--source",
          job.string(), "--target",     target,     "--speed", "4x"};
}

std::vector<std::string> burnVideo(const fs::path& job, const std::string& target = "E:") {
  return texts(toolharness::runTool("Lumerra", args(job, target)));
}

// Needs a disc in drive E, since the result is dereferenced unchecked; cases without a disc must
// not call it.
fs::path discFolder(const sim::World& world) {
  return world.topDisc(sim::Place::writer('E'))->folder;
}

}  // namespace

// Reads two files into the same job object. The first has one key and shows the defaults, the
// second sets many, and nothing of the first may remain.
TEST(VideoJob, KeysDefaultsAndOptions) {
  lumerra::VideoJob job;
  std::string error;
  const fs::path onlySource = testenv::root() / "only.txt";
  // The value ends in a space, a tab and a carriage return, which must all be trimmed from the
  // path.
  std::ofstream(onlySource) << "VIDEO SOURCE PATH=/media/dvd \t\r\n";
  ASSERT_TRUE(lumerra::readVideoJob(onlySource, job, error)) << error;
  EXPECT_EQ(job.params.source, "/media/dvd");
  EXPECT_EQ(job.params.label, u"DVD_Video");
  EXPECT_EQ(job.params.year, plat::localNow().tm_year + 1900);
  EXPECT_FALSE(job.params.allowPatch);
  EXPECT_FALSE(job.hasOptions());

  const fs::path full = testenv::root() / "full.ovj";
  // The source path holds an equals sign of its own, which must come back as part of the value.
  ASSERT_TRUE(jobfile::save(full, {{"JOBTYPE", "Burn Video"},
                                   {"LABEL", "HOLIDAY"},
                                   {"VIDEO PUBLISHER", "Velmora"},
                                   {"VIDEO YEAR", "abc"},
                                   {"VIDEO MONTH", "7"},
                                   {"VIDEO ALLOW PATCH", ""},
                                   {"OPTION", "EMULATEBURN"},
                                   {"OPTION", "VERIFY"},
                                   {"VIDEO SOURCE PATH", "/a=b/VIDEO"}}));
  ASSERT_TRUE(lumerra::readVideoJob(full, job, error)) << error;
  EXPECT_EQ(job.params.label, u"HOLIDAY");
  EXPECT_EQ(job.params.publisher, "Velmora");
  // "abc" has no leading number, so the year becomes 0 and does not fall back to the current year
  // set as the default.
  EXPECT_EQ(job.params.year, 0);
  EXPECT_EQ(job.params.month, 7);
  // The key was given with an empty value: its presence alone turns the setting on.
  EXPECT_TRUE(job.params.allowPatch);
  // EMULATEBURN adds the test write and leaves the real write on, and VERIFY adds to both, since
  // options accumulate.
  EXPECT_TRUE(job.testWrite && job.realWrite && job.verify);
  EXPECT_EQ(job.params.source, "/a=b/VIDEO");
  EXPECT_FALSE(lumerra::readVideoJob(testenv::root() / "none.ovj", job, error));
}

TEST(Lumerra, AVideoTsFolderComesBackWholeFromTheDisc) {
  const auto blank = sim::Medium::blankDisc(5);
  auto world = toolharness::worldWith(&blank);
  // Without options the stage keeps the action value, so all five records say "burn" and none says
  // "Burning".
  EXPECT_EQ(
      burnVideo(videoJob(authored())),
      (std::vector<std::string>{"burn Start:", "burn Progress:100", "burn Close Session:Begin",
                                "burn Close Session:End", "burn OK:"}));
  const auto medium = *sim::readMedium(discFolder(world));
  EXPECT_TRUE(medium.closed);
  EXPECT_EQ(medium.volumeLabel, "MOVIE");
  const fs::path track = discFolder(world) / sim::trackFileName(1);
  EXPECT_NE(testenv::dvdTitles(track).find("Title: 01"), std::string::npos);
  const fs::path mirror = testenv::mirrorDvdVideo(track, testenv::root() / "mirror");
  ASSERT_FALSE(mirror.empty());
  for (const auto& file : fs::directory_iterator(authored() / "VIDEO_TS")) {
    SCOPED_TRACE(file.path().filename());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole video files, as EXPECT_EQ
    // would.
    EXPECT_TRUE(slurp(mirror / file.path().filename()) == slurp(file.path()));
  }
}

TEST(Lumerra, BurnsToAFilePseudoDriveAsOnASimulatedDrive) {
  toolharness::worldWith(nullptr);
  const fs::path drive = testenv::root() / "pseudo.iso";
  // Defines drive S as an optical drive backed by a plain file, so the burned image can afterwards
  // be read straight from that file.
  ASSERT_TRUE(plat::atomicReplace(plat::configFolder() / "drives.ini",
                                  "[S]\nKind=optical\nDevice=stdio:" + drive.string() + "\n"));
  const auto got = burnVideo(videoJob(authored(), {"VERIFY"}), "S:");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "Verifying OK:");
  const fs::path mirror = testenv::mirrorDvdVideo(drive, testenv::root() / "mirror");
  ASSERT_FALSE(mirror.empty());
  for (const auto& file : fs::directory_iterator(authored() / "VIDEO_TS"))
    EXPECT_TRUE(slurp(mirror / file.path().filename()) == slurp(file.path()));
}

// Any option changes the stage words: a VERIFY job writes under "Burning" where a plain one says
// "burn". EMULATE stops after its test write, so it starts and ends as "Emulating"; EMULATEBURN
// goes on and ends as "Burning OK:".
TEST(Lumerra, TheJobsOptionsAddATestWriteOrAVerify) {
  struct Case {
    std::vector<std::string> options;
    // Whether the disc must have lost its blank state by the end.
    bool written;
    std::string first, last;
  };
  const Case cases[] = {
      {{"VERIFY"}, true, "Burning Start:", "Verifying OK:"},
      {{"EMULATE"}, false, "Emulating Start:", "Emulating OK:"},
      {{"EMULATEBURN"}, true, "Emulating Start:", "Burning OK:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.front());
    const auto blank = sim::Medium::blankDisc(13);
    auto world = toolharness::worldWith(&blank);
    const auto got = burnVideo(videoJob(authored(), c.options));
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), c.first);
    EXPECT_EQ(got.back(), c.last);
    // A job of several stages must still send exactly one closing record, so a finished test write
    // may not report an OK of its own before the real write.
    EXPECT_EQ(std::count_if(got.begin(), got.end(),
                            [](const std::string& t) {
                              return t.find(" OK:") != std::string::npos ||
                                     t.find(" Error:") != std::string::npos;
                            }),
              1);
    EXPECT_EQ(!sim::readMedium(discFolder(world))->blank, c.written);
  }
}

TEST(Lumerra, WhatItCannotUseIsRefusedUntouched) {
  const fs::path good = videoJob(authored());
  const fs::path noVideoTs = testenv::root() / "empty source";
  fs::create_directories(noVideoTs);
  struct Case {
    const char* name;
    // Empty means that the drive holds no disc.
    std::optional<sim::Medium> medium;
    fs::path job;
    std::string target;
    std::string expected;
  };
  const Case cases[] = {
      {"recorded DVD-RW", sim::Medium::recordedDisc(7, 100), good, "E:", "burn Error:Need erase"},
      {"recorded DVD-R", sim::Medium::recordedDisc(5, 100), good, "E:", "burn Error:Not blank"},
      {"blank CD-R", sim::Medium::blankDisc(2), good, "E:", "burn Error:Disc"},
      {"no disc", std::nullopt, good, "E:", "burn Error:No disc"},
      {"not an optical drive", sim::Medium::blankDisc(5), good, "C:", "burn Error:Drive"},
      {"parameter file missing", sim::Medium::blankDisc(5), testenv::root() / "none.ovj",
       "E:", "burn Error:Source"},
      {"no VIDEO_TS in the source", sim::Medium::blankDisc(5), videoJob(noVideoTs, {}, "bad.ovj"),
       "E:", "burn Error:Source"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = toolharness::worldWith(c.medium ? &*c.medium : nullptr);
    std::string before;
    // The medium's state is kept as text before the run and compared afterwards, so a change in
    // what that text records shows up.
    if (c.medium) before = sim::formatMedium(*sim::readMedium(discFolder(world)));
    // The expected list has a single entry, so a refused job must not even send "Start" before its
    // error.
    EXPECT_EQ(burnVideo(c.job, c.target), std::vector<std::string>{c.expected});
    if (c.medium) {
      EXPECT_EQ(sim::formatMedium(*sim::readMedium(discFolder(world))), before);
    }
  }
  auto world = toolharness::worldWith(nullptr);
  // Makes the library fail to start. In this case the info holds the class, a line break and then
  // a message, not the class alone.
  ASSERT_TRUE(world.setFault("BurnLibraryStart", "1"));
  EXPECT_EQ(burnVideo(good),
            std::vector<std::string>{"burn Error:System\nThe burning library did not start"});
}

// Checks the failure class when the content shrinks while it is being written.
TEST(Lumerra, AVideoFileCutShortMidBurnEndsInError) {
  const fs::path source = testenv::authorDvdVideo(testenv::root() / "long movie", 8);
  const fs::path vob = source / "VIDEO_TS" / "VTS_01_1.VOB";
  auto world = toolharness::slowBurnWorld(5, fs::file_size(vob) * 6 / 5);
  // The callback cuts the video file to a quarter of its size while the tool runs, so 400 MB would
  // become 100 MB and the data laid out beyond that point can no longer be read.
  const auto last = toolharness::finalRecordAfter(
      "Lumerra", args(videoJob(source)), [&] { fs::resize_file(vob, fs::file_size(vob) / 4); });
  ASSERT_TRUE(last);
  EXPECT_EQ(plat::resultText(*last), "Error");
  // classOf() gives "Source" only for a failed read; with another status the same write would have
  // been put to the disc.
  EXPECT_EQ(plat::infoText(*last), "Source");
}
