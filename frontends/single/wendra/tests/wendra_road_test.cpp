// The erase program's road with the robots manager and the eraser running
// on the simulated world: every rewritable disc of the input bin erased and
// in the output bin, a write-once disc rejected; an eraser killed mid-erase
// costs only its disc.
#include "devices/sim/medium.h"
#include "frontends/single/common/tests/single_road.h"
#include "frontends/single/wendra/wendra_app.h"

using namespace std::chrono_literals;

namespace {

void addDiscs(const sim::World& world, int count, const char* type) {
  const int code = sim::discTypeByName(type).value();
  world.addDiscs(testenv::kInputBin, count, [&] { return sim::Medium::recordedDisc(code, 2048); });
}

class WendraRoad : public singletest::SingleRoad<wendra::WendraApp> {
 protected:
  WendraRoad() : SingleRoad("Wendra") {}
};

}  // namespace

TEST_F(WendraRoad, FourRewritableDiscsAreErasedFullyAndADvdRIsRejected) {
  ASSERT_NO_FATAL_FAILURE(startRoad([](sim::Durations& d) { d.blankMs = 2000; }));
  // Loaded top first: two DVD-RW, the DVD-R, two DVD+RW.
  addDiscs(*world, 2, "dvd+rw");
  addDiscs(*world, 1, "dvd-r");
  addDiscs(*world, 2, "dvd-rw");
  app->cbxEraseType = 1;
  app->nextClicked();
  ASSERT_TRUE(testenv::pumpUntil([&] { return runOver(); }, 240s));
  // Both writers may have asked the empty bin for a disc: every such load is
  // answered, its row told, though the run ended at the first answer.
  ASSERT_TRUE(testenv::pumpUntil(
      [&] {
        for (const auto& row : app->cycle().rows())
          if (row.status == "Loading") return false;
        return true;
      },
      60s));
  EXPECT_EQ(world->discCount(testenv::kOutputBin), 4u);
  EXPECT_EQ(world->discCount(testenv::kReject), 1u);
  EXPECT_EQ(world->discCount(testenv::kInputBin), 0u);
  for (const sim::DiscRef& disc : world->discsIn(testenv::kOutputBin)) {
    const auto medium = sim::readMedium(disc.folder);
    ASSERT_TRUE(medium);
    EXPECT_TRUE(medium->blank) << disc.serial;
  }
  const auto rejected = world->discsIn(testenv::kReject);
  ASSERT_EQ(rejected.size(), 1u);
  EXPECT_FALSE(sim::readMedium(rejected[0].folder)->blank);
  EXPECT_TRUE(memo().contains("4 discs erased."));
  EXPECT_EQ(app->erasedDiscs(), 4);
  int fullRows = 0;
  for (const auto& row : app->cycle().rows())
    fullRows += row.status != "Out of Discs" && row.columns.value(1) == "Full Erase";
  EXPECT_EQ(fullRows, 5);
  EXPECT_EQ(app->cycle().rows().back().status, "Out of Discs");
  EXPECT_FALSE(app->cycle().fatal());
}

TEST_F(WendraRoad, AnEraserKilledMidEraseCostsOnlyItsDisc) {
  // An erase that outlasts the test.
  ASSERT_NO_FATAL_FAILURE(startRoad([](sim::Durations& d) { d.blankMs = 600000; }));
  addDiscs(*world, 2, "dvd-rw");
  app->setDiscCount(false, 1);
  app->nextClicked();
  ASSERT_NO_FATAL_FAILURE(killWhenStarted("Eraser"));
  ASSERT_TRUE(testenv::pumpUntil([&] { return runOver(); }, 120s));
  EXPECT_EQ(world->discCount(testenv::kReject), 1u);
  EXPECT_TRUE(memo().contains("Eraser on E: ended without a result"));
  EXPECT_EQ(world->discCount(testenv::kInputBin), 1u);
  EXPECT_FALSE(app->cycle().fatal());
}
