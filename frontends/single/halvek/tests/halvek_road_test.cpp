// The disc-to-image program's road with the robots manager, the
// disc-information tool and the disc grabber running on the simulated
// world, two writers: two DVDs labelled VOL1, a data CD, a four-track audio
// CD and a blank disc; two saving folders on two file systems, the first
// with room for two images. The images land as VOL1.iso and VOL1(1).iso in
// the first folder, the CD's image and the audio CD's four WAV files in the
// second, and the blank disc is rejected. A grabber killed mid-read costs
// only its disc.
#include <fstream>
#include <set>

#include "frontends/single/common/tests/single_road.h"
#include "frontends/single/halvek/halvek_app.h"
#include "platform/core/files.h"
#include "tests/support/disc_fixtures.h"
#include "tests/support/private_mounts.h"

namespace fs = std::filesystem;
using testenv::pumpUntil;

using namespace std::chrono_literals;

namespace {

constexpr std::uint64_t kMB = 1024 * 1024;

// File systems of this test's own, where the system allows them: entered
// before main starts a thread.
const bool kPrivateMounts = testenv::enterPrivateMounts();

std::uint64_t bytesIn(const fs::path& folder) {
  std::uint64_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) bytes += fs::file_size(entry.path());
  return bytes;
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

class HalvekRoad : public singletest::SingleRoad<halvek::HalvekApp> {
 protected:
  HalvekRoad() : SingleRoad("Halvek") {
    // Two small file systems of the test's own: the first with room for two
    // DVD images (3 MB each, even while both are read at once) and not for a
    // third. Where the system allows none, the second folder lies in memory
    // (/dev/shm) and the first's free space is counted by the test.
    first_ = testenv::root() / "first";
    second_ = testenv::root() / "second";
    ownFileSystems_ = kPrivateMounts && testenv::mountTmpfs(first_, 8 * kMB) &&
                      testenv::mountTmpfs(second_, 64 * kMB);
    if (!ownFileSystems_) {
      testenv::unmountTmpfs(first_);
      second_ = fs::path("/dev/shm") / ("halvek-road-" + std::to_string(::getpid()));
    }
    fs::create_directories(first_);
    fs::create_directories(second_);
  }
  ~HalvekRoad() override {
    std::error_code ec;
    if (ownFileSystems_) {
      testenv::unmountTmpfs(first_);
      testenv::unmountTmpfs(second_);
    } else {
      fs::remove_all(second_, ec);
    }
  }
  // The saving folders, then Process.
  void process(const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders) app->saving.btnAddClick(folder);
    ASSERT_EQ(app->saving.paths.rows().size(), folders.size());
    app->nextClicked();
    app->processClicked();
  }

  fs::path first_, second_;
  bool ownFileSystems_ = false;
};

}  // namespace

TEST_F(HalvekRoad, ImagesGoToTheFirstFolderWithRoomAndAnAudioCdBecomesWaves) {
  ASSERT_NO_FATAL_FAILURE(startRoad());
  // Loaded top first: the two VOL1 DVDs, the data CD, the audio CD, the blank.
  testenv::addBlankDiscs(*world, 1, "cd-r");
  testenv::addAudioDisc(*world, 4, 1000);
  const fs::path cdTree = testenv::smallTree(testenv::root() / "cd", 3);
  std::ofstream(cdTree / "big.bin") << std::string(3 * kMB, 'c');
  const std::string cd = testenv::isoImageOf(cdTree, "DATACD");
  testenv::addDataDisc(*world, "cd-r", "DATACD", cd);
  std::vector<std::string> dvds;
  for (int seed : {1, 2}) {
    const fs::path tree =
        testenv::smallTree(testenv::root() / ("dvd" + std::to_string(seed)), seed);
    std::ofstream(tree / "big.bin") << std::string(3 * kMB, char('0' + seed));
    dvds.push_back(testenv::isoImageOf(tree, "VOL1"));
    testenv::addDataDisc(*world, "dvd-r", "VOL1", dvds.back());
  }
  // Without file systems of its own the first folder's 8 MB are counted.
  if (!ownFileSystems_)
    app->saving.paths.freeBytes = [this](const fs::path& folder) -> std::optional<std::uint64_t> {
      if (folder != first_) return plat::freeSpace(folder);
      const std::uint64_t used = bytesIn(first_);
      return used < 8 * kMB ? 8 * kMB - used : 0;
    };
  ASSERT_NO_FATAL_FAILURE(process({first_, second_}));
  ASSERT_TRUE(pumpUntil([&] { return runOver(); }, 240s));

  EXPECT_EQ(world->discCount(testenv::kOutputBin), 4u);
  EXPECT_EQ(world->discCount(testenv::kReject), 1u);
  EXPECT_EQ(namesIn(first_), (std::set<std::string>{"VOL1.iso", "VOL1(1).iso"}));
  EXPECT_EQ(namesIn(second_), (std::set<std::string>{"DATACD.iso", "Unnamed_1.wav", "Unnamed_2.wav",
                                                     "Unnamed_3.wav", "Unnamed_4.wav"}));
  // Each DVD's image is its disc, byte for byte, whichever writer read it.
  const std::set<std::string> images{testenv::fileBytes(first_ / "VOL1.iso"),
                                     testenv::fileBytes(first_ / "VOL1(1).iso")};
  EXPECT_EQ(images, (std::set<std::string>{dvds[0], dvds[1]}));
  EXPECT_TRUE(testenv::fileBytes(second_ / "DATACD.iso") == cd);
  const auto info = testenv::run("/usr/bin/isoinfo", {"-d", "-i", (first_ / "VOL1.iso").string()});
  EXPECT_NE(info.out.find("Volume id: VOL1"), std::string::npos) << info.out;
  for (int n = 1; n <= 4; ++n) {
    const std::string wave =
        testenv::fileBytes(second_ / ("Unnamed_" + std::to_string(n) + ".wav"));
    EXPECT_TRUE(wave.ends_with(testenv::audioTrackBytes(n, 1000))) << n;
  }
  EXPECT_TRUE(memo().contains("Rejecting blank disc in"));
  EXPECT_FALSE(app->cycle().fatal());
}

TEST_F(HalvekRoad, AGrabberKilledMidReadCostsOnlyItsDisc) {
  // Reading a disc takes its verify time: longer than the test.
  ASSERT_NO_FATAL_FAILURE(startRoad([](sim::Durations& d) { d.verifyMs = 600000; }));
  testenv::addRecordedDiscs(*world, 2);
  app->setDiscCount(false, 1);
  ASSERT_NO_FATAL_FAILURE(process({first_}));
  ASSERT_NO_FATAL_FAILURE(killWhenStarted("Grevik"));
  ASSERT_TRUE(pumpUntil([&] { return runOver(); }, 120s));
  EXPECT_EQ(world->discCount(testenv::kReject), 1u);
  EXPECT_EQ(world->discCount(testenv::kInputBin), 1u);
  EXPECT_TRUE(memo().contains("Grevik on E: ended without a result"));
  EXPECT_EQ(app->cycle().rows()[0].status, "Error");
  EXPECT_TRUE(fs::is_empty(first_));  // the claimed name is given back
  EXPECT_FALSE(app->cycle().fatal());
}

// Closed with the close box after the first image, then OK: the program
// ends once the discs in work have left, with no disc in a writer.
TEST_F(HalvekRoad, ClosedMidRunLeavesNoDiscInAWriter) {
  ASSERT_NO_FATAL_FAILURE(startRoad([](sim::Durations& d) { d.moveMs = 1000; }));
  testenv::addRecordedDiscs(*world, 5);
  ASSERT_NO_FATAL_FAILURE(process({second_}));
  ASSERT_TRUE(pumpUntil([&] { return world->discCount(testenv::kOutputBin) >= 1; }, 120s));
  ASSERT_TRUE(closeMidRun(120s));
  expectWritersEmptied(5);
}
