// The simulated world as its users see it: disc types, medium.ini, world.ini,
// moves between places, the writer's watch folder, EEPROM and faults.
#include "devices/sim/world.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>

#include "platform/core/files.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using sim::MoveResult;
using sim::Place;
using sim::World;

void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

World defaultWorld(int blankDiscs = 3) {
  std::string error;
  EXPECT_TRUE(World::create(sim::worldFolder(), sim::defaultRobots(), false, &error)) << error;
  auto world = World::open(&error);
  EXPECT_TRUE(world) << error;
  world->addDiscs(Place::inputBin(1, 1), blankDiscs, [] { return sim::Medium::blankDisc(5); });
  return *world;
}

std::vector<std::string> serials(const World& world, const Place& place) {
  std::vector<std::string> out;
  for (const auto& d : world.discsIn(place)) out.push_back(d.serial);
  return out;
}

TEST(SimDiscTypes, NamesCodesAndTexts) {
  struct Case {
    const char* name;
    int code;
    const char* text;
    bool rewritable;
  };
  for (const Case& c :
       {Case{"cd-r", 2, "CD-R", false}, Case{"CD-RW", 3, "CD-RW", true},
        Case{"dvd-r", 5, "DVD-R", false}, Case{"dvd+rw", 9, "DVD+RW", true},
        Case{"dvd+r", 13, "DVD+R", false}, Case{"dvd+r-dl", 15, "DVD+R DL", false},
        Case{"dvd-r-dl", 16, "DVD-R DL", false}, Case{"dvd-rdl", 16, "DVD-R DL", false},
        Case{"bd-r", 18, "BD-R", false}, Case{"bd-re", 19, "BD-RE", true}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sim::discTypeByName(c.name), c.code);
    EXPECT_EQ(sim::discTypeText(c.code), c.text);
    EXPECT_EQ(sim::discTypeRewritable(c.code), c.rewritable);
    EXPECT_GT(sim::discTypeCapacity(c.code), 0u);
  }
  EXPECT_FALSE(sim::discTypeByName("empty"));
  EXPECT_FALSE(sim::discTypeByName("floppy"));
  EXPECT_EQ(sim::discTypeText(14), "Empty");
  EXPECT_EQ(sim::discTypeText(23), "");
  EXPECT_EQ(sim::discTypeText(-1), "");
}

TEST(SimMedium, RoundTripsThroughMediumIni) {
  const fs::path disc = testenv::root() / "disc";
  fs::create_directories(disc);
  sim::Medium m = sim::Medium::blankDisc(2);
  m.blank = false;
  m.sessions = 2;
  m.tracks = {sim::Track{1, 1, 0, 0, 15000}, sim::Track{2, 2, 1, 26400, 30000}};
  m.volumeLabel = "MY DISC\nInjected=1";  // a line break must not make a new key
  ASSERT_TRUE(sim::writeMedium(disc, m));
  const auto back = sim::readMedium(disc);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->serial, m.serial);
  EXPECT_EQ(back->type, 2);
  EXPECT_EQ(back->capacity, sim::discTypeCapacity(2));
  EXPECT_FALSE(back->blank);
  EXPECT_EQ(back->sessions, 2);
  ASSERT_EQ(back->tracks.size(), 2u);
  EXPECT_EQ(back->tracks[0].mode, 0);
  EXPECT_EQ(back->tracks[1].start, 26400u);
  EXPECT_EQ(back->usedSectors(), 15000u + 3600u);
  EXPECT_EQ(back->freeSectors(), sim::discTypeCapacity(2) - 30000u);
  EXPECT_EQ(back->volumeLabel, "MY DISC Injected=1");
}

TEST(SimMedium, CorruptFactsTakeDefaults) {
  const fs::path disc = testenv::root() / "disc";
  EXPECT_FALSE(sim::readMedium(disc));  // no medium.ini: an error, not a crash
  struct Case {
    const char* text;
    int type;
    bool blank;
    std::size_t tracks;
  };
  for (const Case& c : {
           Case{"", 0, true, 0},
           Case{"\x01\xff\xfe garbage\n[[[\n=\n", 0, true, 0},
           Case{"[Disc]\nType=abc\nCapacity=-5\nBlank=7\n", 0, true, 0},
           // A track with a bad address is left out; blank follows the tracks.
           Case{"[Disc]\nType=5\nTracks=2\n[Track1]\nStart=0\nEnd=100\n[Track2]\nStart=x\nEnd=9\n",
                5, false, 1},
           Case{"[Disc]\nType=5\nTracks=1\n[Track1]\nStart=500\nEnd=100\n", 5, true, 0},
           Case{"[Disc]\nType=5\nTracks=999999999999\n", 5, true, 0},
       }) {
    SCOPED_TRACE(c.text);
    writeText(disc / "medium.ini", c.text);
    const auto m = sim::readMedium(disc);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, c.type);
    EXPECT_EQ(m->capacity, sim::discTypeCapacity(c.type));
    EXPECT_EQ(m->blank, c.blank);
    EXPECT_EQ(m->tracks.size(), c.tracks);
  }
}

TEST(SimWorld, DefaultWorldLayoutAndRefusedReplace) {
  World world = defaultWorld(50);
  ASSERT_EQ(world.robots().size(), 1u);
  const sim::RobotConfig& r = world.robots()[0];
  EXPECT_EQ(r.type, 4);
  EXPECT_EQ(r.vid.size(), 4u);
  ASSERT_EQ(r.writers.size(), 2u);
  EXPECT_EQ(r.writers[0].letter, 'E');
  EXPECT_EQ(r.writers[1].letter, 'F');
  EXPECT_EQ(r.writers[0].driveName().substr(0, 3), "E: ");
  EXPECT_EQ(r.printers.size(), 1u);
  EXPECT_EQ(world.discCount(Place::inputBin(1, 1)), 50u);
  EXPECT_EQ(world.discCount(Place::outputBin(1, 1)), 0u);
  EXPECT_EQ(world.driveState('E'), sim::DriveState::NoDisc);
  EXPECT_EQ(world.driveState('G'), sim::DriveState::NoDevice);
  EXPECT_TRUE(fs::is_directory(world.viewFolder('e')));
  EXPECT_EQ(world.driveFolder('e'), sim::worldFolder() / "drives" / "E");

  // A second create without force changes nothing; with force the world is new.
  std::string error;
  EXPECT_FALSE(World::create(sim::worldFolder(), sim::defaultRobots(), false, &error));
  EXPECT_NE(error.find("--force"), std::string::npos);
  EXPECT_EQ(world.discCount(Place::inputBin(1, 1)), 50u);
  EXPECT_TRUE(World::create(sim::worldFolder(), sim::defaultRobots(), true, &error));
  EXPECT_EQ(World::open()->discCount(Place::inputBin(1, 1)), 0u);
}

TEST(SimWorld, BadWorldIniGivesErrorOrDefaultsAndKeepsDiscs) {
  std::string error;
  EXPECT_FALSE(World::open(&error));
  EXPECT_NE(error.find("velmora-sim init"), std::string::npos);

  World world = defaultWorld(4);
  const fs::path ini = sim::worldFolder() / "world.ini";
  // Garbage: a world without robots, with a warning; the discs stay on disk.
  writeText(ini, std::string("\0\xff\xfe[\n\x80\x81=\n", 10));
  auto garbage = World::open(&error);
  ASSERT_TRUE(garbage);
  EXPECT_TRUE(garbage->robots().empty());
  EXPECT_FALSE(garbage->warnings().empty());

  // Bad numbers take defaults; a duplicate or missing letter leaves a writer out.
  writeText(ini,
            "[World]\nRobots=1\n[Robot1]\nType=banana\nWriters=3\nInputBins=1\nOutputBins=1\n"
            "[Robot1.Writer1]\nLetter=e:\n[Robot1.Writer2]\nLetter=E\n[Robot1.Writer3]\n"
            "Letter=99\n[Robot1.InputBin1]\nCapacity=lots\n");
  auto odd = World::open(&error);
  ASSERT_TRUE(odd);
  ASSERT_EQ(odd->robots().size(), 1u);
  EXPECT_EQ(odd->robots()[0].library, 1);
  EXPECT_EQ(odd->robots()[0].type, 4);
  ASSERT_EQ(odd->robots()[0].writers.size(), 1u);
  EXPECT_EQ(odd->robots()[0].writers[0].letter, 'E');
  EXPECT_EQ(odd->warnings().size(), 2u);
  EXPECT_EQ(odd->robots()[0].inputBins[0].capacity, 100);
  EXPECT_EQ(odd->discCount(Place::inputBin(1, 1)), 4u);
}

TEST(SimWorld, MovesFollowStackOrderAndPlaceRules) {
  World world = defaultWorld(3);
  const Place in = Place::inputBin(1, 1), out = Place::outputBin(1, 1), e = Place::writer('E');
  const auto order = serials(world, in);
  ASSERT_EQ(order.size(), 3u);

  // The robot takes the top disc (the last added).
  sim::DiscRef moved;
  ASSERT_EQ(world.move(in, e, &moved), MoveResult::Ok);
  EXPECT_EQ(moved.serial, order[2]);
  EXPECT_EQ(world.driveState('E'), sim::DriveState::DiscPresent);
  EXPECT_EQ(world.topDisc(e)->serial, order[2]);
  EXPECT_EQ(world.findDisc(order[2])->place.kind, Place::Kind::Writer);

  // A writer holds one disc.
  EXPECT_EQ(world.move(in, e), MoveResult::Occupied);
  EXPECT_EQ(world.discCount(in), 2u);

  // Discs put on a bin go on top, in the order they arrive.
  ASSERT_EQ(world.move(e, out), MoveResult::Ok);
  ASSERT_EQ(world.move(in, out), MoveResult::Ok);
  EXPECT_EQ(serials(world, out), (std::vector<std::string>{order[2], order[1]}));
  ASSERT_EQ(world.move(out, in), MoveResult::Ok);
  EXPECT_EQ(serials(world, in), (std::vector<std::string>{order[0], order[1]}));

  EXPECT_EQ(world.move(e, out), MoveResult::NoDisc);
  EXPECT_EQ(world.move(Place::reject(1), out), MoveResult::NoDisc);
  EXPECT_EQ(world.move(Place::writer('Q'), out), MoveResult::NoSuchPlace);
  EXPECT_EQ(world.move(in, Place::outputBin(1, 2)), MoveResult::NoSuchPlace);
  EXPECT_EQ(world.move(in, Place::printer(2, 1)), MoveResult::NoSuchPlace);

  // Printer and reject place, then back: nothing lost on the way.
  ASSERT_EQ(world.move(in, Place::printer(1, 1)), MoveResult::Ok);
  ASSERT_EQ(world.move(Place::printer(1, 1), Place::reject(1)), MoveResult::Ok);
  ASSERT_EQ(world.move(Place::reject(1), out), MoveResult::Ok);
  std::set<std::string> all;
  for (const auto& d : world.allDiscs()) all.insert(d.serial);
  EXPECT_EQ(all, (std::set<std::string>(order.begin(), order.end())));
}

// Every rejected disc drops on the reject pile, however many a job rejects,
// in the order they drop; the robot takes from the top like a bin.
TEST(SimWorld, RejectPlaceIsAPileWithoutLimit) {
  World world = defaultWorld(5);
  const Place in = Place::inputBin(1, 1), reject = Place::reject(1);
  std::vector<std::string> dropped;
  for (int i = 0; i < 5; ++i) {
    // Alternately through a writer and the printer, as a job's rejects come.
    const Place via = i % 2 ? Place::printer(1, 1) : Place::writer('E');
    ASSERT_EQ(world.move(in, via), MoveResult::Ok) << i;
    dropped.push_back(world.topDisc(via)->serial);
    sim::DiscRef moved;
    ASSERT_EQ(world.move(via, reject, &moved), MoveResult::Ok) << i;
    EXPECT_EQ(moved.place.kind, Place::Kind::Reject);
  }
  EXPECT_EQ(world.discCount(reject), 5u);
  EXPECT_EQ(serials(world, reject), dropped);
  EXPECT_EQ(world.findDisc(dropped[3])->place.kind, Place::Kind::Reject);

  sim::DiscRef moved;
  ASSERT_EQ(world.move(reject, Place::outputBin(1, 1), &moved), MoveResult::Ok);
  EXPECT_EQ(moved.serial, dropped[4]);
  EXPECT_EQ(world.move(reject, reject), MoveResult::Ok);  // back on its own pile
  EXPECT_EQ(world.topDisc(reject)->serial, dropped[3]);
  EXPECT_EQ(world.allDiscs().size(), 5u);
  // Only input and output bins take new discs.
  EXPECT_FALSE(world.addDisc(reject, sim::Medium::blankDisc(5)));
}

// A world made when the reject place held one disc as reject/disc: that disc
// stays visible as the bottom of the pile, and new rejects go on top of it.
TEST(SimWorld, RejectPlaceKeepsAnOlderSingleDisc) {
  World world = defaultWorld(2);
  const Place reject = Place::reject(1);
  const auto old = world.topDisc(Place::inputBin(1, 1));
  ASSERT_TRUE(old);
  fs::rename(old->folder, world.placeFolder(reject) / "disc");
  ASSERT_EQ(world.discCount(reject), 1u);
  ASSERT_EQ(world.move(Place::inputBin(1, 1), Place::writer('E')), MoveResult::Ok);
  const std::string second = world.topDisc(Place::writer('E'))->serial;
  ASSERT_EQ(world.move(Place::writer('E'), reject), MoveResult::Ok);
  EXPECT_EQ(serials(world, reject), (std::vector<std::string>{old->serial, second}));
}

TEST(SimWorld, FullBinRefusesAndAddStopsAtCapacity) {
  std::vector<sim::RobotConfig> robots = sim::defaultRobots();
  robots[0].inputBins[0].capacity = 2;
  robots[0].outputBins[0].capacity = 1;
  std::string error;
  ASSERT_TRUE(World::create(sim::worldFolder(), robots, false, &error));
  World world = *World::open();
  EXPECT_EQ(world.addDiscs(
                Place::inputBin(1, 1), 5, [] { return sim::Medium::blankDisc(2); }, &error),
            2);
  EXPECT_NE(error.find("full"), std::string::npos);
  ASSERT_EQ(world.move(Place::inputBin(1, 1), Place::outputBin(1, 1)), MoveResult::Ok);
  EXPECT_EQ(world.move(Place::inputBin(1, 1), Place::outputBin(1, 1)), MoveResult::BinFull);
  // Taking the top disc off a full bin and putting it back is allowed.
  EXPECT_EQ(world.move(Place::outputBin(1, 1), Place::outputBin(1, 1)), MoveResult::Ok);
  EXPECT_EQ(world.discCount(Place::inputBin(1, 1)) + world.discCount(Place::outputBin(1, 1)), 2u);
  EXPECT_TRUE(fs::is_empty(sim::worldFolder() / "staging"));
}

TEST(SimWorld, RecordedDiscCarriesItsTrackFile) {
  World world = defaultWorld(0);
  ASSERT_TRUE(world.addDisc(Place::inputBin(1, 1), sim::Medium::recordedDisc(5, 2048)));
  const auto disc = world.topDisc(Place::inputBin(1, 1));
  ASSERT_TRUE(disc);
  const auto m = sim::readMedium(disc->folder);
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->blank);
  EXPECT_TRUE(m->closed);
  EXPECT_EQ(m->freeSectors(), 0u);
  EXPECT_EQ(fs::file_size(disc->folder / sim::trackFileName(1)), 2048u * 2048u);
}

// The drive layer's contract: a disc arriving in and leaving a writer, and
// the tray opening and closing, show up as inotify events on driveFolder()
// (entries "disc" and "tray-open").
TEST(SimWorld, WriterChangesAreSeenOnTheDriveFolder) {
  World world = defaultWorld(1);
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_GE(inotify_add_watch(fd, world.driveFolder('E').c_str(),
                              IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE),
            0);
  ASSERT_EQ(world.move(Place::inputBin(1, 1), Place::writer('E')), MoveResult::Ok);
  ASSERT_TRUE(world.setTrayOpen('E', true));
  EXPECT_EQ(world.driveState('E'), sim::DriveState::TrayOpen);
  ASSERT_TRUE(world.setTrayOpen('E', false));
  ASSERT_EQ(world.move(Place::writer('E'), Place::outputBin(1, 1)), MoveResult::Ok);

  std::vector<std::pair<std::uint32_t, std::string>> seen;
  alignas(inotify_event) char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  while (seen.size() < 4 && poll(&p, 1, 5000) > 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    for (ssize_t at = 0; at < n;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const std::string name = event.len ? std::string(buffer + at + sizeof event) : std::string();
      // The view beside them changes too (it goes with the disc).
      if (name == "disc" || name == "tray-open")
        seen.emplace_back(event.mask & (IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE), name);
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
  close(fd);
  using Event = std::pair<std::uint32_t, std::string>;
  EXPECT_EQ(seen, (std::vector<Event>{{IN_MOVED_TO, "disc"},
                                      {IN_CREATE, "tray-open"},
                                      {IN_DELETE, "tray-open"},
                                      {IN_MOVED_FROM, "disc"}}));
}

// Drives outside the robots: read from world.ini beside the writers (a letter
// taken or missing leaves one out, with a warning), places that hold one disc
// with a tray, in the census, but no robot's writer.
TEST(SimWorld, DrivesOutsideRobotsAreDrivesOfNoRobot) {
  World made = defaultWorld(2);
  std::string text = sim::formatWorldIni(made.robots(), {sim::localDrive('g')});
  ASSERT_NE(text.find("[Drive1]\nLetter=G\n"), std::string::npos) << text;
  text.replace(text.find("Robots=1\nDrives=1"), 18, "Robots=1\nDrives=4");
  text += "[Drive2]\nLetter=E:\n[Drive3]\nLetter=\n[Drive4]\nLetter=h\nProduct=DVD-ROM X\n";
  writeText(made.folder() / "world.ini", text);
  World world = *World::open();
  ASSERT_EQ(world.localDrives().size(), 2u);
  EXPECT_EQ(world.warnings().size(), 2u);
  EXPECT_EQ(world.localDrives()[0].driveName(), "G: VELMORA SIM-DVDROM");
  EXPECT_EQ(world.localDrives()[1].driveName(), "H: VELMORA DVD-ROM X");
  EXPECT_EQ(world.localDrives()[1].index, 2);
  EXPECT_EQ(world.writer('G'), nullptr);
  ASSERT_NE(world.drive('g'), nullptr);
  EXPECT_EQ(world.drive('G')->robot, 0);
  EXPECT_EQ(world.drive('E'), world.writer('E'));
  EXPECT_EQ(world.drives().size(), 4u);  // E, F, G, H
  EXPECT_EQ(world.writers().size(), 2u);
  EXPECT_TRUE(fs::is_directory(world.driveFolder('H') / "view"));

  EXPECT_EQ(world.driveState('G'), sim::DriveState::NoDisc);
  ASSERT_EQ(world.move(Place::inputBin(1, 1), Place::writer('G')), MoveResult::Ok);
  EXPECT_EQ(world.move(Place::inputBin(1, 1), Place::writer('G')), MoveResult::Occupied);
  EXPECT_EQ(world.driveState('G'), sim::DriveState::DiscPresent);
  ASSERT_TRUE(world.setTrayOpen('G', true));
  EXPECT_TRUE(world.trayOpen('G'));
  EXPECT_EQ(world.driveState('G'), sim::DriveState::TrayOpen);
  EXPECT_EQ(world.allDiscs().size(), 2u);
  EXPECT_EQ(world.findDisc(world.topDisc(Place::writer('G'))->serial)->place.letter, 'G');
  ASSERT_EQ(world.move(Place::writer('G'), Place::writer('H')), MoveResult::Ok);
  EXPECT_EQ(world.discCount(Place::writer('H')), 1u);
  EXPECT_FALSE(world.setTrayOpen('Q', true));
  EXPECT_EQ(world.driveState('Q'), sim::DriveState::NoDevice);
}

TEST(SimWorld, EepromReadsZerosAndKeepsWrites) {
  World world = defaultWorld(0);
  auto data = world.readEeprom(1);
  ASSERT_TRUE(data);
  EXPECT_EQ(*data, std::vector<std::uint8_t>(128, 0));
  const std::string stamp = "20240131120000";
  std::vector<std::uint8_t> bytes(stamp.begin(), stamp.end());
  bytes.resize(16, 0);
  ASSERT_TRUE(world.writeEeprom(1, 0, bytes));
  ASSERT_TRUE(world.writeEeprom(1, 120, std::vector<std::uint8_t>(20, 0xAB)));  // cut at 128
  data = world.readEeprom(1);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->size(), 128u);
  EXPECT_EQ(std::string(data->begin(), data->begin() + 14), stamp);
  EXPECT_EQ((*data)[119], 0);
  EXPECT_EQ((*data)[127], 0xAB);
  EXPECT_FALSE(world.writeEeprom(1, 128, bytes));
  EXPECT_FALSE(world.readEeprom(7));
}

TEST(SimWorld, FaultsAreSetTakenOnceAndCleared) {
  World world = defaultWorld(2);
  const std::string robotsBefore = sim::formatWorldIni(world.robots());
  ASSERT_TRUE(world.setFault("Result.ZR_Robots_LoadDrive", "426"));
  ASSERT_TRUE(world.setFault("BurnFailAt", "30"));
  ASSERT_TRUE(world.setFault("VerifyFails.E", "1"));
  ASSERT_TRUE(world.setFault("burnfailat", "40"));  // same name: replaced, not doubled
  EXPECT_EQ(world.faultList().size(), 3u);
  EXPECT_EQ(world.fault("BURNFAILAT"), "40");

  EXPECT_EQ(world.takeFault("result.zr_robots_loaddrive"), "426");
  EXPECT_FALSE(world.takeFault("Result.ZR_Robots_LoadDrive"));
  // The qualified fault first, then the plain one.
  EXPECT_EQ(world.takeFault(sim::faults::kVerifyFails, "F"), std::nullopt);
  EXPECT_EQ(world.takeFault(sim::faults::kVerifyFails, "E"), "1");
  EXPECT_EQ(world.takeFault(sim::faults::kBurnFailAt, "E"), "40");

  EXPECT_FALSE(world.setFault("A=B", "1"));
  EXPECT_FALSE(world.setFault("Name", "two\nlines"));
  ASSERT_TRUE(world.setFault("Unplugged.1", "1"));
  ASSERT_TRUE(world.setFault("DriveSilent.E", "1"));
  EXPECT_TRUE(world.clearFault("unplugged.1"));
  EXPECT_FALSE(world.clearFault("Unplugged.1"));
  EXPECT_TRUE(world.clearFault(""));
  EXPECT_TRUE(world.faultList().empty());

  // The robots of world.ini are untouched by all that, and so are the discs.
  auto again = World::open();
  ASSERT_TRUE(again);
  EXPECT_EQ(sim::formatWorldIni(again->robots()), robotsBefore);
  EXPECT_EQ(again->discCount(Place::inputBin(1, 1)), 2u);
}

}  // namespace

// What writers killed midway left behind: a temporary of a disc's medium.ini
// goes at the disc's next move, or before the next write of its facts, but
// never while a live writer holds the disc folder; a temporary of world.ini
// goes when the world lock is next taken to change the world.
TEST(SimWorld, TemporariesOfKilledWritersGoAndALiveWritersStays) {
  World world = defaultWorld(2);
  const Place in = Place::inputBin(1, 1), e = Place::writer('E');
  ASSERT_EQ(world.move(in, e), MoveResult::Ok);
  fs::path disc = world.topDisc(e)->folder;
  const std::string half = ".medium.ini.0123456789.tmp";
  writeText(disc / half, "[Disc]\nType=");  // a killed Sundral's
  const std::string facts = plat::readFile(disc / "medium.ini").value_or("");
  {
    // A live writer of the facts holds the folder's lock.
    const int fd = ::open(disc.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    sim::DiscRef moved;
    ASSERT_EQ(world.move(e, Place::reject(1), &moved), MoveResult::Ok);
    disc = moved.folder;
    EXPECT_TRUE(fs::exists(disc / half));
    ::close(fd);
  }
  sim::DiscRef moved;
  ASSERT_EQ(world.move(Place::reject(1), e, &moved), MoveResult::Ok);
  EXPECT_FALSE(fs::exists(moved.folder / half));
  EXPECT_EQ(plat::readFile(moved.folder / "medium.ini").value_or(""), facts);

  // Before the next write of the facts, in a disc that stays where it is.
  writeText(moved.folder / ".medium.ini.abcdefghij.tmp", "");
  auto medium = sim::readMedium(moved.folder);
  ASSERT_TRUE(medium);
  ASSERT_TRUE(sim::writeMedium(moved.folder, *medium));
  EXPECT_FALSE(fs::exists(moved.folder / ".medium.ini.abcdefghij.tmp"));

  const fs::path worldIniHalf = world.folder() / ".world.ini.0123456789.tmp";
  writeText(worldIniHalf, "[Robot1]\n");
  EXPECT_TRUE(world.discCount(in) == 1u && fs::exists(worldIniHalf));  // only read
  ASSERT_TRUE(world.setFault("Unplugged.1", "1"));
  EXPECT_FALSE(fs::exists(worldIniHalf));
}
