// The world across processes: velmora-sim's commands, and discs moved by
// several processes at once, or by a process killed mid-move, are never lost
// nor duplicated.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "devices/sim/world.h"
#include "tests/support/running_program.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using sim::Place;
using sim::World;

testenv::RunResult simTool(const std::vector<std::string>& args) {
  return testenv::run(testenv::program("velmora-sim"), args);
}

// Every disc of the world by serial, with how often it was found; also
// counts disc-like folders the places do not list (a half-done move would
// leave one) by walking the whole world folder for medium.ini files.
std::map<std::string, int> census(const World& world, std::size_t* mediumFiles) {
  std::map<std::string, int> seen;
  for (const auto& d : world.allDiscs()) ++seen[d.serial];
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(world.folder()))
    if (entry.path().filename() == "medium.ini" &&
        entry.path().parent_path().parent_path().filename() != "staging")
      ++files;
  *mediumFiles = files;
  return seen;
}

void expectIntact(const World& world, const std::set<std::string>& serials) {
  std::size_t files = 0;
  const auto seen = census(world, &files);
  EXPECT_EQ(files, serials.size());
  ASSERT_EQ(seen.size(), serials.size());
  for (const auto& [serial, count] : seen) {
    EXPECT_EQ(count, 1) << serial;
    EXPECT_TRUE(serials.count(serial)) << serial;
  }
}

std::set<std::string> startWorld(int discs) {
  const auto init = simTool({"init"});
  EXPECT_EQ(init.exitCode, 0) << init.err;
  auto world = World::open();
  EXPECT_TRUE(world);
  // Fewer discs than the default 50 keep writers and bins busy both ways.
  std::set<std::string> serials;
  for (const auto& d : world->allDiscs()) serials.insert(d.serial);
  for (auto it = serials.begin(); static_cast<int>(serials.size()) > discs;) {
    fs::remove_all(world->findDisc(*it)->folder);
    it = serials.erase(it);
  }
  return serials;
}

TEST(SimTool, InitStatusAddShowAndFaults) {
  auto r = simTool({"init"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = simTool({"init"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("--force"), std::string::npos);

  r = simTool({"add", "output", "cd-rw", "2", "--recorded"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = simTool({"status"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Input bin 1 \"Input 1\": 50 of 100 discs"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Output bin 1 \"Output 1\": 2 of 100 discs"), std::string::npos);
  EXPECT_NE(r.out.find("Writer E:"), std::string::npos);
  EXPECT_NE(r.out.find("Writer F:"), std::string::npos);
  EXPECT_NE(r.out.find("Printer 1"), std::string::npos);
  EXPECT_NE(r.out.find("Writer-Printer"), std::string::npos);

  World world = *World::open();
  ASSERT_EQ(world.move(Place::inputBin(1, 1), Place::writer('E')), sim::MoveResult::Ok);
  const std::string inWriter = world.topDisc(Place::writer('E'))->serial;
  r = simTool({"status"});
  EXPECT_NE(r.out.find("disc " + inWriter + " DVD-R blank"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Reject place: 0 discs"), std::string::npos) << r.out;
  // The reject place shows how many discs lie on it, and the last one.
  ASSERT_EQ(world.move(Place::inputBin(1, 1), Place::reject(1)), sim::MoveResult::Ok);
  ASSERT_EQ(world.move(Place::inputBin(1, 1), Place::reject(1)), sim::MoveResult::Ok);
  const std::string lastRejected = world.topDisc(Place::reject(1))->serial;
  r = simTool({"status"});
  EXPECT_NE(r.out.find("Reject place: 2 discs (top: disc " + lastRejected + " DVD-R blank)"),
            std::string::npos)
      << r.out;
  // A disc moved by hand, as the robot's arm would, and refused moves.
  r = simTool({"move", "input", "f:"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("from robot 1 input bin 1 to writer F:"), std::string::npos) << r.out;
  EXPECT_EQ(world.driveState('F'), sim::DriveState::DiscPresent);
  r = simTool({"move", "input", "F:"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("holds a disc"), std::string::npos) << r.err;
  EXPECT_EQ(simTool({"move", "F:", "printer", "--robot", "1"}).exitCode, 0);
  EXPECT_EQ(simTool({"move", "printer1", "input"}).exitCode, 0);
  r = simTool({"show", "e:"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Disc " + inWriter + " in writer E:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Type: 5 DVD-R"), std::string::npos);
  EXPECT_NE(r.out.find("Label: not printed"), std::string::npos);
  const std::string recorded = world.topDisc(Place::outputBin(1, 1))->serial;
  r = simTool({"show", recorded});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Type: 3 CD-RW"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("track01.bin"), std::string::npos);

  r = simTool({"fault", "set", "Result.ZR_Robots_LoadDrive", "426"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(world.fault("Result.ZR_Robots_LoadDrive"), "426");
  EXPECT_NE(simTool({"status"}).out.find("Result.ZR_Robots_LoadDrive=426"), std::string::npos);
  EXPECT_EQ(simTool({"fault", "clear"}).exitCode, 0);
  EXPECT_TRUE(world.faultList().empty());

  // --force makes a new world: the moved disc is gone with the old one.
  r = simTool({"init", "--force"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(World::open()->driveState('E'), sim::DriveState::NoDisc);
}

// A drive outside the robot is worked by hand: a disc put in closes its
// tray, a disc taken out leaves it open; `tray` opens and closes it.
TEST(SimTool, DriveOutsideTheRobotByHand) {
  auto r = simTool({"init", "--drive", "G:", "--drive", "h"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("drive G: outside the robot, drive H: outside the robot"),
            std::string::npos)
      << r.out;
  World world = *World::open();
  ASSERT_EQ(world.localDrives().size(), 2u);
  ASSERT_TRUE(world.setTrayOpen('G', true));
  r = simTool({"move", "input", "g:"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(world.driveState('G'), sim::DriveState::DiscPresent);
  const std::string master = world.topDisc(Place::writer('G'))->serial;
  r = simTool({"status"});
  EXPECT_NE(r.out.find("Drive G: VELMORA SIM-DVDROM (outside the robots): disc " + master),
            std::string::npos)
      << r.out;
  r = simTool({"move", "G:", "output"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(world.driveState('G'), sim::DriveState::TrayOpen);
  EXPECT_NE(simTool({"status"}).out.find("(outside the robots): empty (tray open)"),
            std::string::npos);
  EXPECT_EQ(simTool({"tray", "G:", "close"}).exitCode, 0);
  EXPECT_EQ(world.driveState('G'), sim::DriveState::NoDisc);
  EXPECT_EQ(simTool({"tray", "h", "open"}).exitCode, 0);
  EXPECT_TRUE(world.trayOpen('H'));
  // A robot's writer keeps its tray as it was: the robot's own moves tell.
  ASSERT_EQ(simTool({"move", "output", "E:"}).exitCode, 0);
  ASSERT_EQ(simTool({"move", "E:", "output"}).exitCode, 0);
  EXPECT_EQ(world.driveState('E'), sim::DriveState::NoDisc);
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"tray", "Q:", "open"}, {"move", "input", "Q:"}, {"move", "G:", "output"}})
    EXPECT_EQ(simTool(args).exitCode, 1) << testing::PrintToString(args);
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"tray", "G:"}, {"tray", "G:", "shut"}, {"tray", "7", "open"},
           {"init", "--force", "--drive", "GH"}, {"init", "--force", "--drive"}})
    EXPECT_EQ(simTool(args).exitCode, 2) << testing::PrintToString(args);
}

TEST(SimTool, BadArgumentsAndHelp) {
  ASSERT_EQ(simTool({"init"}).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  for (const Case& c :
       {Case{{}, 2}, Case{{"frobnicate"}, 2}, Case{{"add", "input", "floppy", "3"}, 2},
        Case{{"add", "input", "dvd-r", "-3"}, 2}, Case{{"add", "input", "dvd-r", "3x"}, 2},
        Case{{"add", "tray", "dvd-r", "3"}, 2}, Case{{"add", "input7", "dvd-r", "1"}, 1},
        Case{{"add", "input", "dvd-r", "51"}, 1},  // 50 more fit
        Case{{"show", "NOSUCHSERIAL"}, 1}, Case{{"show", "Q:"}, 1},
        Case{{"fault", "set", "A=B", "1"}, 1}, Case{{"fault", "frob"}, 2},
        Case{{"move", "input"}, 2}, Case{{"move", "tray", "E:"}, 2},
        Case{{"move", "input", "E:", "--robot", "x"}, 2}, Case{{"move", "input", "Q:"}, 1},
        Case{{"move", "output", "E:"}, 1}}) {
    const auto r = simTool(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << testing::PrintToString(c.args) << r.err;
  }
  EXPECT_EQ(World::open()->discCount(Place::inputBin(1, 1)), 100u);
  for (const char* command : {"init", "status", "add", "show", "move", "tray", "fault"}) {
    const auto r = simTool({command, "--help"});
    EXPECT_EQ(r.exitCode, 0) << command;
    EXPECT_NE(r.out.find("usage: velmora-sim"), std::string::npos) << command;
  }
  EXPECT_NE(simTool({"add", "--help"}).out.find("dvd-r-dl"), std::string::npos);
}

TEST(SimTool, NoWorldGivesAClearError) {
  const auto r = simTool({"status"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("velmora-sim init"), std::string::npos);
}

TEST(SimProcesses, TwoProcessesMovingAtOnceLoseNothing) {
  const auto serials = startWorld(6);
  const World world = *World::open();
  std::vector<testenv::RunningProgram> movers;
  for (const char* seed : {"1", "2"}) {
    movers.emplace_back(SIM_MOVER, std::vector<std::string>{"600", seed});
    ASSERT_TRUE(movers.back().started()) << movers.back().error();
  }
  // While they run, this process keeps counting: never more nor fewer discs.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(world.allDiscs().size(), serials.size());
  for (auto& mover : movers) EXPECT_EQ(mover.wait(std::chrono::seconds(120)), 0);
  expectIntact(world, serials);
}

TEST(SimProcesses, KilledMidMoveLosesNothing) {
  const auto serials = startWorld(6);
  const World world = *World::open();
  std::mt19937 random(7);
  // Where each disc lies, to tell when a mover has started moving.
  const auto layout = [&] {
    std::map<std::string, std::string> where;
    for (const auto& d : world.allDiscs()) where[d.serial] = d.folder.string();
    return where;
  };
  for (int round = 0; round < 20; ++round) {
    const auto before = layout();
    testenv::RunningProgram mover(SIM_MOVER, {"-1", std::to_string(round)});
    ASSERT_TRUE(mover.started()) << mover.error();
    // Once it is seen moving, let it go on for a random while, then kill it
    // wherever it is.
    ASSERT_TRUE(testenv::waitFor([&] { return layout() != before; }, std::chrono::seconds(60)));
    const auto until =
        std::chrono::steady_clock::now() +
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random));
    while (std::chrono::steady_clock::now() < until) {
    }
    mover.kill();
    EXPECT_EQ(mover.exitCode(), -1);
    expectIntact(world, serials);
  }
}

}  // namespace
