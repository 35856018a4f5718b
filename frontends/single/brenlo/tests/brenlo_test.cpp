// The disc-to-hard-disk program on fake peers: each disc's files copied
// into a folder of its own, in parallel, a failed copy deleting only its
// own folder, the discs it rejects, and the delay setting.
#include <gtest/gtest.h>

#include <fstream>

#include "frontends/single/brenlo/brenlo_app.h"
#include "frontends/single/common/tests/single_fixture.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "tests/support/disc_fixtures.h"

namespace fs = std::filesystem;
using frontendtest::pumpUntil;

// Drives the owner without real drives or tools: the delay setting goes through the registry, and
// the disc tests play the peers by hand. A fixture brings the owner to a started run, then each
// test posts the information tool's answers and pumps events until the expected robot command
// appears. The copies themselves are real, made by the owner's threads from small trees on disk.
// Results are read from the log, the report rows and the saving folder.
TEST(DelaySetting, IsReadAsWrittenAndZeroWhenMissingOrNoNumber) {
  EXPECT_EQ(brenlo::ReadDelaySetting(), 0);
  brenlo::WriteDelaySetting(5);
  EXPECT_EQ(brenlo::ReadDelaySetting(), 5);
  plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                            std::string(suite::kApplicationsKey) + "\\Disc to HDD")
      ->setString("Delay", "soon");
  EXPECT_EQ(brenlo::ReadDelaySetting(), 0);
}

namespace {

// Leaves each test with a run already started and two sources, the first for E: and the second for
// F:. Tests change sources and freeMB afterwards, and the callbacks see the new values because
// they read the members at each call.
class BrenloTest : public singletest::SingleTest<brenlo::BrenloApp> {
 protected:
  BrenloTest() : SingleTest("Brenlo") {}
  void SetUp() override {
    SingleTest::SetUp();
    saving = testenv::root() / "saved";
    fs::create_directories(saving);
    // Replaces the real free space, so that the outcome does not depend on the machine's disk.
    owner.saving.paths.freeBytes = [this](const fs::path&) -> std::optional<std::uint64_t> {
      return freeMB * 1024 * 1024;
    };
    owner.saving.btnAddClick(saving);
    owner.discFolder = [this](int w) { return sources[std::size_t(w)]; };
    sources = {testenv::smallTree(testenv::root() / "discE", 1),
               testenv::smallTree(testenv::root() / "discF", 2)};
    // Moves from the saving paths to the settings step; processClicked does nothing at any other
    // step.
    owner.nextClicked();
    owner.processClicked();
    ASSERT_EQ(owner.step(), 3);
  }
  // The disc must be reported before the answer is posted, as the owner drops an answer for a
  // writer that has no newly detected disc.
  void testrel(const std::string& drive, const std::string& type, const std::string& info) {
    discIn(drive);
    post("Testrel", drive, drive + " SIM", type, info);
  }
  fs::path saving;
  std::vector<fs::path> sources;
  std::uint64_t freeMB = 5000;
};

}  // namespace

TEST_F(BrenloTest, TwoDiscsOfOneLabelGetTwoFoldersAndAFailedCopySparesTheOther) {
  // The folder does not exist, so the copy starts and then fails, after its own target folder has
  // been claimed.
  sources[1] = testenv::root() / "unreadable";  // F:'s copy fails
  // E: is answered first and so claims "Disc", which leaves "Disc(1)" to F:.
  testrel("E:", "DVD-ROM", "Disc\nUsed Space=0.20");
  testrel("F:", "DVD-ROM", "Disc\nUsed Space=0.20");
  ASSERT_TRUE(pumpUntil([&] { return commands("unload") == 1; }));
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 1; }, 20000));
  const auto diff = testenv::run("/usr/bin/diff", {"-r", sources[0].string(), (saving / "Disc").string()});
  EXPECT_EQ(diff.exitCode, 0) << diff.out;
  // The folder of the failed copy is gone, while the one beside it was just found equal to its
  // source.
  EXPECT_FALSE(fs::exists(saving / "Disc(1)"));
  EXPECT_TRUE(memo().contains("Copy Finish!"));
  EXPECT_TRUE(memo().contains("Copy Error!"));
  EXPECT_TRUE(
      memo().contains(QString::fromStdString("Delete data from " + (saving / "Disc(1)").string())));
  // The row names the folder the files went to; the log counts the discs.
  EXPECT_EQ(row(0).columns,
            (QStringList{"Disc", "0 MBs", QString::fromStdString((saving / "Disc").string())}));
  EXPECT_EQ(row(0).status, "OK");
  EXPECT_EQ(row(1).status, "Error");
  EXPECT_EQ(owner.writerProgress(0), 100);
  EXPECT_EQ(owner.discsCopied(), 1);
  EXPECT_TRUE(memo().contains("1 disc copied.")) << memo().toStdString();
  // The input bin runs empty: the log's last word is the count.
  robot("unload", "E:");
  robot("reject", "F:");
  std::string loading;
  // Which writer is loaded next is left to the cycle, so the test looks for the one that waits for
  // its load answer.
  ASSERT_TRUE(pumpUntil([&] {
    for (const drivecycle::Writer& w : owner.cycle().writers())
      if (w.awaitingAnswer && w.lastCommand == drivecycle::Writer::Command::Load) loading = w.drive;
    return !loading.empty();
  }));
  // This answer to the load is what makes the cycle treat the input bin as empty.
  robot("load", loading, "Error", "No disc");
  ASSERT_TRUE(pumpUntil([&] { return memo().contains("Input bin empty."); }));
  EXPECT_TRUE(memo().endsWith("1 disc copied.")) << memo().toStdString();
}

// Three discs in one run: a title with characters unfit for a folder name, a blank disc, and one
// too big for the room left.
TEST_F(BrenloTest, UnsafeTitlesBlankAndRoomlessDiscs) {
  testrel("E:", "DVD-ROM", "A:B?\nUsed Space=0.20");
  ASSERT_TRUE(pumpUntil([&] { return commands("unload") == 1; }));
  EXPECT_TRUE(fs::exists(saving / "_A_B_" / "readme.txt"));
  EXPECT_TRUE(memo().contains("Disc Title: A:B?  renamed as folder _A_B_"));
  EXPECT_EQ(owner.saving.renames, (QStringList{"A:B? renamed as folder _A_B_"}));
  testrel("F:", "DVD-R", "Blank\n4489.25 MB");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 1; }, 20000));
  EXPECT_TRUE(memo().contains("Non-empty disc expected in F:"));
  // Rejecting a blank disc is no failure of the run, but its row still ends as an error.
  EXPECT_EQ(row(1).status, "Error");  // the blank disc's own row
  EXPECT_EQ(row(0).status, "OK");
  // Both robot moves are answered so that the drives are free and E: can take another disc.
  robot("unload", "E:");
  robot("reject", "F:");
  // Exactly as much as the next disc's 100.00 MB, and still refused: room equal to the size is not
  // enough.
  freeMB = 100;
  testrel("E:", "DVD-ROM", "BIG\nUsed Space=100.00");
  // The count runs over the whole test, so the blank disc's rejection is the first of the two.
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 2; }, 20000));
  EXPECT_TRUE(memo().contains("No space for disc in E:."));
  EXPECT_FALSE(fs::exists(saving / "BIG"));
}

// An answer of the disc-information tool for a disc it was not asked about
// now (a repeated one) starts nothing and stops nothing.
TEST_F(BrenloTest, AStrayDiscInformationAnswerIsIgnored) {
  testrel("E:", "DVD-ROM", "Disc\nUsed Space=0.20");
  ASSERT_TRUE(pumpUntil([&] { return commands("unload") == 1; }));
  // The first disc is already copied and on its way out, so the writer no longer waits for an
  // answer and this title must leave no folder.
  post("Testrel", "E:", "E: SIM", "DVD-ROM", "Other\nUsed Space=0.20");
  robot("unload", "E:");
  EXPECT_FALSE(fs::exists(saving / "Other"));
  EXPECT_EQ(memo().count("Copy Finish!"), 1);
}

// With the tool unable to start, no answer will ever come. The owner must reject the disc through
// toolFailed and not wait for one.
TEST_F(BrenloTest, AMissingDiscInformationToolRejectsTheDiscAtOnce) {
  toolStarts = false;
  discIn("E:");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 1; }, 20000));
  EXPECT_TRUE(memo().contains("Testrel cannot be started for E:"));
  EXPECT_EQ(row(0).status, "Error");
}
