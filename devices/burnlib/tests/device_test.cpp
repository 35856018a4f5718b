// The simulated device layer: disc facts, writes, verify, blank and faults on
// a simulated world.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "devices/burnlib/tests/device_fixture.h"
#include "devices/burnlib/view.h"
#include "tests/support/disc_fixtures.h"
#include "platform/core/files.h"

// Drive letters come from the drive map alone: the world's writers, and a
// real drive drives.ini names (which takes its letter from the world).
TEST(BurnDevice, DrivesAreTheDriveMapsOpticalDrives) {
  Fixture f;
  // The checks below expect the optical drives to be numbered in a row: E is CdRom0, F is CdRom1
  // and G is CdRom2. D is listed too, but as a fixed drive, so it must not count as optical.
  ASSERT_TRUE(plat::atomicReplace(plat::configFolder() / "drives.ini",
                                  "[F]\nKind=optical\nDevice=/dev/no-such-sr\n"
                                  "[G]\nKind=optical\nDevice=/dev/no-such-sr1\n"
                                  "[D]\nKind=fixed\nFolder=/\n"));
  EXPECT_FALSE(burn::identifyDrive('D').optical);
  EXPECT_FALSE(burn::identifyDrive('H').optical);
  // The letter is looked up without regard to case, so 'e' finds drive E.
  const auto e = burn::identifyDrive('e');
  const auto g = burn::identifyDrive('G');
  EXPECT_EQ(e.kernelName, "CdRom0");
  EXPECT_EQ(burn::identifyDrive('F').kernelName, "CdRom1");
  EXPECT_TRUE(g.optical);
  EXPECT_EQ(g.devicePath, "\\Device\\CdRom2");
  // A simulated writer is read as soon as its disc shows; a real one settles.
  EXPECT_TRUE(e.readyOnArrival);
  EXPECT_FALSE(g.readyOnArrival);

  burn::Result result;
  auto library = burn::Library::start({}, &result);
  ASSERT_TRUE(library) << result.message();
  EXPECT_TRUE(library->createDevice(e.kernelName, {}, &result)) << result.message();
  // A real drive has no device object in the simulated backend.
  EXPECT_FALSE(library->createDevice(g.kernelName, {}, &result));
  // identifyDrive knows G, yet creating its device fails: a place in the drive map does not mean
  // that the backend can open the drive.
  EXPECT_EQ(result.status(), burn::Status::NoDevice);
}

TEST(BurnDevice, DiscFactsFollowTheMedium) {
  Fixture f;
  EXPECT_FALSE(burn::identifyDrive('C').optical);
  EXPECT_EQ(burn::identifyDrive('E').devicePath, "\\Device\\CdRom0");
  // With no disc in the drive the type is an ordinary answer, kDiscTypeEmpty, while a question
  // about space fails with NoDisc.
  EXPECT_EQ(f.device()->insertedDiscType(), burn::kDiscTypeEmpty);
  std::uint64_t free = 1;
  EXPECT_EQ(f.device()->discFreeSpace(free).status(), burn::Status::NoDisc);

  auto cd = sim::Medium::recordedDisc(2, 1000);
  cd.volumeLabel = "BACKUP";
  f.insert(cd);
  auto dev = f.device();
  EXPECT_EQ(dev->insertedDiscType(), 2);
  EXPECT_FALSE(dev->isDiscBlank());
  EXPECT_EQ(dev->volumeLabel(), "BACKUP");
  burn::Toc toc;
  ASSERT_TRUE(dev->tocInformation(toc));
  ASSERT_EQ(toc.tracks.size(), 1u);
  // The end of a track is exclusive: 1000 recorded sectors give end - start = 1000. The used space
  // is the same 1000 sectors in bytes, 2,048,000.
  EXPECT_EQ(toc.tracks[0].end - toc.tracks[0].start, 1000u);
  std::uint64_t used = 0;
  ASSERT_TRUE(dev->discUsedSpace(used));
  EXPECT_EQ(used, 1000u * 2048);
  burn::DiscInformation info;
  ASSERT_TRUE(dev->discInformation(info));
  EXPECT_EQ(info.state, burn::DiscInformation::State::Complete);
  // The lead-out is held as minute, second and frame, so it has to become a sector number before
  // it can be compared with the capacity.
  EXPECT_EQ(burn::msfToLba(info.leadOutMinute, info.leadOutSecond, info.leadOutFrame),
            static_cast<std::int64_t>(cd.capacity));
}

TEST(BurnDevice, WriteThenVerifyAndOneChangedByteFailsTheVerify) {
  Fixture f;
  f.insert(sim::Medium::blankDisc(5));  // DVD-R
  // The events arrive on a thread other than the caller's, as checked below, so the callback locks
  // the lists it fills.
  std::mutex mutex;
  std::vector<int> events;
  std::vector<std::uint64_t> done;
  const auto caller = std::this_thread::get_id();
  // This starts true and is only and-ed afterwards, so one event on the calling thread turns it
  // false for good. With no events it would stay true, which is why the number of events is
  // asserted as well.
  bool otherThread = true;
  auto dev = f.device([&](int event, std::uint64_t, std::uint64_t d) {
    std::lock_guard lock(mutex);
    otherThread = otherThread && std::this_thread::get_id() != caller;
    events.push_back(event);
    if (event == burn::kEventWriteProgress) done.push_back(d);
  });
  const auto image = makeFile("a.img", 300 * 1024);
  ASSERT_TRUE(dev->trackAtOnceFromFile(image, false));
  ASSERT_TRUE(dev->closeSession());
  EXPECT_TRUE(otherThread);
  // Begin, one progress event and end make three. The assertion also keeps front() and back() from
  // being called on an empty list.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), burn::kEventWriteBegin);
  EXPECT_EQ(events.back(), burn::kEventWriteEnd);
  // Equal neighbours pass; progress just must not go back. The last value has to be the whole
  // image, 307200 bytes.
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  EXPECT_EQ(done.back(), 300u * 1024);

  const auto m = f.medium();
  EXPECT_FALSE(m.blank);
  EXPECT_TRUE(m.closed);
  // 300 KiB is exactly 150 sectors of 2048 bytes, so no padding enters the count.
  EXPECT_EQ(m.usedBytes(), 150u * 2048);
  EXPECT_TRUE(dev->verifyFile(image));

  {
    // Opening with both in and out keeps the contents of the track file, where out alone would
    // empty it. The block closes the stream, so the changed byte is in the file before verifyFile
    // reads it.
    std::fstream track(f.discFolder() / sim::trackFileName(1),
                       std::ios::binary | std::ios::in | std::ios::out);
    track.seekp(200000);
    // For offset 200000 the formula gives 1400000 + 97, whose low eight bits are 0x21. The mask
    // 0x55 turns that into 0x74; as the mask is not zero, the result cannot equal the formula's
    // byte.
    track.put('\x55' ^ static_cast<char>((200000 * 7 + 200000 / 2048) & 0xFF));
  }
  EXPECT_EQ(dev->verifyFile(image).status(), burn::Status::VerifyFailed);
  // The closed disc takes no more.
  EXPECT_EQ(dev->trackAtOnceFromFile(image, false).status(), burn::Status::NotBlank);
}

TEST(BurnDevice, RefusesWhatARealDriveRefuses) {
  struct Case {
    const char* name;
    sim::Medium medium;
    burn::Status expected;
  };
  auto small = sim::Medium::blankDisc(2);
  // Ten sectors hold 20480 bytes, less than the 65536 of the image below, so this blank disc is
  // refused for its size.
  small.capacity = 10;
  const Case cases[] = {
      {"pressed", sim::Medium::recordedDisc(4, 100), burn::Status::WrongKind},
      {"closed", sim::Medium::recordedDisc(5, 100), burn::Status::NotBlank},
      {"too small", small, burn::Status::TooSmall},
  };
  const auto image = makeFile("b.img", 64 * 1024);
  for (const auto& c : cases) {
    // Each case gets its own fixture, so no disc or state is carried over from the case before.
    Fixture f;
    f.insert(c.medium);
    // The medium is compared as text before and after, which covers everything formatMedium writes
    // out without naming the fields here.
    const std::string before = sim::formatMedium(f.medium());
    EXPECT_EQ(f.device()->trackAtOnceFromFile(image, false).status(), c.expected) << c.name;
    EXPECT_EQ(sim::formatMedium(f.medium()), before) << c.name;
    // A new track would take the number after the last one, so the blank disc is checked for track
    // 1. A refused write must not leave even an empty track file.
    EXPECT_FALSE(fs::exists(f.discFolder() / sim::trackFileName(c.medium.tracks.size() + 1)));
  }
  Fixture f;
  f.insert(sim::Medium::blankDisc(5));
  // A DVD-R can be written once, which rules out blanking, and it is no CD, which rules out a raw
  // session. The two refusals have different statuses.
  EXPECT_EQ(f.device()->blank(true).status(), burn::Status::NotRewritable);
  EXPECT_EQ(f.device()->sessionAtOnceRaw(image, false).status(), burn::Status::WrongKind);
}

TEST(BurnDevice, TestWriteChangesNothing) {
  Fixture f;
  f.insert(sim::Medium::blankDisc(5));
  const std::string before = sim::formatMedium(f.medium());
  int ends = 0;
  auto dev = f.device(
      [&](int event, std::uint64_t, std::uint64_t) { ends += event == burn::kEventWriteEnd; });
  ASSERT_TRUE(dev->trackAtOnceFromFile(makeFile("c.img", 64 * 1024), true));
  // A test write still reports its end, and just once, so a caller waiting for that event is
  // served in both modes.
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(sim::formatMedium(f.medium()), before);
  EXPECT_TRUE(dev->isDiscBlank());
}

TEST(BurnDevice, FaultsFromTheWorld) {
  Fixture f;
  f.insert(sim::Medium::blankDisc(7));  // DVD-RW
  const auto image = makeFile("d.img", 400 * 1024);
  // The key binds the fault to drive E. The write that fails uses it up, so the second write below
  // succeeds without the fault being cleared by hand.
  ASSERT_TRUE(f.world->setFault("BurnFailAt.E", "50"));
  auto dev = f.device();
  const auto failed = dev->trackAtOnceFromFile(image, false);
  EXPECT_EQ(failed.status(), burn::Status::WriteFailed);
  EXPECT_NE(failed.message().find("50%"), std::string::npos);
  EXPECT_FALSE(f.world->fault("BurnFailAt.E"));  // consumed
  EXPECT_FALSE(dev->isDiscBlank());              // the failed write spoiled the disc

  // The spoiled disc has to be blanked before it can take another write; blanking also drops the
  // tracks the failed write may have left.
  ASSERT_TRUE(dev->blank(true));
  EXPECT_TRUE(dev->isDiscBlank());
  EXPECT_TRUE(f.medium().tracks.empty());
  ASSERT_TRUE(dev->trackAtOnceFromFile(image, false));
  // This fault lasts for one verify: the same disc and image fail first and then pass, so the
  // failure comes from the fault and not from the data.
  ASSERT_TRUE(f.world->setFault("VerifyFails", "1"));
  EXPECT_EQ(dev->verifyFile(image).status(), burn::Status::VerifyFailed);
  EXPECT_TRUE(dev->verifyFile(image));

  ASSERT_TRUE(f.world->setFault("BurnLibraryStart", "1"));
  burn::Result result;
  EXPECT_FALSE(burn::Library::start({}, &result));
  EXPECT_FALSE(result.ok());
}

namespace {
// Bytes a file takes where it is stored (holes take none).
std::uint64_t storedBytes(const fs::path& file) {
  struct stat st {};
  // st_blocks counts units of 512 bytes, whatever the block size of the file system. A file that
  // cannot be examined counts as 0.
  return ::stat(file.c_str(), &st) == 0 ? std::uint64_t(st.st_blocks) * 512 : 0;
}
}  // namespace

// A burned tree shows in the drive's view folder; files with holes keep them
// on the disc and in the view; the view is emptied by a blank and goes with
// the disc when the disc leaves the drive.
TEST(BurnDevice, ATreeBurnVerifiesAndShowsInTheViewFolder) {
  Fixture f;
  f.insert(sim::Medium::blankDisc(9));  // DVD+RW
  const auto src = makeFile("tree.bin", 70000);
  const auto sparse = testenv::root() / "sparse.bin";  // 64 MiB, 4 KiB of it written
  std::ofstream(sparse, std::ios::binary) << std::string(4096, 'x');
  // Growing the file leaves a hole after the 4096 written bytes. The temporary stream above is
  // already closed here, so its data is in the file before the resize.
  fs::resize_file(sparse, 64u << 20);
  burn::image::Tree tree;
  burn::image::Tree::Node* folder = nullptr;
  ASSERT_TRUE(tree.addFolder(tree.root(), std::string_view("docs"), 1, &folder));
  ASSERT_TRUE(tree.addFile(folder, std::string_view("tree.bin"), src, 2));
  ASSERT_TRUE(tree.addFile(folder, std::string_view("sparse.bin"), sparse, 3));
  burn::image::VolumeInfo volume;
  volume.label = u"TREE";
  burn::image::ImageOptions options;
  options.udf = true;
  std::unique_ptr<burn::image::Image> image;
  ASSERT_TRUE(burn::image::Image::create(tree, volume, options, &image));
  TreeImage stream(*image);
  auto dev = f.device();
  ASSERT_TRUE(dev->trackAtOnceFromTree(stream, false));
  // The stream was read to its end by the burn and is read again here and in the second burn, so
  // each use has to start over from its first byte.
  EXPECT_TRUE(dev->verifyTree(stream));
  EXPECT_EQ(dev->volumeLabel(), "TREE");
  const auto shown = f.world->viewFolder('E') / "docs" / "tree.bin";
  ASSERT_TRUE(fs::exists(shown));
  // The view holds the file's exact length, not the 35 whole sectors (71680 bytes) it takes on the
  // disc.
  EXPECT_EQ(fs::file_size(shown), 70000u);
  const auto shownSparse = f.world->viewFolder('E') / "docs" / "sparse.bin";
  EXPECT_EQ(fs::file_size(shownSparse), 64u << 20);
  // The length alone would also pass for a file filled with zeros; the stored bytes show that the
  // hole was kept. The track file gets a larger limit because it holds the whole image.
  EXPECT_LT(storedBytes(shownSparse), 1u << 20);
  EXPECT_LT(storedBytes(f.discFolder() / sim::trackFileName(1)), 2u << 20);
  // Blanking the rewritable disc empties its view.
  ASSERT_TRUE(dev->blank(false));
  EXPECT_FALSE(fs::exists(shown));

  // Burned again, then taken out of the drive: its files leave with it.
  ASSERT_TRUE(dev->trackAtOnceFromTree(stream, false));
  ASSERT_TRUE(fs::exists(shown));
  ASSERT_EQ(f.world->move(sim::Place::writer('E'), testenv::kReject), sim::MoveResult::Ok);
  EXPECT_TRUE(fs::is_empty(f.world->viewFolder('E')));
  // Counting the entries of the parent folder also catches files that were moved aside next to the
  // view instead of leaving with the disc.
  EXPECT_EQ(std::distance(fs::directory_iterator(f.world->viewFolder('E').parent_path()),
                          fs::directory_iterator()),
            1);  // the empty view alone
}

// A master put into a drive outside the robot is a disc of the burning
// library like one a robot loaded: its label reads, its files show.
TEST(BurnDevice, AMasterInADriveOutsideTheRobotShowsItsFiles) {
  sim::World world = testenv::freshWorld("G");
  const fs::path tree = testenv::smallTree(testenv::root() / "master", 3);
  testenv::addDataDisc(world, "dvd-r", "MASTER", testenv::isoImageOf(tree, "MASTER"));
  ASSERT_EQ(world.move(testenv::kInputBin, sim::Place::writer('G')), sim::MoveResult::Ok);
  // The folder is asked for before any library is started, so the files show without an open
  // device.
  const fs::path shown = burn::discFilesFolder('G');
  EXPECT_EQ(shown, world.viewFolder('G'));
  // The walk goes over the source tree, folders included, and looks up each relative path in the
  // view. It compares names, not contents.
  for (const auto& entry : fs::recursive_directory_iterator(tree)) {
    const fs::path rel = fs::relative(entry.path(), tree);
    EXPECT_TRUE(fs::exists(shown / rel)) << rel;
  }
  burn::Result result;
  auto library = burn::Library::start({}, &result);
  ASSERT_TRUE(library) << result.message();
  auto device = library->createDevice(burn::identifyDrive('G').kernelName, {}, &result);
  ASSERT_TRUE(device) << result.message();
  EXPECT_EQ(device->volumeLabel(), "MASTER");
}
