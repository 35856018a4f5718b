// Every option of a job file reaches the image burner in its action value.
#include "queue/engine/burner_options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/text.h"
#include "suite/jobfile.h"
#include "tests/support/test_env.h"

using kestrin::JobRecord;

// Turns small job files into the two answers checked here: the action string handed to the image
// burner, and the text naming what is wrong with a video job's source, empty when nothing is. Both
// tests write real files under the test root, so each case goes through saving and reading back.
TEST(ImageBurnerAction, CarriesTheJobFilesOptions) {
  struct Case {
    std::vector<std::string> options;
    const char* action;
  };
  // VERIFY becomes a suffix and AUTOERASE leaves no trace: AUTOERASE, EMULATE and VERIFY together
  // give "EMULATE/VERIFY". With no mode option the action starts with "burn".
  const Case cases[] = {
      {{}, "burn"},
      {{"VERIFY"}, "burn/VERIFY"},
      {{"EMULATE"}, "EMULATE"},
      {{"EMULATEBURN", "VERIFY"}, "EMULATEBURN/VERIFY"},
      {{"AUTOERASE", "EMULATE", "VERIFY"}, "EMULATE/VERIFY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    std::vector<jobfile::Line> lines = {{"JOBTYPE", "Burn Image"}};
    for (const auto& o : c.options) lines.push_back({"OPTION", o});
    lines.push_back({"IMAGEFILE", "/images/disc.iso"});
    const auto file = testenv::root() / "job.ovj";
    ASSERT_TRUE(jobfile::save(file, lines));
    JobRecord r;
    plat::copyToField(r.szJobFile, file.string());
    EXPECT_EQ(kestrin::imageBurnerAction(r), c.action);
  }
  // A job file gone: the record's own flags still reach the burner.
  JobRecord r;
  plat::copyToField(r.szJobFile, (testenv::root() / "gone.ovj").string());
  r.bVerify = true;
  EXPECT_EQ(kestrin::imageBurnerAction(r), "burn/VERIFY");
}

TEST(VideoSourceProblem, ADvdVideoJobNeedsItsVideoTsFolder) {
  const auto movie = testenv::root() / "movie";
  std::filesystem::create_directories(movie / "VIDEO_TS");
  // Each call overwrites the same video.ovj, so a returned path stands for the latest source only
  // and must be checked before the next call.
  const auto job = [](const std::string& source) {
    const auto file = testenv::root() / "video.ovj";
    EXPECT_TRUE(jobfile::save(file, {{"JOBTYPE", "Burn Video"}, {"VIDEO SOURCE PATH", source}}));
    return file;
  };
  EXPECT_NE(kestrin::videoSourceProblem(job(movie.string())), "") << "no VIDEO_TS.IFO yet";
  // The folder alone was refused above; this file's presence is what turns the same source into an
  // accepted one.
  std::ofstream(movie / "VIDEO_TS" / "VIDEO_TS.IFO") << "ifo";
  EXPECT_EQ(kestrin::videoSourceProblem(job(movie.string())), "");
  EXPECT_NE(kestrin::videoSourceProblem(job("")), "");
  EXPECT_NE(kestrin::videoSourceProblem(job((testenv::root() / "gone").string())), "");
  EXPECT_NE(kestrin::videoSourceProblem(testenv::root() / "none.ovj"), "");
}
