// The real-drive backend on libburn stdio pseudo-drives, through the device
// interface: the facts, writes, verify, blank and events of the simulated
// backend, and a data image that reads back with xorriso with the same files
// as the simulated burn.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "devices/burnlib/image/tests/fixture.h"
#include "devices/burnlib/libburn_facts.h"
#include "devices/burnlib/tests/device_fixture.h"
#include "platform/core/files.h"

namespace {

// A fresh folder for the running test (a repeated run starts clean).
fs::path scratch() {
  const fs::path dir =
      testenv::root() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A pseudo-drive's file, as libburn names the drive.
std::string stdioDrive(const fs::path& file) { return "stdio:" + file.string(); }

struct Events {
  std::mutex mutex;
  std::vector<int> seen;
  std::vector<std::uint64_t> done;
  burn::EventCallback callback() {
    return [this](int event, std::uint64_t, std::uint64_t d) {
      std::lock_guard lock(mutex);
      seen.push_back(event);
      done.push_back(d);
    };
  }
  void clear() {
    seen.clear();
    done.clear();
  }
};

std::unique_ptr<burn::image::Image> dataImage(const fs::path& src) {
  imagetest::makeFixtureTree(src);
  return imagetest::jolietImage(src, u"Stdio Disc");
}

}  // namespace

TEST(LibburnDrive, ADataImageBurnsAsOnTheSimulatedDrive) {
  const fs::path dir = scratch();
  auto image = dataImage(dir / "src");
  TreeImage stream(*image);

  // The simulated burn.
  Fixture f;
  f.insert(sim::Medium::blankDisc(9));  // DVD+RW
  ASSERT_TRUE(f.device()->trackAtOnceFromTree(stream, false));
  const fs::path simulated = f.discFolder() / sim::trackFileName(1);

  // The same through libburn on a pseudo-drive.
  const fs::path file = dir / "drive.iso";
  Events events;
  burn::Result result;
  auto drive = f.library->openDrive(stdioDrive(file), 'S', events.callback(), &result);
  ASSERT_TRUE(drive) << result.message();
  EXPECT_EQ(drive->insertedDiscType(), 9);
  EXPECT_TRUE(drive->isDiscBlank());
  EXPECT_TRUE(drive->testUnitReady());
  burn::DiscInformation info;
  ASSERT_TRUE(drive->discInformation(info));
  EXPECT_EQ(info.state, burn::DiscInformation::State::Blank);
  burn::TrackInformation next;
  ASSERT_TRUE(drive->trackInformation(burn::kInvisibleTrack, next));
  EXPECT_EQ(next.number, 1);
  EXPECT_GE(std::uint64_t{next.freeSectors} * 2048, image->size());
  EXPECT_LE(next.freeSectors, 2'295'104u);
  burn::Speeds speeds;
  ASSERT_TRUE(drive->setSpeeds(burn::kMaxSpeed, 11080));
  ASSERT_TRUE(drive->speeds(speeds));
  EXPECT_EQ(speeds.writeCurrent, 11080u);
  EXPECT_EQ(speeds.writeMax, 22160u);
  burn::WriteModes modes;
  ASSERT_TRUE(drive->supportedWriteModes(modes));
  EXPECT_TRUE(modes.trackAtOnce);
  ASSERT_TRUE(drive->sendOpc());

  ASSERT_TRUE(drive->trackAtOnceFromTree(stream, false));
  ASSERT_TRUE(drive->closeSession());
  {
    std::lock_guard lock(events.mutex);
    ASSERT_GE(events.seen.size(), 2u);
    EXPECT_EQ(events.seen.front(), burn::kEventWriteBegin);
    EXPECT_EQ(events.seen.back(), burn::kEventWriteEnd);
    EXPECT_TRUE(std::is_sorted(events.done.begin() + 1, events.done.end() - 1));
  }
  EXPECT_FALSE(drive->isDiscBlank());
  burn::Toc toc;
  ASSERT_TRUE(drive->tocInformation(toc));
  ASSERT_EQ(toc.tracks.size(), 1u);
  EXPECT_EQ(toc.tracks[0].start, 0u);
  EXPECT_GE(std::uint64_t{toc.tracks[0].end} * 2048, image->size());
  std::uint64_t used = 0;
  ASSERT_TRUE(drive->discUsedSpace(used));
  EXPECT_GE(used, image->size());
  EXPECT_EQ(drive->volumeLabel(), "Stdio Disc");
  events.clear();
  EXPECT_TRUE(drive->verifyTree(stream));
  EXPECT_EQ(events.seen.back(), burn::kEventReadProgress);
  EXPECT_EQ(events.done.back(), image->size());

  // Both discs hold the same files.
  EXPECT_EQ(imagetest::xorrisoListing(file, dir / "x-stdio"),
            imagetest::xorrisoListing(simulated, dir / "x-sim"));
  EXPECT_EQ(imagetest::xorrisoListing(file, dir / "x-check"),
            imagetest::expectedListing(*image, imagetest::Names::Joliet));

  // A written disc takes no further track; a changed byte fails the verify.
  EXPECT_EQ(drive->trackAtOnceFromTree(stream, false).status(), burn::Status::NotBlank);
  {
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp(200000);
    bytes.put('\x5A');
  }
  EXPECT_EQ(drive->verifyTree(stream).status(), burn::Status::VerifyFailed);
}

TEST(LibburnDrive, TestWritesBlanksAndRefusals) {
  Fixture f;
  burn::Result result;
  ASSERT_TRUE(f.device());  // starts the library
  const fs::path file = scratch() / "drive.iso";
  Events events;
  auto drive = f.library->openDrive(stdioDrive(file), 'S', events.callback(), &result);
  ASSERT_TRUE(drive) << result.message();
  const auto small = makeFile("small.img", 300 * 1024);

  // A test write runs whole and leaves the disc blank.
  const burn::Result tested = drive->trackAtOnceFromFile(small, true);
  ASSERT_TRUE(tested) << tested.message();
  EXPECT_EQ(events.seen.back(), burn::kEventWriteEnd);
  EXPECT_TRUE(drive->isDiscBlank());
  EXPECT_EQ(drive->closeSession().status(), burn::Status::Failed);  // nothing to close
  EXPECT_EQ(drive->verifyFile(small).status(), burn::Status::VerifyFailed);

  // A raw session is for CDs only, as on a simulated drive.
  EXPECT_EQ(drive->sessionAtOnceRaw(small, false).status(), burn::Status::WrongKind);

  ASSERT_TRUE(drive->trackAtOnceFromFile(small, false));
  EXPECT_TRUE(drive->verifyFile(small));
  EXPECT_FALSE(drive->isDiscBlank());
  events.clear();
  ASSERT_TRUE(drive->blank(true));
  EXPECT_EQ(events.seen, std::vector<int>{burn::kEventWriteProgress});
  EXPECT_TRUE(drive->isDiscBlank());
  ASSERT_TRUE(drive->trackAtOnceFromFile(small, false));  // blank again: it takes a write
  EXPECT_TRUE(drive->verifyFile(small));

  // A source that fails on the way fails the write with its own reason.
  class Broken : public burn::ImageSource {
   public:
    std::uint64_t size() const override { return 1 << 20; }
    burn::Result read(char* buffer, std::size_t length, std::size_t& got) override {
      if (served_ >= (256 << 10)) return {burn::Status::ReadFailed, "source vanished"};
      std::fill(buffer, buffer + length, 'b');
      got = length;
      served_ += length;
      return {};
    }
    burn::Result rewind() override { return {}; }

   private:
    std::size_t served_ = 0;
  } broken;
  ASSERT_TRUE(drive->blank(false));
  const burn::Result failed = drive->trackAtOnceFromTree(broken, false);
  EXPECT_EQ(failed.status(), burn::Status::ReadFailed);
  EXPECT_EQ(failed.message(), "source vanished");

  // No such drive.
  auto none = f.library->openDrive("/dev/nonexistent-sr9", 'T', {}, &result);
  EXPECT_FALSE(none);
  EXPECT_EQ(result.status(), burn::Status::NoDevice);
  EXPECT_EQ(burn::discTypeOfProfile(0x1B), 13);  // DVD+R
  EXPECT_EQ(burn::discTypeOfProfile(0x00), burn::kDiscTypeEmpty);
}

// A pseudo-drive whose file is a FIFO or a character device is no drive:
// libburn never takes it, and the reason comes back (a burn onto a FIFO
// would hang; /dev/zero would pass for a blank disc).
TEST(LibburnDrive, AFifoOrADeviceIsNoPseudoDrive) {
  const fs::path dir = scratch();
  const fs::path fifo = dir / "drive.iso";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  burn::Result started;
  auto library = burn::Library::start({}, &started);
  ASSERT_TRUE(library) << started.message();
  for (const std::string& file : {fifo.string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(file);
    burn::Result result;
    auto drive = library->openDrive("stdio:" + file, 'S', {}, &result);
    EXPECT_FALSE(drive);
    EXPECT_EQ(result.status(), burn::Status::NoDevice);
    EXPECT_NE(result.message().find("not a disc file"), std::string::npos) << result.message();
  }
}

// On a machine without a simulated world the library starts for real drives,
// and a drive letter of the drive map leads to its pseudo-drive.
TEST(LibburnDrive, WithoutAWorldAMappedPseudoDriveOpensByItsLetter) {
  const fs::path dir = scratch();
  const std::string saved = std::getenv("VELMORA_SIM") ? std::getenv("VELMORA_SIM") : "";
  ::setenv("VELMORA_SIM", (dir / "no-world").c_str(), 1);
  ASSERT_TRUE(plat::atomicReplace(plat::configFolder() / "drives.ini",
                                  "[S]\nDevice=" + stdioDrive(dir / "drive.iso") + "\n"));
  burn::Result result;
  auto library = burn::Library::start({}, &result);
  ASSERT_TRUE(library) << result.message();
  const auto id = burn::identifyDrive('s');
  EXPECT_TRUE(id.optical);
  EXPECT_EQ(id.kernelName, "CdRom0");
  auto drive = library->createDevice(id.kernelName, {}, &result);
  ASSERT_TRUE(drive) << result.message();
  EXPECT_EQ(drive->letter(), 'S');
  EXPECT_EQ(drive->insertedDiscType(), 9);
  EXPECT_TRUE(drive->isDiscBlank());
  EXPECT_FALSE(library->createDevice("CdRom1", {}, &result));
  EXPECT_EQ(result.status(), burn::Status::NoDevice);
  fs::remove(plat::configFolder() / "drives.ini");
  ::setenv("VELMORA_SIM", saved.c_str(), 1);
}
