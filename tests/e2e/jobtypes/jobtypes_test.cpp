// Every job type of the image burner, the eraser and the DVD-Video burner on
// the queue road: each job ends in the history with the copies it asked for,
// and the discs in the output bin hold what they should, read back by
// outside programs. A tool killed in the middle of its work costs that disc
// only: it is rejected and the job still ends with its copies.
#include "tests/e2e/jobtypes/jobtypes_fixture.h"
#include "tests/support/authored_dvd.h"

using namespace jobtypes;
using queuee2e::kInput;
using queuee2e::kOutput;

TEST_F(JobTypes, BurnImageOfThreeCopiesPutsTheImageOnEachDisc) {
  const fs::path iso = makeIso(testenv::root());
  addDiscs(4);
  startHarnel();
  startKestrin();
  auto job = jobOf("Image Job", 3);
  job.verify = true;  // the burner verifies, and the queue waits for that stage
  job.imageFile = iso.string();
  submitJob(job, jobfile::JobKind::BurnImage);
  ASSERT_TRUE(finished("Image Job"));
  EXPECT_EQ(stateOf("Image Job")->nDoneDiscs, 3);
  const auto tracks = outputTracks();
  ASSERT_EQ(tracks.size(), 3u);
  const std::string image = slurp(iso);
  for (const auto& track : tracks) EXPECT_TRUE(track == image);
  EXPECT_EQ(world_->discCount(kInput), 1u);
  EXPECT_TRUE(rejected_.empty());
}

TEST_F(JobTypes, BurnDataWithAutoEraseErasesEachRecordedDiscThenBurnsIt) {
  testenv::addRecordedDiscs(*world_, 4, "dvd-rw");
  startHarnel();
  startKestrin();
  auto job = jobOf("Erase Job", 3);
  job.autoErase = true;
  job.data = {{"readme.txt", (source_ / "readme.txt").string()},
              {"docs/notes.txt", (source_ / "docs" / "notes.txt").string()}};
  submitJob(job, jobfile::JobKind::BurnData);
  ASSERT_TRUE(finished("Erase Job"));
  EXPECT_EQ(stateOf("Erase Job")->nDoneDiscs, 3);
  expectGoodCopies(3);
  for (const auto& disc : world_->discsIn(kOutput)) {
    const auto medium = sim::readMedium(disc.folder);
    EXPECT_EQ(medium->type, 7) << "a DVD-RW erased and burned";
  }
  EXPECT_TRUE(rejected_.empty());
  EXPECT_EQ(world_->discCount(kInput), 1u);
}

// The job verifies: the burner does, and the queue waits for that stage.
TEST_F(JobTypes, BurnVideoOfTwoCopiesPlaysBackAsTheAuthoredDvd) {
  const fs::path movie = testenv::authorDvdVideo(testenv::root() / "movie");
  addDiscs(3);
  startHarnel();
  startKestrin();
  submitLines("Video Job", {{"AUTOLOADER", robotId_},
                            {"JOBTYPE", "Burn Video"},
                            {"JOBTITLE", "Video Job"},
                            {"DISC", "DVD"},
                            {"COPIES", "2"},
                            {"SPEED", "MAX"},
                            {"LABEL", "HOLIDAY"},
                            {"OPTION", "VERIFY"},
                            {"VIDEO SOURCE PATH", movie.string()}});
  ASSERT_TRUE(finished("Video Job"));
  EXPECT_EQ(stateOf("Video Job")->nDoneDiscs, 2);
  const auto discs = world_->discsIn(kOutput);
  ASSERT_EQ(discs.size(), 2u);
  int n = 0;
  for (const auto& disc : discs) {
    const fs::path track = disc.folder / sim::trackFileName(1);
    EXPECT_EQ(sim::readMedium(disc.folder)->volumeLabel, "HOLIDAY");
    EXPECT_NE(testenv::dvdTitles(track).find("Title: 01"), std::string::npos);
    const fs::path mirror =
        testenv::mirrorDvdVideo(track, testenv::root() / ("mirror" + std::to_string(++n)));
    ASSERT_FALSE(mirror.empty());
    for (const auto& file : fs::directory_iterator(movie / "VIDEO_TS"))
      EXPECT_TRUE(slurp(mirror / file.path().filename()) == slurp(file.path()))
          << file.path().filename();
  }
  EXPECT_TRUE(rejected_.empty());
}

// A tool killed mid-work: the queue manager notices its end without a final
// record at once, rejects that disc and goes on; the job ends with exactly
// its copies, each one good.
TEST_F(JobTypes, AKilledImageBurnerCostsOneDiscAndTheJobEndsWithItsCopies) {
  slowWorld();
  const fs::path iso = makeIso(testenv::root(), 3000000);
  addSnugDiscs(4, 5, std::filesystem::file_size(iso));
  startHarnel();
  startKestrin();
  watchKestrin();
  auto job = jobOf("Killed Image", 2);
  job.imageFile = iso.string();
  submitJob(job, jobfile::JobKind::BurnImage);
  ASSERT_TRUE(relayed("Corvath", "Progress"));
  ASSERT_TRUE(killTool("Corvath"));
  ASSERT_TRUE(finished("Killed Image"));
  EXPECT_EQ(stateOf("Killed Image")->nDoneDiscs, 2);
  const std::string image = slurp(iso);
  for (const auto& track : outputTracks()) EXPECT_TRUE(track == image);
  EXPECT_EQ(world_->discCount(kOutput), 2u);
  EXPECT_EQ(rejected_.size(), 1u);
}

TEST_F(JobTypes, AKilledEraserCostsOneDiscAndTheJobEndsWithItsCopies) {
  slowWorld();
  testenv::addRecordedDiscs(*world_, 4, "dvd-rw");
  startHarnel();
  startKestrin();
  watchKestrin();
  auto job = jobOf("Killed Erase", 2);
  job.autoErase = true;
  job.data = {{"readme.txt", (source_ / "readme.txt").string()}};
  submitJob(job, jobfile::JobKind::BurnData);
  ASSERT_TRUE(relayed("Eraser", "Start"));
  ASSERT_TRUE(killTool("Eraser"));
  ASSERT_TRUE(finished("Killed Erase"));
  EXPECT_EQ(stateOf("Killed Erase")->nDoneDiscs, 2);
  EXPECT_EQ(world_->discCount(kOutput), 2u);
  EXPECT_EQ(rejected_.size(), 1u);
}

TEST_F(JobTypes, AKilledDvdVideoBurnerCostsOneDiscAndTheJobEndsWithItsCopies) {
  slowWorld();
  const fs::path movie = testenv::authorDvdVideo(testenv::root() / "movie", 8);
  addSnugDiscs(4, 5, std::filesystem::file_size(movie / "VIDEO_TS" / "VTS_01_1.VOB") * 6 / 5);
  const auto discs = serialsInWorld();
  startHarnel();
  startKestrin();
  watchKestrin();
  submitLines("Killed Video", {{"AUTOLOADER", robotId_},
                               {"JOBTYPE", "Burn Video"},
                               {"JOBTITLE", "Killed Video"},
                               {"DISC", "DVD"},
                               {"COPIES", "2"},
                               {"VIDEO SOURCE PATH", movie.string()}});
  ASSERT_TRUE(relayed("Lumerra", "Progress"));
  ASSERT_TRUE(killTool("Lumerra"));
  ASSERT_TRUE(finished("Killed Video"));
  EXPECT_EQ(stateOf("Killed Video")->nDoneDiscs, 2);
  EXPECT_EQ(world_->discCount(kOutput), 2u);
  EXPECT_EQ(rejected_.size(), 1u);
  EXPECT_EQ(serialsInWorld(), discs) << "a disc came or went";
}
