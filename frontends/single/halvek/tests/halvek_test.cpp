// The disc-to-image program on fake peers: what it reads from the
// disc-information answers, the image path it chooses (the first folder
// with room, "(n)" names claimed at once by two writers, manual names), the
// disc it rejects (blank, unreadable, no room, a failed or missing grab),
// and an audio CD saved as WAV files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <fstream>

#include "frontends/single/common/saving_page.h"
#include "frontends/single/common/tests/single_fixture.h"
#include "frontends/single/halvek/halvek_app.h"
#include "frontends/single/halvek/halvek_window.h"
#include "suite/suite_folders.h"
#include "tests/support/disc_fixtures.h"

namespace fs = std::filesystem;
using frontendtest::pumpUntil;
using halvek::DiscFacts;
using halvek::readDiscFacts;

TEST(DiscFacts, ReadsTitleSizeAndKindOfEveryAnswer) {
  struct Case {
    std::string result, info;
    DiscFacts::Kind kind;
    QString title;
    std::uint64_t mb;
    bool audio;
  };
  using K = DiscFacts::Kind;
  const Case cases[] = {
      {"DVD-ROM", "VOL1\nUsed Space=650.25", K::Recorded, "VOL1", 650, false},
      {"CD-R", "\nUsed Space=700.00\nAudio track", K::Recorded, "Unnamed", 700, true},
      {"DVD+R DL", "Blank\n8152.00 MB", K::Blank, "", 0, false},
      // A recorded disc labelled "Blank" is no blank disc.
      {"DVD-R", "Blank\nUsed Space=12.50", K::Recorded, "Blank", 12, false},
      // "Empty" and "Error" are no discs, whatever the detail line says.
      {"Empty", "", K::Unreadable, "", 0, false},
      {"Error", "Drive", K::Unreadable, "", 0, false},
      {"Error", "Drive\nUsed Space=1.00", K::Unreadable, "", 0, false},
      {"DVD-R", "", K::Unreadable, "", 0, false},
      {"DVD-R", "LABEL", K::Unreadable, "", 0, false},
  };
  for (const Case& c : cases) {
    const DiscFacts f = readDiscFacts(c.result, c.info);
    EXPECT_EQ(f.kind, c.kind) << c.result << " " << c.info;
    if (c.kind != K::Recorded) continue;
    EXPECT_EQ(f.title, c.title);
    EXPECT_EQ(f.sizeMB, c.mb);
    EXPECT_EQ(f.audio, c.audio);
  }
}

namespace {

class HalvekTest : public singletest::SingleTest<halvek::HalvekApp> {
 protected:
  HalvekTest() : SingleTest("Halvek") {}
  void SetUp() override {
    SingleTest::SetUp();
    first = testenv::root() / "images";
    fs::create_directories(first);
    // The first folder's file system has `freeMB`.
    owner.saving.paths.freeBytes = [this](const fs::path&) -> std::optional<std::uint64_t> {
      return freeMB * 1024 * 1024;
    };
    owner.saving.btnAddClick(first);
    owner.nextClicked();
    ASSERT_EQ(owner.step(), 2);
  }
  void process() {
    owner.processClicked();
    ASSERT_EQ(owner.step(), 3);
  }
  // A disc reported in `drive` and its disc information answered.
  void discWith(const std::string& drive, const std::string& type, const std::string& info) {
    discIn(drive);
    post("Testrel", drive, drive + " SIM", type, info);
  }
  // The image of the `nth` grab on `drive` (0: the first).
  std::string source(const std::string& drive, int nth = 0) {
    for (const auto& run : toolRuns)
      if (run.program.filename() == "Grevik" && singletest::argument(run, "--target") == drive &&
          nth-- == 0)
        return singletest::argument(run, "--source");
    return {};
  }
  int grabs() { return starts("Grevik"); }

  fs::path first;
  std::uint64_t freeMB = 5000;
};

}  // namespace

TEST_F(HalvekTest, TwoDiscsOfOneTitleGetTwoNamesAndEachLeavesAsItsGrabEnds) {
  std::ofstream(first / "VOL1.iso") << "an older image";
  process();
  discWith("E:", "DVD-ROM", "VOL1\nUsed Space=650.25");
  discWith("F:", "DVD-ROM", "VOL1\nUsed Space=650.25");
  ASSERT_TRUE(pumpUntil([&] { return grabs() == 2; }));
  EXPECT_EQ(source("E:"), (first / "VOL1(1).iso").string());
  EXPECT_EQ(source("F:"), (first / "VOL1(2).iso").string());
  EXPECT_EQ(row(0).columns, (QStringList{"VOL1", "VOL1(1).iso", "650.25 MBs"}));
  EXPECT_EQ(row(0).status, "Processing");
  EXPECT_EQ(testenv::fileBytes(first / "VOL1.iso"), "an older image");

  post("Grevik", "F:", "grab", "OK", (first / "VOL1(2).iso").string());
  ASSERT_TRUE(pumpUntil([&] { return commands("unload") == 1; }));
  // The disc's bar ends full, though the grabber told no progress.
  EXPECT_EQ(owner.writerProgress(1), 100);
  EXPECT_EQ(owner.writerProgress(0), 0);
  post("Grevik", "E:", "grab", "Error", "Multi-Session not supported");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 1; }));
  EXPECT_EQ(row(1).status, "OK");
  EXPECT_EQ(row(0).status, "Error");
  EXPECT_TRUE(memo().contains("Multi-Session not supported"));
  EXPECT_FALSE(memo().contains("Grab disc error"));
  EXPECT_FALSE(fs::exists(first / "VOL1(1).iso"));  // the failed grab's claim is given back
  EXPECT_TRUE(fs::exists(first / "VOL1(2).iso"));
}

TEST_F(HalvekTest, BlankUnreadableAndRoomlessDiscsAreRejectedWithoutAGrab) {
  freeMB = 650;
  process();
  discWith("E:", "DVD-R", "Blank\n4489.25 MB");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 1; }));
  EXPECT_TRUE(memo().contains("Rejecting blank disc in E:"));
  EXPECT_EQ(row(0).status, "Detecting");  // its row waits for the next disc
  discWith("F:", "Error", "Drive");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 2; }));
  robot("reject", "E:");
  robot("reject", "F:");
  // Exactly the free space: no room (it must be greater).
  discWith("E:", "DVD-ROM", "BIG\nUsed Space=650.00");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 3; }));
  EXPECT_TRUE(memo().contains("No enough free space in the hard drives. (E:)"));
  EXPECT_EQ(grabs(), 0);
  EXPECT_EQ(row(0).status, "Error");
}

TEST_F(HalvekTest, ManualNamesAndUnsafeTitlesAreUsedAsShown) {
  owner.setDiscCount(false, 3);
  owner.ckbFileNameAsDiscTitle = false;
  owner.settingsChanged();
  EXPECT_EQ(owner.manualNames, (QStringList{"DISK_1.iso", "DISK_2.iso", "DISK_3.iso"}));
  owner.cseDiscs = 2;
  owner.btnRefreshClick();
  EXPECT_EQ(owner.manualNames, (QStringList{"DISK_1.iso", "DISK_2.iso"}));
  owner.manualNames[1] = "Mine:2.iso";
  EXPECT_TRUE(owner.buttons().process.enabled);
  process();
  discWith("E:", "DVD-ROM", "VOL1\nUsed Space=10.00");
  discWith("F:", "DVD-ROM", "VOL2\nUsed Space=10.00");
  ASSERT_TRUE(pumpUntil([&] { return grabs() == 2; }));
  EXPECT_EQ(source("E:"), (first / "DISK_1.iso").string());
  EXPECT_EQ(source("F:"), (first / "_Mine_2.iso").string());
  EXPECT_TRUE(memo().contains("Disc Title: Mine:2.iso  renamed as _Mine_2.iso"));
  EXPECT_EQ(owner.saving.renames, (QStringList{"Mine:2.iso renamed as  _Mine_2.iso"}));
}

TEST_F(HalvekTest, AnAudioCdBecomesWavFilesInTheSavingFolder) {
  process();
  discWith("E:", "CD-R", "\nUsed Space=40.00\nAudio track");
  ASSERT_TRUE(pumpUntil([&] { return grabs() == 1; }));
  EXPECT_EQ(source("E:"), (first / "Unnamed.mds").string());
  // The grabber's WAV files in the suite's temporary folder.
  const fs::path temp = suite::makeTempFolder();
  for (int n = 1; n <= 4; ++n) std::ofstream(temp / ("Unnamed_" + std::to_string(n) + ".wav")) << n;
  post("Grevik", "E:", "grab", "Progress", "33");
  ASSERT_TRUE(pumpUntil([&] { return owner.writerProgress(0) == 33; }));
  post("Grevik", "E:", "grab", "OK", "Waves\nUnnamed");
  ASSERT_TRUE(pumpUntil([&] { return commands("unload") == 1; }));
  EXPECT_EQ(owner.writerProgress(0), 100) << "an audio CD's bar ends full too";
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(testenv::fileBytes(first / ("Unnamed_" + std::to_string(n) + ".wav")),
              std::to_string(n));
    EXPECT_FALSE(fs::exists(temp / ("Unnamed_" + std::to_string(n) + ".wav")));
  }
  EXPECT_FALSE(fs::exists(first / "Unnamed.mds"));
  EXPECT_EQ(row(0).columns.value(1), "Unnamed_1.wav ... Unnamed_4.wav");
  // The next audio CD without a title does not take those names; when none
  // of its tracks can be saved, its row says so, never a count of none.
  robot("unload", "E:");
  discWith("E:", "CD-R", "\nUsed Space=40.00\nAudio track");
  ASSERT_TRUE(pumpUntil([&] { return grabs() == 2; }));
  EXPECT_EQ(source("E:", 1), (first / "Unnamed(1).mds").string());
  post("Grevik", "E:", "grab", "OK", "Waves\nGone");
  // Its row is the third: F: took the second while E: was read.
  ASSERT_TRUE(pumpUntil([&] { return row(2).status == "Error"; }));
  EXPECT_EQ(row(2).columns.value(1), "No tracks saved");
  EXPECT_TRUE(memo().contains("No track of the disc in E: was saved"));
}

// A grabber that is missing, or ends without its final record, is that
// disc's error at once; the disc never waits.
TEST_F(HalvekTest, AMissingOrSilentGrabberRejectsItsDiscAtOnce) {
  process();
  discWith("E:", "DVD-ROM", "VOL1\nUsed Space=10.00");
  ASSERT_TRUE(pumpUntil([&] { return grabs() == 1; }));
  // The grabber is killed while it writes its image's hidden temporary.
  const fs::path unfinished = first / ".VOL1.iso.a1b2c3d4e5.tmp";
  std::ofstream(unfinished) << std::string(4096, 'x');
  const fs::path otherDiscs = first / ".VOL10.iso.a1b2c3d4e5.tmp";
  std::ofstream(otherDiscs) << "x";
  exits.back()(-9);
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 1; }));
  EXPECT_TRUE(memo().contains("Grevik on E: ended without a result"));
  EXPECT_FALSE(fs::exists(first / "VOL1.iso"));
  EXPECT_FALSE(fs::exists(unfinished));
  EXPECT_TRUE(fs::exists(otherDiscs));
  discIn("F:");
  toolStarts = false;  // the grabber is missing now
  post("Testrel", "F:", "F: SIM", "DVD-ROM", "VOL2\nUsed Space=10.00");
  ASSERT_TRUE(pumpUntil([&] { return commands("reject") == 2; }));
  EXPECT_TRUE(memo().contains("Grevik cannot be started for F:"));
  EXPECT_FALSE(fs::exists(first / "VOL2.iso"));
}

// The saving page's folder dialog opens in the user's documents folder, then
// in the folder chosen last; never in the folder the program started from.
TEST_F(HalvekTest, TheSavingFolderDialogOpensInTheDocumentsThenWhereTheLastChoiceWas) {
  const QString documents = QDir::homePath() + QStringLiteral("/Documents");
  ASSERT_TRUE(QDir().mkpath(documents));
  const fs::path chosen = testenv::root() / "discs";
  fs::create_directories(chosen);
  owner.backClicked();
  ASSERT_EQ(owner.step(), 1);
  halvek::TfrmMain form(owner, wizard::loadWizardCaptions(owner.texts(), false));
  form.show();
  single::SavingPage& page = *form.savingPage;
  std::vector<QString> opened;
  const auto answerDialog = [&](bool choose) {
    QTimer::singleShot(0, [&opened, &chosen, choose] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(top);
        if (!dialog || !dialog->isVisible()) continue;
        opened.push_back(QDir::cleanPath(dialog->directory().absolutePath()));
        if (choose) {
          dialog->setDirectory(QString::fromStdString(chosen.string()));
          static_cast<QDialog*>(dialog)->accept();  // as its Choose button does
        } else {
          dialog->reject();
        }
      }
    });
  };
  answerDialog(true);
  page.btnAdd->click();
  answerDialog(false);
  page.btnAdd->click();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], documents);
  EXPECT_EQ(opened[1], QString::fromStdString(chosen.string()));
}
