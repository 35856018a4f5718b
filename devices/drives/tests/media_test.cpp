// Tests of the drive map, media state and media events on a simulated world.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QThread>
#include <vector>

#include "devices/drives/backends.h"
#include "devices/drives/drives.h"
#include "devices/drives/media_events.h"
#include "devices/sim/world.h"
#include "platform/core/files.h"
#include "tests/support/listener.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace drives;
using namespace std::chrono_literals;

namespace {

// A fresh default world (writers E: and F:) with a blank DVD-R under a
// recorded DVD-ROM labelled "HOLIDAY" in input bin 1: the first load takes
// the recorded disc, the second the blank one.
sim::World makeWorld() {
  sim::World world = testenv::freshWorld();
  testenv::addBlankDiscs(world, 1, "dvd-r");
  sim::Medium recorded = sim::Medium::recordedDisc(*sim::discTypeByName("dvd-rom"), 1000);
  recorded.volumeLabel = "HOLIDAY";
  EXPECT_TRUE(world.addDisc(testenv::kInputBin, recorded));
  return world;
}

using testenv::loadWriter;

struct Event {
  bool arrival;
  quint32 mask;
  bool onMainThread;
  bool operator==(const Event&) const = default;
};

// Collects the events of a MediaEvents object and waits for them while
// running the event loop.
class Recorder {
 public:
  Recorder() {
    QObject::connect(&events_, &MediaEvents::volumeArrived, [this](quint32 mask) {
      got_.push_back({true, mask, QThread::currentThread() == testenv::qtApp().thread()});
    });
    QObject::connect(&events_, &MediaEvents::volumeRemoved, [this](quint32 mask) {
      got_.push_back({false, mask, QThread::currentThread() == testenv::qtApp().thread()});
    });
  }
  bool waitForCount(std::size_t n) {
    return testenv::waitFor(
        [&] {
          testenv::pumpEvents();
          return got_.size() >= n;
        },
        30s);
  }
  const std::vector<Event>& got() const { return got_; }

 private:
  MediaEvents events_;
  std::vector<Event> got_;
};

}  // namespace

TEST(drives_media, MapHoldsWorldWritersConfiguredDrivesAndC) {
  makeWorld();
  DriveMap map = DriveMap::load();
  ASSERT_NE(map.find('E'), nullptr);
  EXPECT_EQ(map.find("e:\\some\\dir"), map.find('E'));
  EXPECT_TRUE(map.find('E')->simulated());
  EXPECT_EQ(map.find('E')->productName, "VELMORA SIM-DVDRW");
  EXPECT_EQ(map.find('F')->folder, sim::World::open()->viewFolder('F'));
  EXPECT_TRUE(map.isOptical('f'));
  EXPECT_FALSE(map.isOptical('C'));
  EXPECT_EQ(map.find('C')->kind, DriveKind::Fixed);
  EXPECT_EQ(map.find('G'), nullptr);
  EXPECT_EQ(map.find(""), nullptr);
  // A simulated writer's disc is read as soon as it shows; a fixed drive
  // has none.
  EXPECT_TRUE(readyOnArrival('E'));
  EXPECT_FALSE(readyOnArrival('C'));
  EXPECT_FALSE(readyOnArrival('G'));

  // drives.ini takes a letter from the world, adds drives, and its
  // unusable sections are left out.
  ASSERT_TRUE(plat::atomicReplace(plat::configFolder() / "drives.ini",
                                  "[E:]\nKind=optical\nDevice=/dev/no-such-sr\nProduct=ACME DW-1\n"
                                  "Mount=/media/acme\n"
                                  "[D]\nKind=fixed\nFolder=" +
                                      testenv::root().string() +
                                      "\n"
                                      "[H]\nKind=optical\nDevice=sim:F\n"
                                      "[S]\nKind=optical\nDevice=stdio:" +
                                      (testenv::root() / "disc.iso").string() +
                                      "\n"
                                      "[Z]\nKind=floppy\nFolder=/\n"
                                      "[Drive]\nKind=fixed\nFolder=/\n"));
  map = DriveMap::load();
  ASSERT_NE(map.find('E'), nullptr);
  EXPECT_FALSE(map.find('E')->simulated());
  EXPECT_EQ(map.find('E')->device, "/dev/no-such-sr");
  EXPECT_EQ(map.find('E')->folder, "/media/acme");
  EXPECT_EQ(map.find('D')->folder, testenv::root());
  EXPECT_EQ(map.find('H'), nullptr);
  EXPECT_EQ(map.find('Z'), nullptr);
  EXPECT_TRUE(map.find('F')->simulated());
  // A real drive takes its settle pauses; a file pseudo-drive needs none.
  EXPECT_FALSE(readyOnArrival('E'));
  EXPECT_TRUE(readyOnArrival('S'));
  // A real drive whose device is missing has no media.
  EXPECT_EQ(mediaState('E'), MediaState::NoDevice);
  EXPECT_EQ(ejectTray('E'), EjectResult::Failed);
  EXPECT_GT(driveFreeSpace('D').value_or(0), 0u);
}

TEST(drives_media, StateTrayLabelAndFreeSpaceOfSimulatedDrives) {
  const sim::World world = makeWorld();
  EXPECT_EQ(mediaState('E'), MediaState::NoDisc);
  EXPECT_EQ(mediaState('G'), MediaState::NoDevice);
  EXPECT_EQ(mediaState('C'), MediaState::NoDevice);  // not an optical drive
  EXPECT_FALSE(volumeLabel('E').has_value());

  loadWriter(world, 'E');  // the recorded disc
  loadWriter(world, 'F');  // the blank disc
  EXPECT_EQ(mediaState('e'), MediaState::DiscPresent);
  EXPECT_EQ(volumeLabel('E'), "HOLIDAY");
  EXPECT_EQ(driveFreeSpace('E'), 0u);  // closed
  EXPECT_EQ(volumeLabel('F'), "");
  EXPECT_EQ(driveFreeSpace('F'),
            std::uint64_t{sim::discTypeCapacity(*sim::discTypeByName("dvd-r"))} * 2048);
  EXPECT_GT(driveFreeSpace('C').value_or(0), 0u);

  std::string error;
  EXPECT_EQ(ejectTray('E', &error), EjectResult::Moved) << error;
  EXPECT_EQ(mediaState('E'), MediaState::TrayOpen);
  EXPECT_FALSE(volumeLabel('E').has_value());
  EXPECT_EQ(ejectTray('E'), EjectResult::AlreadyOpen);
  EXPECT_TRUE(closeTray('E', &error)) << error;
  EXPECT_EQ(mediaState('E'), MediaState::DiscPresent);
  EXPECT_EQ(ejectTray('G', &error), EjectResult::Failed);
  EXPECT_FALSE(closeTray('C'));

  // A drive that never reports its disc shows none.
  ASSERT_TRUE(world.setFault("DriveSilent.E", "1"));
  EXPECT_EQ(mediaState('E'), MediaState::NoDisc);
  EXPECT_FALSE(volumeLabel('E').has_value());
  EXPECT_EQ(mediaState('F'), MediaState::DiscPresent);
}

TEST(drives_media, EventsFollowDiscsAndTraysOnTheMainThread) {
  testenv::qtApp();
  const sim::World world = makeWorld();
  loadWriter(world, 'F');  // present before the watch starts: no event
  Recorder recorder;
  const quint32 e = 1u << 4, f = 1u << 5;

  loadWriter(world, 'E');
  ASSERT_TRUE(recorder.waitForCount(1));
  ASSERT_TRUE(ejectTray('E') == EjectResult::Moved);
  ASSERT_TRUE(recorder.waitForCount(2));
  ASSERT_TRUE(closeTray('E'));
  ASSERT_TRUE(recorder.waitForCount(3));
  ASSERT_EQ(world.move(sim::Place::writer('F'), sim::Place::outputBin(1, 1)), sim::MoveResult::Ok);
  ASSERT_TRUE(recorder.waitForCount(4));
  EXPECT_EQ(
      recorder.got(),
      (std::vector<Event>{{true, e, true}, {false, e, true}, {true, e, true}, {false, f, true}}));
  EXPECT_EQ(MediaEvents::unitMask('A'), 1u);
  EXPECT_EQ(MediaEvents::unitMask('z'), 1u << 25);
  EXPECT_EQ(MediaEvents::unitMask(':'), 0u);
}

TEST(drives_media, DiscLoadedByAnotherProcessArrives) {
  testenv::qtApp();
  makeWorld();
  Recorder recorder;
  const auto sim = testenv::program("velmora-sim");
  const auto loaded = testenv::run(sim, {"move", "input", "F:"});
  ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
  ASSERT_TRUE(recorder.waitForCount(1));
  const auto unloaded = testenv::run(sim, {"move", "F:", "output"});
  ASSERT_EQ(unloaded.exitCode, 0) << unloaded.err;
  ASSERT_TRUE(recorder.waitForCount(2));
  EXPECT_EQ(recorder.got(), (std::vector<Event>{{true, 1u << 5, true}, {false, 1u << 5, true}}));
}

// A drive outside the robot is an optical drive of the map like a writer: a
// master a person puts in arrives, its tray ejects, and taking it out removes it.
TEST(drives_media, ADriveOutsideTheRobotReportsItsMaster) {
  testenv::qtApp();
  const sim::World world = testenv::freshWorld("G");
  testenv::addRecordedDiscs(world, 1);
  const DriveMap map = DriveMap::load();
  ASSERT_NE(map.find('G'), nullptr);
  EXPECT_TRUE(map.isOptical('G'));
  EXPECT_EQ(map.find('G')->device, "sim:G");
  EXPECT_EQ(map.find('G')->productName, "VELMORA SIM-DVDROM");
  EXPECT_EQ(mediaState('G'), MediaState::NoDisc);
  Recorder recorder;
  const quint32 g = 1u << 6;

  const auto sim = testenv::program("velmora-sim");
  ASSERT_EQ(ejectTray('G'), EjectResult::Moved);
  const auto putIn = testenv::run(sim, {"move", "input", "G:"});
  ASSERT_EQ(putIn.exitCode, 0) << putIn.err;
  ASSERT_TRUE(recorder.waitForCount(1));
  EXPECT_EQ(mediaState('G'), MediaState::DiscPresent);
  EXPECT_FALSE(detail::simDiscIdentity('G').empty());
  const auto takenOut = testenv::run(sim, {"move", "G:", "output"});
  ASSERT_EQ(takenOut.exitCode, 0) << takenOut.err;
  ASSERT_TRUE(recorder.waitForCount(2));
  EXPECT_EQ(mediaState('G'), MediaState::TrayOpen);
  EXPECT_EQ(recorder.got(), (std::vector<Event>{{true, g, true}, {false, g, true}}));
  EXPECT_TRUE(closeTray('G'));
  EXPECT_EQ(mediaState('G'), MediaState::NoDisc);
}

TEST(drives_media, FilePseudoDrivesHoldADiscWhileTheirFolderExists) {
  makeWorld();
  const fs::path folder = testenv::root() / "file-drives";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "disc.iso";
  ASSERT_TRUE(plat::atomicReplace(plat::configFolder() / "drives.ini",
                                  "[S]\nDevice=stdio:" + file.string() +
                                      "\n"
                                      "[T]\nDevice=stdio:relative/disc.iso\n"
                                      "[U]\nDevice=stdio:" +
                                      (testenv::root() / "gone" / "disc.iso").string() + "\n"));
  const DriveMap map = DriveMap::load();
  ASSERT_NE(map.find('S'), nullptr);
  EXPECT_TRUE(map.find('S')->fileDrive());
  EXPECT_FALSE(map.find('S')->simulated());
  EXPECT_EQ(map.find('S')->driveFile(), file);
  EXPECT_TRUE(map.isOptical('S'));
  EXPECT_EQ(map.find('T'), nullptr);  // a pseudo-drive needs an absolute path

  // Blank: the disc is there, without a label, with its folder's free space
  // up to a DVD's.
  EXPECT_EQ(mediaState('S'), MediaState::DiscPresent);
  EXPECT_EQ(mediaState('U'), MediaState::NoDevice);
  EXPECT_EQ(volumeLabel('S'), "");
  const auto free = driveFreeSpace('S');
  ASSERT_TRUE(free.has_value());
  EXPECT_GT(*free, 0u);
  EXPECT_LE(*free, kFileDriveMaxSectors * 2048);

  // Written: the ISO 9660 label, nothing more to write.
  std::string image(17 * 2048, '\0');
  image[16 * 2048] = 1;
  image.replace(16 * 2048 + 1, 5, "CD001");
  std::string label = "STDIO_DISC";
  label.resize(32, ' ');
  image.replace(16 * 2048 + 40, 32, label);
  ASSERT_TRUE(plat::atomicReplace(file, image));
  EXPECT_EQ(volumeLabel('S'), "STDIO_DISC");
  EXPECT_EQ(driveFreeSpace('S'), 0u);

  // No tray to move.
  std::string error;
  EXPECT_EQ(ejectTray('S', &error), EjectResult::Failed);
  EXPECT_NE(error.find("no tray"), std::string::npos) << error;
  EXPECT_TRUE(closeTray('S'));
}

// A pseudo-drive's file is a regular file (or one still to be made) or a
// block device; a FIFO, /dev/zero, a /proc file or a folder is no drive, and
// says why, instead of showing a blank DVD+RW.
TEST(drives_media, APseudoDriveOnAFifoADeviceOrAProcFileIsNoDrive) {
  const fs::path folder = testenv::root() / "odd-drives";
  fs::create_directories(folder / "folder");
  ASSERT_EQ(::mkfifo((folder / "fifo.iso").c_str(), 0600), 0);
  struct Case {
    char letter;
    fs::path file;
    std::string reason;  // empty: a drive
  };
  const Case cases[] = {
      {'P', folder / "fifo.iso", "is a FIFO, not a disc file"},
      {'Q', "/dev/zero", "is a character device, not a disc file"},
      {'R', "/proc/self/status", "is a file of /proc, not a disc file"},
      {'S', folder / "folder", "is a folder, not a disc file"},
      {'T', folder / "new.iso", ""},
  };
  std::string ini;
  for (const Case& c : cases)
    ini += std::string("[") + c.letter + "]\nDevice=stdio:" + c.file.string() + "\n";
  ASSERT_TRUE(plat::atomicReplace(plat::configFolder() / "drives.ini", ini));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    const std::string problem = fileDriveProblem(c.file);
    if (c.reason.empty()) {
      EXPECT_EQ(problem, "");
      EXPECT_EQ(mediaState(c.letter), MediaState::DiscPresent);
      continue;
    }
    EXPECT_EQ(problem, c.file.string() + " " + c.reason);
    EXPECT_EQ(mediaState(c.letter), MediaState::NoDevice);
    EXPECT_EQ(volumeLabel(c.letter), std::nullopt);
    EXPECT_EQ(driveFreeSpace(c.letter), std::nullopt);
  }
  EXPECT_EQ(
      fileDriveProblem(testenv::root() / "gone" / "disc.iso"),
      "the folder of " + (testenv::root() / "gone" / "disc.iso").string() + " does not exist");
}

TEST(drives_media, AUdevNoticeOfALinkedDeviceReachesItsDrive) {
  // udev names the device node (/dev/sr0); drives.ini may name a link to it
  // (/dev/cdrom).
  const fs::path node = testenv::root() / "sr0";
  const fs::path link = testenv::root() / "cdrom";
  fs::remove(link);
  ASSERT_TRUE(plat::atomicReplace(node, "x"));
  fs::create_symlink(node, link);
  EXPECT_TRUE(detail::sameDevice(link.string(), node.string()));
  EXPECT_TRUE(detail::sameDevice("/dev/no-such-sr", "/dev/no-such-sr"));
  EXPECT_FALSE(detail::sameDevice(link.string(), "/dev/no-such-sr"));
}

// A printer the system sees as drive X: (type 1): the disc the robot puts in
// arrives as a medium in X:, and leaves as one removed; X: is no optical
// drive (no files, no tray, nothing to burn).
TEST(drives_media, ADiscInAPrinterSeenAsADriveArrivesAndLeaves) {
  testenv::qtApp();
  sim::RobotConfig robot = sim::defaultRobots().front();
  ASSERT_FALSE(robot.printers.empty());
  robot.printers[0].name = "X:";
  robot.printers[0].letter = 'X';
  std::string error;
  ASSERT_TRUE(sim::World::create(sim::worldFolder(), {robot}, true, &error)) << error;
  const auto world = sim::World::open(&error);
  ASSERT_TRUE(world) << error;
  testenv::addBlankDiscs(*world, 1);

  const DriveMap map = DriveMap::load();
  ASSERT_NE(map.find('X'), nullptr);
  EXPECT_EQ(map.find('X')->kind, DriveKind::Printer);
  EXPECT_FALSE(map.isOptical('X'));
  EXPECT_EQ(mediaState('X'), MediaState::NoDisc);

  Recorder recorder;
  const sim::Place printer = sim::Place::printer(1, robot.printers[0].index);
  ASSERT_EQ(world->move(testenv::kInputBin, printer), sim::MoveResult::Ok);
  ASSERT_TRUE(recorder.waitForCount(1));
  EXPECT_EQ(mediaState('X'), MediaState::DiscPresent);
  ASSERT_EQ(world->move(printer, testenv::kOutputBin), sim::MoveResult::Ok);
  ASSERT_TRUE(recorder.waitForCount(2));
  const quint32 x = MediaEvents::unitMask('X');
  EXPECT_EQ(recorder.got(), (std::vector<Event>{{true, x, true}, {false, x, true}}));
}
