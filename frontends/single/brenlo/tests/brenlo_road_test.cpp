// The disc-to-hard-disk program's road with the robots manager and the
// disc-information tool running on the simulated world, two writers
// copying at once: four discs, two of them labelled alike and one under
// 1 MB, each copied into a folder of its own that `diff -r` finds equal to
// the tree its disc was made from.
#include <fstream>

#include "frontends/single/brenlo/brenlo_app.h"
#include "frontends/single/common/tests/single_road.h"
#include "tests/support/disc_fixtures.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testenv::pumpUntil;

namespace {

class BrenloRoad : public singletest::SingleRoad<brenlo::BrenloApp> {
 protected:
  BrenloRoad() : SingleRoad("Brenlo") {}
  bool same(const fs::path& a, const fs::path& b) {
    const auto diff = testenv::run("/usr/bin/diff", {"-r", a.string(), b.string()});
    if (diff.exitCode != 0) std::cerr << diff.out << diff.err;
    return diff.exitCode == 0;
  }
  // The discs' copies go into a new folder: its step filled, the run begun.
  fs::path runIntoNewFolder() {
    const fs::path saving = testenv::root() / "saved";
    fs::create_directories(saving);
    app->saving.btnAddClick(saving);
    app->nextClicked();
    app->processClicked();
    return saving;
  }
};

}  // namespace

TEST_F(BrenloRoad, EachDiscsFilesLandInAFolderOfItsOwn) {
  ASSERT_NO_FATAL_FAILURE(startRoad());
  // Loaded top first: Disc, Disc, Small, Other.
  std::vector<fs::path> trees;
  int seed = 0;
  for (const char* label : {"Other", "Small", "Disc", "Disc"}) {
    ++seed;
    const fs::path tree =
        testenv::smallTree(testenv::root() / "trees" / std::to_string(seed), seed);
    if (std::string(label) != "Small") std::ofstream(tree / "big.bin") << std::string(2 << 20, 'x');
    trees.push_back(tree);
    testenv::addDataDisc(*world, "dvd-r", label, testenv::isoImageOf(tree, label));
  }
  const fs::path saving = runIntoNewFolder();
  ASSERT_TRUE(pumpUntil([&] { return runOver(); }, 300s));
  EXPECT_EQ(world->discCount(testenv::kOutputBin), 4u);
  EXPECT_EQ(world->discCount(testenv::kReject), 0u);
  EXPECT_TRUE(same(trees[0], saving / "Other"));
  EXPECT_TRUE(same(trees[1], saving / "Small"));
  // The two discs labelled alike, in whichever order the writers took them.
  EXPECT_TRUE((same(trees[2], saving / "Disc") && same(trees[3], saving / "Disc(1)")) ||
              (same(trees[3], saving / "Disc") && same(trees[2], saving / "Disc(1)")));
  EXPECT_EQ(memo().count("Copy Finish!"), 4);
  EXPECT_FALSE(app->cycle().fatal());
}

// Closed with the close box after the first disc's copy, then OK: the
// program ends once the discs in work have left, with no disc in a writer.
TEST_F(BrenloRoad, ClosedMidRunLeavesNoDiscInAWriter) {
  ASSERT_NO_FATAL_FAILURE(startRoad([](sim::Durations& d) { d.moveMs = 1000; }));
  for (int seed = 1; seed <= 5; ++seed) {
    const std::string label = "DISC" + std::to_string(seed);
    const fs::path tree = testenv::smallTree(testenv::root() / "trees" / label, seed);
    testenv::addDataDisc(*world, "dvd-r", label, testenv::isoImageOf(tree, label));
  }
  runIntoNewFolder();
  ASSERT_TRUE(pumpUntil([&] { return world->discCount(testenv::kOutputBin) >= 1; }, 120s));
  ASSERT_TRUE(closeMidRun(120s));
  expectWritersEmptied(5);
}
