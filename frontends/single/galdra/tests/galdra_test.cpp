// The interleave-copy program on fake peers: masters read into work files
// in slots, blanks burned from the latest master at the speed chosen, the
// discs it rejects, and work files kept while a burn reads them and freed
// after their last burn.
#include <gtest/gtest.h>

#include <fstream>

#include "frontends/single/common/tests/single_fixture.h"
#include "frontends/single/galdra/galdra_app.h"
#include "tests/support/disc_fixtures.h"
#include "tests/support/event_pump.h"

namespace fs = std::filesystem;
using frontendtest::pumpUntil;
using singletest::argument;

TEST(BlankFits, EveryMarkOfTheMasterMustBeOnTheBlank) {
  struct Case {
    const char *master, *blank;
    bool fits;
  };
  for (const Case c :
       {Case{"DVD+R DL", "DVD+R", false}, Case{"DVD-ROM", "DVD+R DL", true},
        Case{"DVD-ROM", "DVD-R", true}, Case{"CD-R", "DVD-R", false}, Case{"CD-ROM", "CD-RW", true},
        Case{"BD-R", "DVD-R", false}, Case{"BD-ROM", "BD-RE", true}})
    EXPECT_EQ(galdra::blankFits(c.master, c.blank), c.fits) << c.master << " / " << c.blank;
}

namespace {

class GaldraTest : public singletest::SingleTest<galdra::GaldraApp> {
 protected:
  GaldraTest() : SingleTest("Galdra") {}
  void SetUp() override {
    SingleTest::SetUp();
    owner.workSpace.freeBytes = [this](const fs::path&) -> std::optional<std::uint64_t> {
      return freeMB * 1024 * 1024;
    };
    owner.speed = "16.0 X";
    owner.processClicked();
    ASSERT_EQ(owner.step(), 2);
  }
  // The writer the cycle loads next (its load waits for the answer).
  std::string next() {
    std::string drive;
    EXPECT_TRUE(pumpUntil([&] {
      for (const auto& w : owner.cycle().writers())
        if (w.awaitingAnswer && w.lastCommand == drivecycle::Writer::Command::Load) drive = w.drive;
      return !drive.empty();
    })) << memo().toStdString();
    return drive;
  }
  // The next disc loaded and its disc information answered; its drive.
  std::string testrel(const std::string& type, const std::string& info,
                      const std::function<void()>& beforeAnswer = {}) {
    const std::string drive = next();
    discIn(drive);
    if (beforeAnswer) beforeAnswer();
    post("Testrel", drive, drive + " SIM", type, info);
    return drive;
  }
  // The `nth` start of `program` on `drive`, waited for.
  plat::ProgramStart started(const std::string& program, const std::string& drive, int nth = 0) {
    plat::ProgramStart found;
    EXPECT_TRUE(pumpUntil([&] {
      int n = nth;
      for (const auto& run : toolRuns)
        if (run.program.filename() == program && argument(run, "--target") == drive && n-- == 0) {
          found = run;
          return true;
        }
      return false;
    })) << program
        << " on " << drive;
    return found;
  }
  // A master read into its slot image by the (fake) grabber.
  fs::path grabbed(const std::string& drive, int nth = 0) {
    const fs::path image = argument(started("Grevik", drive, nth), "--source");
    std::ofstream(image) << "image of " << drive;
    const int unloads = commands("unload");
    post("Grevik", drive, "grab", "OK", image.string());
    EXPECT_TRUE(pumpUntil([&] { return commands("unload") == unloads + 1; }));
    robot("unload", drive);
    return image;
  }
  std::uint64_t freeMB = 5000;
};

}  // namespace

TEST_F(GaldraTest, BlanksAfterAMasterAreBurnedFromItsImageAtTheSpeedChosen) {
  const std::string m = testrel("DVD-ROM", "MASTER\nUsed Space=650.25");
  EXPECT_EQ(commands("load"), 1);  // nothing else loads while the master is read
  const fs::path image = grabbed(m);
  EXPECT_EQ(image, owner.tempFolder / (frontendtest::kRobotId + "_0.iso"));
  EXPECT_EQ(row(0).columns, (QStringList{"MASTER", "DVD-ROM", "650.25"}));
  EXPECT_EQ(owner.mastersGrabbed(), 1);
  const std::string b1 = testrel("DVD-R", "Blank\n4489.25 MB");
  const plat::ProgramStart burn = started("Corvath", b1);
  EXPECT_EQ(argument(burn, "--source"), image.string());
  EXPECT_EQ(argument(burn, "--speed"), "16.0 X");
  EXPECT_EQ(row(0).status, "Copy 1");
  const std::string b2 = testrel("DVD+R DL", "Blank\n8152.00 MB");  // loaded while b1 burns
  EXPECT_NE(b1, b2);
  started("Corvath", b2);
  EXPECT_EQ(row(0).status, "Copy 2");
  EXPECT_TRUE(memo().contains("Source Disc Type: DVD-ROM; Detected: DVD+R DL"));
  post("Corvath", b2, "burn", "Error", "Write");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 1; }));
  EXPECT_EQ(owner.copiesOfMaster(), 1);
  EXPECT_TRUE(memo().contains(QString::fromStdString("Burn error in " + b2)));
  // The good burn is a copy made, its bar full, and the log counts it.
  post("Corvath", b1, "burn", "Progress", "40");
  post("Corvath", b1, "burn", "OK", "");
  ASSERT_TRUE(pumpUntil([&] { return commands("unload") == 2; }));
  EXPECT_EQ(owner.discsCopied(), 1);
  EXPECT_TRUE(memo().contains("1 disc copied.")) << memo().toStdString();
  EXPECT_EQ(owner.writerProgress(writer(b1)), 100);
  // The input bin runs empty: the log's last word is the count.
  robot("reject", b2);
  robot("unload", b1);
  std::string loading;
  ASSERT_TRUE(pumpUntil([&] {
    for (const drivecycle::Writer& w : owner.cycle().writers())
      if (w.awaitingAnswer && w.lastCommand == drivecycle::Writer::Command::Load) loading = w.drive;
    return !loading.empty();
  }));
  robot("load", loading, "Error", "No disc");
  ASSERT_TRUE(pumpUntil([&] { return memo().contains("Input bin empty."); }));
  EXPECT_TRUE(memo().endsWith("1 disc copied.")) << memo().toStdString();
}

// Each blank is copied from the master before it in the input bin, whichever
// disc its drive identifies first: while a loaded disc is not known yet as a
// master or a blank (a loaded machine reads the next master's disc
// information slowly), no disc after it loads.
TEST_F(GaldraTest, NoDiscLoadsWhileTheDiscBeforeItIsNotKnownYet) {
  grabbed(testrel("DVD-ROM", "A\nUsed Space=10.00"));
  const std::string burner = testrel("DVD-R", "Blank\n4489.25 MB");
  started("Corvath", burner);
  const std::string second = next();  // loaded while the blank burns: the next master
  discIn(second);
  post("Corvath", burner, "burn", "OK", "");
  ASSERT_TRUE(pumpUntil([&] { return commands("unload") == 2; }));
  robot("unload", burner);
  ASSERT_TRUE(testenv::pumpUntilIdle());
  EXPECT_EQ(commands("load"), 3) << "a disc loaded before the one before it was known";
  post("Testrel", second, second + " SIM", "CD-ROM", "B\nUsed Space=10.00");
  const fs::path b = grabbed(second);
  const std::string blank = testrel("CD-R", "Blank\n702.82 MB");
  EXPECT_EQ(argument(started("Corvath", blank, blank == burner ? 1 : 0), "--source"), b.string());
}

TEST_F(GaldraTest, BlanksWithoutAGoodMasterOrOfAnotherTypeAreRejected) {
  std::string d = testrel("DVD-R", "Blank\n4489.25 MB");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 1; }));
  EXPECT_TRUE(memo().contains(QString::fromStdString("Non-empty disc expected in " + d)));
  robot("reject", d);
  grabbed(testrel("DVD+R DL", "MASTER\nUsed Space=4000.00"));
  d = testrel("DVD+R", "Blank\n4489.25 MB");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 2; }));
  EXPECT_TRUE(memo().contains(QString::fromStdString("DVD+R DL / DVD+R rejecting " + d)));
  robot("reject", d);
  // A disc Testrel cannot read may have been the next master: it ends the
  // one before, and the blank after it is no copy of that one.
  d = testrel("Error", "Drive");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 3; }));
  robot("reject", d);
  testrel("DVD+R DL", "Blank\n8152.00 MB");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 4; }));
  EXPECT_EQ(starts("Corvath"), 0);
  EXPECT_EQ(owner.mastersGrabbed(), 0);
}

TEST_F(GaldraTest, AMasterWithoutRoomOrWhoseGrabFailsIsRejectedAndEndsThePrevious) {
  freeMB = 600;
  std::string d = testrel("DVD-ROM", "BIG\nUsed Space=650.25");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 1; }));
  EXPECT_EQ(starts("Grevik"), 0);
  EXPECT_TRUE(memo().contains(
      QString::fromStdString("No enough free space in the hard drives. (" + d + ")")));
  EXPECT_EQ(row(0).status, "Error");
  robot("reject", d);
  freeMB = 5000;
  grabbed(testrel("DVD-ROM", "SMALL\nUsed Space=10.00"));
  d = testrel("DVD-ROM", "MULTI\nUsed Space=10.00");
  started("Grevik", d, d == "E:" ? 1 : 0);
  post("Grevik", d, "grab", "Error", "Multi-Session not supported");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 2; }));
  EXPECT_TRUE(memo().contains("Multi-Session not supported"));
  EXPECT_EQ(owner.mastersGrabbed(), 0);
  EXPECT_TRUE(owner.workFiles().empty());
  robot("reject", d);
  testrel("DVD-R", "Blank\n4489.25 MB");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 3; }));
}

TEST_F(GaldraTest, WorkFilesStayWhileABurnReadsThemAndGoAfterItsLastBurn) {
  const fs::path a = grabbed(testrel("DVD-ROM", "A\nUsed Space=10.00"));
  const std::string burner = testrel("DVD-R", "Blank\n4489.25 MB");  // burns from A's image
  started("Corvath", burner);
  const std::string second = testrel("CD-ROM", "B\nUsed Space=10.00");  // the next master
  ASSERT_NE(second, burner);
  const fs::path b = grabbed(second);
  EXPECT_NE(a, b);
  EXPECT_TRUE(fs::exists(a));  // the burn still reads it
  post("Corvath", burner, "burn", "OK", "");
  ASSERT_TRUE(pumpUntil([&] { return !fs::exists(a); }));
  EXPECT_TRUE(fs::exists(b));
  robot("unload", burner);

  // An audio master: WAV files and their list, burned by the audio burner.
  const std::string audio = testrel("CD-R", "\nUsed Space=40.00\nAudio track");
  fs::path mds;
  ASSERT_TRUE(pumpUntil([&] {
    for (const auto& run : toolRuns)
      if (argument(run, "--source").ends_with(".mds")) mds = argument(run, "--source");
    return !mds.empty();
  }));
  const std::string base = mds.stem().string();
  for (int n = 1; n <= 3; ++n)
    std::ofstream(owner.tempFolder / (base + "_" + std::to_string(n) + ".wav")) << n;
  post("Grevik", audio, "grab", "OK", "Waves\n" + base);
  ASSERT_TRUE(pumpUntil([&] { return !fs::exists(b); }));  // superseded, no burn reads it
  robot("unload", audio);
  const std::string cd = testrel("CD-R", "Blank\n702.82 MB");
  const plat::ProgramStart burn = started("Sundral", cd);
  const fs::path list = argument(burn, "--source");
  EXPECT_EQ(list, owner.tempFolder / (base + ".audiocd"));
  EXPECT_EQ(argument(burn, "--speed"), "16.0 X");
  EXPECT_TRUE(testenv::fileBytes(list).starts_with("\xFF\xFE"));
  EXPECT_EQ(owner.workFiles().size(), 4u);  // three WAVs and the list
  // The run ends at the empty bin; the last burn's end frees the rest.
  robot("load", next(), "Error", "No disc");
  EXPECT_TRUE(owner.cycle().runEnded());
  EXPECT_EQ(owner.workFiles().size(), 4u);
  post("Sundral", cd, "burn", "OK", "");
  ASSERT_TRUE(pumpUntil([&] { return owner.workFiles().empty(); }));
}

// A tool that is missing, or ends without its final record, is that disc's
// error at once.
TEST_F(GaldraTest, AMissingBurnerOrSilentGrabberRejectsItsDiscAtOnce) {
  std::string d = testrel("DVD-ROM", "A\nUsed Space=10.00");
  started("Grevik", d);
  exits.back()(-9);
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 1; }));
  EXPECT_TRUE(
      memo().contains(QString::fromStdString("Grevik on " + d + " ended without a result")));
  EXPECT_TRUE(owner.workFiles().empty());
  robot("reject", d);
  grabbed(testrel("DVD-ROM", "A\nUsed Space=10.00"), 1);
  d = testrel("DVD-R", "Blank\n4489.25 MB", [&] { toolStarts = false; });
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 2; }));
  EXPECT_TRUE(memo().contains(QString::fromStdString("Corvath cannot be started for " + d)));
  EXPECT_EQ(owner.copiesOfMaster(), 0);
}
