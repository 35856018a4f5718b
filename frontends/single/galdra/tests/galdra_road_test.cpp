// The interleave-copy program's road with the robots manager, the
// disc-information tool, the grabber and both burners running on the
// simulated world, two writers: a data DVD with two DVD-Rs after it, an
// audio CD with a CD-R and a DVD-R after it. The copies hold their masters'
// tracks byte for byte, the DVD-R after the audio CD is rejected, and no
// work file is left in the temporary folder.
#include <filesystem>

#include "devices/sim/medium.h"
#include "frontends/single/common/tests/single_road.h"
#include "frontends/single/galdra/galdra_app.h"
#include "tests/support/disc_fixtures.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testenv::pumpUntil;

namespace {

class GaldraRoad : public singletest::SingleRoad<galdra::GaldraApp> {
 protected:
  GaldraRoad() : SingleRoad("Galdra") {}
  // The track files of the discs in the output bin with `type`.
  std::vector<std::vector<std::string>> tracksOf(const std::string& type) {
    return testenv::trackBytesOf(*world, testenv::kOutputBin, type);
  }
};

}  // namespace

TEST_F(GaldraRoad, EachMastersBlanksGetItsCopyAndABlankOfAnotherTypeIsRejected) {
  ASSERT_NO_FATAL_FAILURE(startRoad());
  // Loaded top first.
  testenv::addBlankDiscs(*world, 1, "dvd-r");
  testenv::addBlankDiscs(*world, 1, "cd-r");
  testenv::addAudioDisc(*world, 4, 300);
  testenv::addBlankDiscs(*world, 2, "dvd-r");
  const std::string iso =
      testenv::isoImageOf(testenv::smallTree(testenv::root() / "dvd", 1), "MASTER");
  testenv::addDataDisc(*world, "dvd-rom", "MASTER", iso);
  app->processClicked();
  ASSERT_TRUE(pumpUntil([&] { return runOver(); }, 300s));

  EXPECT_EQ(world->discCount(testenv::kOutputBin), 5u);
  EXPECT_EQ(world->discCount(testenv::kReject), 1u);
  const auto copies = tracksOf("dvd-r");
  ASSERT_EQ(copies.size(), 2u);
  for (const auto& tracks : copies) {
    ASSERT_FALSE(tracks.empty());
    EXPECT_TRUE(tracks[0].starts_with(iso)) << "a DVD copy differs from its master";
  }
  const auto cds = tracksOf("cd-r");
  ASSERT_EQ(cds.size(), 2u);  // the master and its copy
  for (const auto& tracks : cds) {
    ASSERT_EQ(tracks.size(), 4u);
    for (int n = 1; n <= 4; ++n)
      EXPECT_TRUE(tracks[std::size_t(n - 1)] == testenv::audioTrackBytes(n, 300)) << n;
  }
  const auto rejected = world->discsIn(testenv::kReject);
  ASSERT_EQ(rejected.size(), 1u);
  EXPECT_EQ(sim::readMedium(rejected[0].folder)->type, sim::discTypeByName("dvd-r"));
  EXPECT_TRUE(memo().contains("CD-R / DVD-R rejecting"));
  EXPECT_TRUE(app->workFiles().empty());
  for (const auto& entry : fs::directory_iterator(app->tempFolder))
    EXPECT_FALSE(entry.path().filename().string().starts_with(app->selectedAutoloader()))
        << entry.path();
  EXPECT_FALSE(app->cycle().fatal());
}

// Two programs and one robot: the first step shows the robot as a
// reservation would find it while another program takes and releases it,
// and a Next refused meanwhile ("Occupied") is offered again within seconds
// of the release.
TEST_F(GaldraRoad, TheRobotPageFollowsAnotherProgramsHoldAndOffersNextAgainAtItsRelease) {
  ASSERT_NO_FATAL_FAILURE(openRoad());
  const auto shows = [&](const char* status, bool next) {
    return pumpUntil(
        [&] {
          return app->autoloaderView().status == status && app->buttons().next.enabled == next;
        },
        30s);
  };
  ASSERT_TRUE(shows("Free", true));
  testenv::Listener other("Road Other Program");
  ASSERT_TRUE(other.claimed());
  const std::string robot = app->selectedAutoloader();
  const auto otherCommand = [&](const std::string& action) {
    const std::string line =
        "--caller \"Road Other Program\" --action " + action + " --target " + robot;
    EXPECT_EQ(plat::mailbox::send(suite::kRobotManagerCaption, 0, line + '\0'),
              plat::mailbox::SendResult::Delivered);
    const auto answer = other.nextRecord(
        [&](const plat::NotifyMessage& r) { return plat::actionText(r) == action; }, 30s);
    return answer ? plat::resultText(*answer) : std::string();
  };

  ASSERT_EQ(otherCommand("Reserve"), "OK");
  EXPECT_TRUE(shows("Occupied", false)) << "the step kept showing the robot free";
  ASSERT_EQ(otherCommand("Release"), "OK");
  ASSERT_TRUE(shows("Free", true));

  // Next clicked before the step saw the robot taken.
  ASSERT_EQ(otherCommand("Reserve"), "OK");
  app->nextClicked();
  ASSERT_TRUE(pumpUntil([&] { return !app->reserving(); }, 30s));
  ASSERT_TRUE(shows("Occupied", false));
  EXPECT_EQ(app->step(), 0);
  ASSERT_EQ(otherCommand("Release"), "OK");
  EXPECT_TRUE(shows("Free", true)) << "the refused Next never came back";
  app->nextClicked();
  EXPECT_TRUE(pumpUntil([&] { return app->step() == 1; }, 30s));
}

// Closed with the close box while the first copy burns, then OK: the
// program ends once the discs in work have left (the blank loaded meanwhile
// is not burned), with no disc in a writer and the blanks not loaded still
// in the input bin.
TEST_F(GaldraRoad, ClosedMidRunLeavesNoDiscInAWriter) {
  ASSERT_NO_FATAL_FAILURE(startRoad([](sim::Durations& d) {
    d.moveMs = 1000;
    d.burnMs = 6000;
    d.verifyMs = 3000;
  }));
  testenv::addBlankDiscs(*world, 5, "dvd-r");
  const std::string iso =
      testenv::isoImageOf(testenv::smallTree(testenv::root() / "dvd", 1), "MASTER");
  testenv::addDataDisc(*world, "dvd-rom", "MASTER", iso);
  app->processClicked();
  ASSERT_TRUE(pumpUntil([&] { return app->copiesOfMaster() >= 1; }, 120s));
  ASSERT_TRUE(closeMidRun(120s));
  expectWritersEmptied(6);
}
