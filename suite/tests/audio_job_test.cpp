// The tracks of audio jobs: AUDIOPATH lines split without guessing, the
// album and options read, and what keeps a job from an audio CD named.
#include "suite/audio_job.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "suite/job.h"
#include "tests/support/test_env.h"
#include "tests/support/wav_fixture.h"

namespace fs = std::filesystem;

// A line holds a path alone or a path, artist and title, so the rows accept no '|' or exactly two.
// With one or three bars nobody could say which of them belongs to the file name, and the line is
// refused instead of split at a guess. "|Band|Song" has the right number of bars but an empty
// path.
TEST(AudioJob, TrackLinesSplitOnlyWhereTheyCanBeRead) {
  struct Case {
    const char* value;
    bool ok;
    const char* path;
    const char* artist;
    const char* title;
  } cases[] = {
      {"/music/a.wav", true, "/music/a.wav", "", ""},
      {"/music/a.wav|Band|Song", true, "/music/a.wav", "Band", "Song"},
      {"/music/a.wav||", true, "/music/a.wav", "", ""},
      {"/music/a=b.wav|Band|Song=1", true, "/music/a=b.wav", "Band", "Song=1"},
      {"/music/a|b.wav|Band|Song", false, "", "", ""},  // a '|' in the path
      {"/music/a.wav|Band", false, "", "", ""},
      {"/music/a|b.wav", false, "", "", ""},
      {"|Band|Song", false, "", "", ""},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto track = audiojob::parseAudioPath(c.value, &error);
    // A fatal check: if a good row came back without a track, the comparisons below would read an
    // empty optional.
    ASSERT_EQ(track.has_value(), c.ok) << c.value;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.value;
      continue;
    }
    EXPECT_EQ(track->path, c.path);
    EXPECT_EQ(track->artist, c.artist);
    EXPECT_EQ(track->title, c.title);
  }
}

TEST(AudioJob, ReadsTheAlbumTheOptionsAndTheTracksOfAJobFile) {
  jobfile::Job job;
  job.jobTitle = "Album";
  job.cdText = true;
  job.cdGapless = true;
  job.audioArtist = "The Band";
  job.audioTitle = "First Album";
  job.audioTracks = {{"/m/one.wav", "A", "One"}, {"/m/two.wav", "B", "Two"}};
  const fs::path file = testenv::root() / "album.ovj";
  // The job goes through the real writer and back through the audio reader, so the two have to
  // agree on key names, option texts and the '|' form of the tracks.
  ASSERT_TRUE(jobfile::writeJob(file, job, jobfile::JobKind::BurnAudio));
  std::string error;
  const auto read = audiojob::readAudioJob(file, &error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->albumArtist, "The Band");
  EXPECT_EQ(read->albumTitle, "First Album");
  EXPECT_TRUE(read->cdText);
  EXPECT_TRUE(read->gapless);
  // The job above never asked for a verify; an option missing from the file reads as off.
  EXPECT_FALSE(read->verify);
  ASSERT_EQ(read->tracks.size(), 2u);
  EXPECT_EQ(read->tracks[1].title, "Two");

  // A list without tracks, or with a line that cannot be read, is refused.
  EXPECT_FALSE(audiojob::audioJobOf({{"AUDIOTITLE", "x"}}, &error));
  EXPECT_EQ(error, "the job names no audio track");
  // "/a|b|c|d" holds three bars, one too many for path, artist and title.
  EXPECT_FALSE(audiojob::audioJobOf({{"AUDIOPATH", "/a|b|c|d"}}, &error));
  EXPECT_NE(error.find("holds '|'"), std::string::npos);
}

TEST(AudioJob, BurnProblemsNameTheTrackAndWhatCannotBeCarried) {
  // A CD plays 44100 samples a second in 75 sectors, which makes 588 samples a sector. 300 sectors
  // are exactly 4 seconds, the shortest track that passes.
  const fs::path one = testenv::makeWav(testenv::root() / "one.wav", {.frames = 588 * 300});
  // One sample past 320 sectors, so this track takes 321.
  const fs::path two = testenv::makeWav(testenv::root() / "two.wav", {.frames = 588 * 320 + 1});
  audiojob::AudioJob job;
  job.tracks = {{one.string(), "A", "One"}, {two.string(), "B", "Two"}};
  std::uint64_t sectors = 0;
  EXPECT_EQ(audiojob::burnProblem(job, &sectors), "");
  // The 150 are the two seconds of pause between the two tracks, 771 sectors in all. Gapless drops
  // the pause and leaves 300 + 321 = 621.
  EXPECT_EQ(sectors, 300u + 150u + 321u);  // a part sector counts whole
  job.gapless = true;
  EXPECT_EQ(audiojob::burnProblem(job, &sectors), "");
  EXPECT_EQ(sectors, 621u);

  // A drive writes no track shorter than 4 seconds (the pause not counted).
  const fs::path shortWav = testenv::makeWav(testenv::root() / "short.wav", {.frames = 588 * 299});
  // 299 sectors are 299 / 75 = 3.986 seconds. The text says 3.98: the figure is cut, not rounded
  // up towards the limit it misses.
  job.tracks.push_back({shortWav.string(), "C", "Three"});
  EXPECT_EQ(audiojob::burnProblem(job), "track 3 (" + shortWav.string() +
                                            "): it plays 3.98 s; a CD track lasts at least 4 "
                                            "seconds");
  // The short track has to go, or the CD-Text checks below would meet its length problem too.
  job.tracks.pop_back();

  job.tracks[1].title = "東京";
  EXPECT_EQ(audiojob::burnProblem(job), "");  // no CD-Text asked for
  job.cdText = true;
  EXPECT_NE(audiojob::burnProblem(job).find("CD-Text cannot carry \"東京\""), std::string::npos);
  job.tracks[1].title = "Motörhead Ünïcode";  // Western European letters fit
  EXPECT_EQ(audiojob::burnProblem(job), "");
  // These letters can all be carried, so what fails here is the amount: 3100 of them in one title
  // need more packs than CD-Text has room for.
  job.albumTitle = std::string(3100, 'x');
  EXPECT_NE(audiojob::burnProblem(job).find("CD-Text packs"), std::string::npos);
  job.albumTitle.clear();

  const fs::path wide =
      testenv::makeWav(testenv::root() / "wide.wav", {.sampleRate = 48000, .frames = 100});
  // At 100 samples this track is also far too short. The text expected below speaks of the format,
  // so the format has to be judged before the length.
  job.tracks.push_back({wide.string(), "", ""});
  EXPECT_EQ(audiojob::burnProblem(job), "track 3 (" + wide.string() +
                                            "): its sound is 48000 Hz, 16-bit, stereo; an audio "
                                            "CD takes 44100 Hz, 16-bit stereo");
  // A file that does not exist is reported under its track number as well.
  job.tracks.back().path = (testenv::root() / "gone.wav").string();
  EXPECT_NE(audiojob::burnProblem(job).find("track 3"), std::string::npos);
  // A FIFO named as a track is refused at once: nothing waits on it.
  const fs::path fifo = testenv::root() / "fifo.wav";
  // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody does
  // here. The file type must be looked at before such an open, or this test would hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  job.tracks.back().path = fifo.string();
  EXPECT_NE(audiojob::burnProblem(job).find("is a FIFO, not a regular file"), std::string::npos)
      << audiojob::burnProblem(job);
  // One track over the limit of 99. The copies are good tracks, and even with pauses they take 100
  // * 300 + 99 * 150 = 44850 sectors, far below a full disc, so the count alone is at fault.
  job.tracks.assign(100, job.tracks[0]);
  EXPECT_NE(audiojob::burnProblem(job).find("at most 99 tracks"), std::string::npos);
}

TEST(AudioJob, TheDiscLengthCountsWholeSectorsAndThePausesBetweenTracks) {
  // 239 seconds, or 10,539,900 samples, fill exactly 239 * 75 = 17925 sectors. Twenty such tracks
  // make 358500 sectors; 19 pauses add 2850, and the 361350 play 4818 seconds, which is 80:18.
  const std::uint64_t m359 = (3 * 60 + 59) * 44100ull;  // 3:59 of CD samples
  struct Case {
    const char* what;
    std::vector<std::uint64_t> frames;
    bool gapless;
    std::uint64_t sectors;
    const char* text;
    bool fits;
  } cases[] = {
      {"20 tracks of 3:59 with their pauses", std::vector<std::uint64_t>(20, m359), false,
       20 * 239 * 75 + 19 * 150, "80:18", false},
      {"the same gapless", std::vector<std::uint64_t>(20, m359), true, 20 * 239 * 75, "79:40", true},
      {"80:00 in one track", {80 * 60 * 44100ull}, false, 360000, "80:00", true},
      {"one sample more", {80 * 60 * 44100ull + 1}, false, 360001, "80:01", false},
      {"40:00 and 40:00 with a pause", {2400 * 44100ull, 2400 * 44100ull}, false, 360150,
       "80:02", false},
      {"a part sector counts whole", {1, 589}, true, 3, "00:01", true},
  };
  for (const Case& c : cases) {
    // Tracks are rounded up one by one before they are added: 1 and 589 samples take 1 + 2 = 3
    // sectors, though together they are only 590 samples.
    EXPECT_EQ(audiojob::discSectors(c.frames, c.gapless), c.sectors) << c.what;
    // Part seconds round up, so 360001 sectors read 80:01. Rounded down, a disc that is one sector
    // too long would be shown as 80:00, the very length that still fits.
    EXPECT_EQ(audiojob::minutesText(c.sectors), c.text) << c.what;
    // The limit itself fits: 360000 sectors pass and 360001 do not.
    EXPECT_EQ(audiojob::fitsOnCd(c.sectors), c.fits) << c.what;
  }
}

TEST(AudioJob, AnAudioCdIsMeasuredAgainstWhatTheBlankReallyHolds) {
  // An 80-minute blank holds a little less than 80:00.
  EXPECT_EQ(audiojob::capacityText(audiojob::kBlankCdSectors), "79:57");
  // 4799 seconds are 359925 sectors. That is below the 360000 of the general 80-minute rule, yet
  // more than the blank holds, so the two limits cannot stand in for each other.
  const std::uint64_t m7959 = (79 * 60 + 59) * 75ull;
  EXPECT_EQ(audiojob::blankTooSmallText(m7959, audiojob::kBlankCdSectors),
            "the tracks play 79:59 with their pauses; the blank holds 79:57");
  // Tracks that fill the blank to its last sector still fit, and an empty text means no problem.
  EXPECT_EQ(audiojob::blankTooSmallText(audiojob::kBlankCdSectors, audiojob::kBlankCdSectors), "");

  // The disc-information tool gives the free space as "%.2f MB": the
  // sectors read back from it are never more than the blank has, and at
  // most a few fewer.
  for (std::uint64_t sectors = 359800; sectors < 359900; ++sectors) {
    char text[32];
    // A step of 0.01 MB is 5.12 sectors of 2048 bytes, and the rounding can go up: 359801 sectors
    // are 702.7363 MB, printed as 702.74, which works out to 359802.88 sectors. The conversion
    // back must lean low, or a job could be let through that the blank cannot hold.
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(sectors * 2048) / 1048576.0);
    const std::uint64_t read = audiojob::blankSectorsOfMb(std::strtod(text, nullptr));
    EXPECT_LE(read, sectors) << text;
    EXPECT_GE(read + 6, sectors) << text;
  }
  // The count is unsigned, so a margin taken off zero would wrap round to a huge free space.
  EXPECT_EQ(audiojob::blankSectorsOfMb(0), 0u);

  // The one length rule names the first track that is too short.
  EXPECT_EQ(audiojob::lengthProblem({300 * 588, 299 * 588}, false, {"a.wav", "b.wav"}),
            "track 2 (b.wav): it plays 3.98 s; a CD track lasts at least 4 seconds");
  // 175813 samples are 299 full sectors and one sample more, which counts as the 300th. The
  // minimum is therefore measured in whole sectors, not in samples. With no problem to report, the
  // empty list of names does no harm.
  EXPECT_EQ(audiojob::lengthProblem({300 * 588 - 587}, false, {}), "");  // 300 sectors
}
