// readJob, the job writer's inverse: every job type written and read back
// gives the lines it was written with, and what a job file written by hand
// (or by another writer) may hold is read as its readers expect.
#include <gtest/gtest.h>

#include "platform/core/files.h"
#include "suite/job.h"
#include "tests/support/large_job_file.h"
#include "tests/support/test_env.h"

namespace jobfile {
namespace {

Job fullJob() {
  Job job;
  job.autoloader = "20240101000001";
  job.clientId = "host|user";
  job.jobTitle = "Title = with an equals sign";
  job.priority = 5;
  job.disc = "DVD DL";
  job.fileSystem = "ISO9660 JOLIET";
  job.copies = 12;
  job.timeout = 240;
  job.speed = "16.0 X";
  job.label = "";  // an empty title stays empty
  job.printLabel = "/labels/a label.jvd";
  job.quality = 2;
  job.fieldTexts = {"Disc 1/3", "", "Ölçü"};
  job.autoErase = true;
  job.emulation = Emulation::EmulateBeforeBurning;
  job.verify = true;
  job.cdGapless = true;
  job.cdText = true;
  job.audioArtist = "Artist";
  job.audioTitle = "";
  job.audioTracks = {{"/music/01.wav", "A", "One"}, {"/music/02.wav", "", ""}};
  job.imageFile = "/images/disc.mds";
  job.data = {{"top.txt", "/src/top.txt"}, {"SUB/EMPTY", ""}, {"SUB/b.txt", "/src/with = sign"}};
  return job;
}

TEST(ReadJob, EveryJobTypeReadBackIsTheJobItWasWrittenFrom) {
  const JobKind kinds[] = {JobKind::BurnData,    JobKind::DataToImage, JobKind::BurnImage,
                           JobKind::CopyDisc,    JobKind::CopyAudioCD, JobKind::BurnAudio};
  for (JobKind kind : kinds) {
    SCOPED_TRACE(jobTypeText(kind));
    Job job = fullJob();
    if (kind == JobKind::CopyAudioCD)
      for (AudioTrack& track : job.audioTracks) track.artist = track.title = "";
    const auto lines = jobLines(job, kind);
    ASSERT_TRUE(lines);
    const ReadJob read = readJob(*lines);
    EXPECT_EQ(jobLines(read.job, kind), lines);
    EXPECT_EQ(read.jobType, jobTypeText(kind));
    EXPECT_TRUE(read.badNumbers.empty());
    // And through the file's bytes.
    EXPECT_EQ(jobLines(readJob(parse(encode(*lines))).job, kind), lines);
  }
  // Without printing and options the keys stay away, and come back so.
  Job plain = fullJob();
  plain.printLabel.reset();
  plain.autoErase = plain.verify = false;
  plain.emulation = Emulation::EmulateOnly;
  const auto lines = jobLines(plain, JobKind::BurnData);
  const ReadJob read = readJob(*lines);
  EXPECT_FALSE(read.job.printLabel);
  EXPECT_EQ(read.job.emulation, Emulation::EmulateOnly);
  EXPECT_EQ(jobLines(read.job, JobKind::BurnData), lines);
}

TEST(ReadJob, WhatOtherWritersMayPutInIsReadAsItsReadersExpect) {
  const ReadJob read = readJob({{"JOBTYPE", "Burn Video"},
                                {"COPIES", "ten"},
                                {"TIMEOUT", " 60 "},
                                {"COPIES", "3"},
                                {"OPTION", "ignore missing file"},
                                {"OPTION", "verify"},
                                {"VIDEO SOURCE PATH", "/video"},
                                {"", "=LABEL=Hand made"},
                                {"FILE", "a/b.txt</src/b.txt"},
                                {"AUDIOPATH", "/one|two"},
                                {"PRIORITY", "2"},
                                {"PRIORITY", "high"},
                                {"QUALITY", "best"}});
  EXPECT_EQ(read.jobType, "Burn Video");
  EXPECT_FALSE(read.kind);
  EXPECT_EQ(read.job.copies, 3);  // the last value given
  EXPECT_EQ(read.job.timeout, 60);
  // COPIES=3 mends the earlier "ten"; "high" after 2 stays a bad number.
  EXPECT_EQ(read.badNumbers, (std::vector<Line>{{"PRIORITY", "high"}, {"QUALITY", "best"}}));
  EXPECT_EQ(read.job.priority, 2);
  EXPECT_FALSE(read.job.quality);
  EXPECT_TRUE(read.ignoreMissingFiles);
  EXPECT_TRUE(read.job.verify);
  EXPECT_EQ(read.videoSource, "/video");
  EXPECT_EQ(read.job.label, "Hand made");
  ASSERT_EQ(read.job.data.size(), 1u);
  EXPECT_EQ(read.job.data[0].discPath, "a/b.txt");
  EXPECT_EQ(read.job.data[0].sourcePath, "/src/b.txt");
  ASSERT_EQ(read.job.audioTracks.size(), 1u);
  EXPECT_EQ(read.job.audioTracks[0].path, "/one|two");  // not three fields: a path
  EXPECT_TRUE(readJob({{"DATA", "x<y"}, {"AUDIOPATH", "z"}}, Payload::Skip).job.data.empty());
}

// The settings of a job that names a million files are read a line at a
// time: the file is not capped, a line is, and no payload line is kept.
TEST(ReadJobSettings, AJobFileOverTheFileCapIsReadWholeKeepingOnlyItsSettings) {
  const auto path = testenv::root() / "million.ovj";
  testenv::writeLargeJobFile(
      path, {"JOBTYPE=Burn Data", "COPIES=3", "LABEL=First", "FILE=a<b", "AUDIOPATH=x"},
      kMaxJobFileBytes, {"OPTION=VERIFY", "=LABEL=Last", "=DATA=c<d"});
  ASSERT_GT(std::filesystem::file_size(path), kMaxJobFileBytes);
  std::string error;
  const auto settings = loadSettings(path, &error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(*settings, (std::vector<Line>{{"JOBTYPE", "Burn Data"},
                                          {"COPIES", "3"},
                                          {"LABEL", "First"},
                                          {"OPTION", "VERIFY"},
                                          {"", "LABEL=Last"}}));
  const auto read = readJobSettings(path, &error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->job.label, "Last");  // the file's last line was read
  EXPECT_TRUE(read->job.verify);
  EXPECT_EQ(read->job.copies, 3);
  EXPECT_TRUE(read->job.data.empty());
  // A reader of the keys before the first DATA line stops there.
  EXPECT_EQ(loadSettings(path, &error, Until::FirstData),
            (std::vector<Line>{{"JOBTYPE", "Burn Data"}, {"COPIES", "3"}, {"LABEL", "First"}}));
  // A line over the cap, or a file that cannot be read, gives nothing, and
  // the reader tells which it was.
  ReadFailure failure = ReadFailure::None;
  EXPECT_FALSE(loadSettings(path, &error, Until::End, 20, &failure));
  EXPECT_NE(error.find("longer than 20 bytes"), std::string::npos) << error;
  EXPECT_EQ(failure, ReadFailure::LineTooLong);
  EXPECT_FALSE(loadSettings(testenv::root() / "none.ovj", &error, Until::End, 20, &failure));
  EXPECT_EQ(failure, ReadFailure::CannotRead);
  EXPECT_TRUE(loadSettings(path, &error, Until::FirstData, 64, &failure));
  EXPECT_EQ(failure, ReadFailure::None);
  EXPECT_FALSE(readJobSettings(testenv::root() / "none.ovj", &error));
}

}  // namespace
}  // namespace jobfile
