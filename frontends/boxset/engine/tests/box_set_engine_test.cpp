// The box-set engine's scenarios, played in a small world of fake ports:
// whole runs from the input bin to the output bin, their order, counts,
// failures and ends.
#include <gtest/gtest.h>

#include "frontends/boxset/engine/tests/box_world.h"

namespace {

using boxset::OutputOrder;
using boxtest::bin;
using boxtest::blank;
using boxtest::blanks;
using boxtest::Disc;
using boxtest::source;
using boxtest::World;
using Names = std::vector<std::string>;

struct Case {
  const char* name;
  QStringList writers;
  std::deque<Disc> bin;
  std::optional<int> setDiscs;
  int copies;
  OutputOrder order;
  std::set<int> failingBurns;
  std::set<std::string> failingGrabs;
  Names sources, copies_, rejects;
  int blanksLeft;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Runs : public ::testing::TestWithParam<Case> {};

// Whole sets come out in the order chosen, each source read once; a failed
// copy is remade on a later blank; no blank is loaded beyond the copies the
// set needs; the run ends with its summary when the robot is empty.
TEST_P(Runs, TheOutputBinHoldsTheSourcesThenWholeSets) {
  const Case& c = GetParam();
  World world(c.writers);
  world.inputBin = c.bin;
  world.failingBurns = c.failingBurns;
  world.failingGrabs = c.failingGrabs;
  world.start(world.settings(c.setDiscs, c.copies, c.order));
  ASSERT_TRUE(world.run());
  EXPECT_EQ(world.sourcesOut(), c.sources);
  EXPECT_EQ(world.copies(), c.copies_);
  EXPECT_EQ(world.rejects, c.rejects);
  EXPECT_EQ(world.blanksLeft(), c.blanksLeft);
  EXPECT_TRUE(world.cycle->runEnded());
  EXPECT_FALSE(world.summary.isEmpty());
  EXPECT_EQ(world.cycle->discsInProgress(), 0);
  EXPECT_EQ(world.questions, 0);
  if (HasFailure())
    for (const auto& line : world.memos) std::cerr << line << "\n";
}

const QStringList kOne{"E: SIM WRITER"};
const QStringList kFour{"D: W1", "E: W2", "F: W3", "G: W4"};

INSTANTIATE_TEST_SUITE_P(
    BoxSet, Runs,
    ::testing::Values(Case{"Parallel",
                           kOne,
                           bin({{source("S1"), source("S2"), source("S3")}, blanks(8)}),
                           {},
                           2,
                           OutputOrder::Parallel,
                           {},
                           {},
                           Names{"S1", "S2", "S3"},
                           Names{"S1", "S2", "S3", "S1", "S2", "S3"},
                           Names{},
                           2},
                      Case{"Serial",
                           kOne,
                           bin({{source("S1"), source("S2"), source("S3")}, blanks(7)}),
                           {},
                           2,
                           OutputOrder::Serial,
                           {},
                           {},
                           Names{"S1", "S2", "S3"},
                           Names{"S1", "S1", "S2", "S2", "S3", "S3"},
                           Names{},
                           1},
                      // A source whose volume label reads "Blank" is a source all the same.
                      Case{"GivenCountOfThree",
                           kOne,
                           bin({{source("Blank"), source("S2"), source("S3")}, blanks(6)}),
                           3,
                           2,
                           OutputOrder::Parallel,
                           {},
                           {},
                           Names{"Blank", "S2", "S3"},
                           Names{"Blank", "S2", "S3", "Blank", "S2", "S3"},
                           Names{},
                           0},
                      // With writers D: to G: every load, burn and unload goes to its own drive.
                      Case{"FourWritersFromD",
                           kFour,
                           bin({{source("S1"), source("S2"), source("S3")}, blanks(9)}),
                           {},
                           2,
                           OutputOrder::Parallel,
                           {},
                           {},
                           Names{"S1", "S2", "S3"},
                           Names{"S1", "S2", "S3", "S1", "S2", "S3"},
                           Names{},
                           3},
                      // A burn error rejects that disc and makes the copy again (the first
                      // set's remade copy comes out after the copies burnt meanwhile).
                      Case{"BurnErrorRemade",
                           kOne,
                           bin({{source("S1"), source("S2")}, blanks(6)}),
                           {},
                           2,
                           OutputOrder::Parallel,
                           {2},
                           {},
                           Names{"S1", "S2"},
                           Names{"S1", "S2", "S1", "S2"},
                           Names{"blank"},
                           1},
                      Case{"BurnErrorsOnFourWriters",
                           kFour,
                           bin({{source("S1"), source("S2"), source("S3")}, blanks(9)}),
                           {},
                           2,
                           OutputOrder::Parallel,
                           {1, 5},
                           {},
                           Names{"S1", "S2", "S3"},
                           Names{"S2", "S1", "S3", "S1", "S2", "S3"},
                           Names{"blank", "blank"},
                           1},
                      // A source that cannot be read leaves its position out of the set.
                      Case{"GrabError",
                           kOne,
                           bin({{source("S1"), source("S2"), source("S3")}, blanks(6)}),
                           {},
                           1,
                           OutputOrder::Parallel,
                           {},
                           {"S2"},
                           Names{"S1", "S3"},
                           Names{"S1", "S3"},
                           Names{"S2"},
                           4},
                      // A blank in a source position of a given set counts as that position.
                      Case{"BlankInASourcePosition",
                           kOne,
                           bin({{source("S1")}, {blank()}, {source("S3")}, blanks(4)}),
                           3,
                           1,
                           OutputOrder::Serial,
                           {},
                           {},
                           Names{"S1", "S3"},
                           Names{"S1", "S3"},
                           Names{"blank"},
                           2},
                      // A set is one media class: a DVD among CDs is rejected, never copied.
                      Case{"OtherMediaClass",
                           kOne,
                           bin({{source("S1"), source("D2", "DVD-ROM"), source("S3")}, blanks(3)}),
                           3,
                           1,
                           OutputOrder::Parallel,
                           {},
                           {},
                           Names{"S1", "S3"},
                           Names{"S1", "S3"},
                           Names{"D2"},
                           1},
                      // "Empty" and "Error" answers are no source and no blank, whatever
                      // the disc's name.
                      Case{"UnreadableDiscs",
                           kOne,
                           bin({{Disc{"E1", "Empty"}, source("S1"), Disc{"Blank", "Error"}},
                                blanks(2)}),
                           {},
                           1,
                           OutputOrder::Parallel,
                           {},
                           {},
                           Names{"S1"},
                           Names{"S1"},
                           Names{"E1", "Blank"},
                           1},
                      // No set disc can be copied: the run ends and the blanks stay in the bin.
                      Case{"NothingToCopy",
                           kOne,
                           bin({{source("S1"), source("S2")}, blanks(3)}),
                           2,
                           1,
                           OutputOrder::Parallel,
                           {},
                           {"S1", "S2"},
                           Names{},
                           Names{},
                           Names{"S1", "S2"},
                           3}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(BoxSetRun, TheChosenSpeedAndTheRightBurnerReachEveryCopy) {
  World world;
  world.inputBin = bin({{source("S1"), boxtest::audioCd("A2")}, blanks(2)});
  world.start(world.settings(std::nullopt, 1));
  ASSERT_TRUE(world.run());
  EXPECT_EQ(world.copies(), (Names{"S1", "A2"}));
  ASSERT_EQ(world.burnerArgs.size(), 2u);
  for (const auto& args : world.burnerArgs) {
    const auto speed = std::find(args.begin(), args.end(), "--speed");
    ASSERT_NE(speed, args.end());
    EXPECT_EQ(*(speed + 1), "16.0 X");
  }
  // The audio CD's copy is burnt from its audio list by the audio burner.
  const std::string list = world.burnerArgs[1][5];
  EXPECT_TRUE(list.ends_with(".audiocd")) << list;
  // Every file of the run carries the instance name and goes at close.
  const auto files = world.engine->runFiles();
  ASSERT_FALSE(files.empty());
  for (const auto& file : files)
    EXPECT_NE(file.filename().string().find("Tandrel1"), std::string::npos) << file;
  world.engine->removeRunFiles();
  EXPECT_TRUE(world.engine->runFiles().empty());
}

// The first disc of a run that finds its set says what the run is: while
// it is identified no other writer loads; a blank one stops the run.
TEST(BoxSetRun, AFirstBlankDiscStopsTheRunBeforeAnyOtherWriterLoads) {
  World world({"E: W1", "F: W2"});
  world.inputBin = bin({blanks(4)});
  world.start(world.settings(std::nullopt, 2));
  ASSERT_TRUE(world.run());
  EXPECT_EQ(world.loadsSent, 1);
  EXPECT_EQ(world.firstBlankBoxes, 1);
  EXPECT_EQ(world.rejects, Names{"blank"});
  EXPECT_TRUE(world.cycle->runEnded());
  EXPECT_TRUE(world.summary.contains("first disc is blank")) << world.summary.toStdString();
}

// A set disc whose image cannot be burned: the run stops after three
// failed discs in a row (the blank already under the other writer's burner
// finishes), the set disc shows its error, and the rest of the bin is left
// alone, with no question.
TEST(BoxSetRun, AnImageThatCannotBeBurnedStopsTheRunAfterThreeFailedDiscs) {
  World world({"E: W1", "F: W2"});
  world.inputBin = bin({{source("S1")}, blanks(12)});
  for (int burn = 1; burn <= 12; ++burn) world.failingBurns.insert(burn);
  world.start(world.settings(std::nullopt, 4));
  ASSERT_TRUE(world.run());
  EXPECT_TRUE(world.cycle->stoppedByFailures());
  EXPECT_LE(world.rejects.size(), 4u);
  EXPECT_GE(world.blanksLeft(), 8);
  EXPECT_TRUE(world.copies().empty());
  EXPECT_EQ(world.questions, 0);
  EXPECT_EQ(world.engine->setList().statusText(0), "Error");
  EXPECT_TRUE(world.cycle->runEnded());
  EXPECT_EQ(world.cycle->discsInProgress(), 0);
  EXPECT_TRUE(world.summary.contains("stopped: 3 failed discs in a row"))
      << world.summary.toStdString();
}

// "No room" for an image stops loading; the discs in the robot finish and
// the run ends with the message.
TEST(BoxSetRun, NoRoomForAnImageStopsLoadingAndEndsWithTheMessage) {
  World world;
  world.engine->freeBytes = [](const std::filesystem::path&) {
    return std::optional<std::uint64_t>(6000ull << 20);  // 6,000 MB, 5,120 kept
  };
  world.inputBin = bin({{source("S1", "CD-ROM", 500), source("S2", "CD-ROM", 900)}, blanks(3)});
  world.start(world.settings(std::nullopt, 1));
  ASSERT_TRUE(world.run());
  EXPECT_TRUE(world.memoHas("No enough space for disc # 2 (900 MBs)"));
  EXPECT_EQ(world.rejects, Names{"S2"});
  EXPECT_EQ(world.inputBin.size(), 3u);  // nothing loaded after it
  EXPECT_TRUE(world.summary.contains("no room")) << world.summary.toStdString();
}

// An image that does not fit the temporary folder goes to a fall-back folder
// with room.
TEST(BoxSetRun, AnImageGoesToAFallBackFolderWhenTheTemporaryOneHasNoRoom) {
  World world;
  const auto fallback = world.temp.parent_path() / "fixed" / "ZR_Temp";
  std::filesystem::create_directories(fallback);
  world.engine->freeBytes = [&](const std::filesystem::path& folder) {
    const bool other = folder.string().find("fixed") != std::string::npos;
    return std::optional<std::uint64_t>((other ? 50000ull : 20000ull) << 20);
  };
  world.engine->fallbackSpace.freeBytes = world.engine->freeBytes;
  world.engine->fallbackSpace.add(fallback);
  world.inputBin = bin({{source("S1", "DVD-ROM", 15000)}, blanks(1, "DVD-R")});
  world.start(world.settings(std::nullopt, 1));
  ASSERT_TRUE(world.run());
  EXPECT_EQ(world.copies(), Names{"S1"});
  EXPECT_TRUE(std::filesystem::exists(fallback / "Tandrel1_0.iso"));
}

// An exit during the run loads nothing more, lets the discs in the robot
// finish, and closes once the robot is empty.
TEST(BoxSetRun, AnExitFinishesTheDiscsInTheRobotAndLoadsNoMore) {
  World world({"E: W1", "F: W2"});
  world.inputBin = bin({{source("S1")}, blanks(6)});
  world.start(world.settings(std::nullopt, 4));
  // Until the source is read and two blanks are in the writers.
  while (world.burnerArgs.size() < 2 && world.step()) {
  }
  ASSERT_FALSE(world.cycle->mayClose());
  world.cycle->closeConfirmed(true);
  const int loads = world.loadsSent;
  ASSERT_TRUE(world.run());
  EXPECT_EQ(world.loadsSent, loads);
  EXPECT_EQ(world.closes, 1);
  EXPECT_EQ(world.cycle->discsInProgress(), 0);
  EXPECT_TRUE(world.inWriter.empty());
}

// Every copy of the discs read so far may be out while another source is
// still being read: the run goes on, and ends only when that read is over
// and its copies are out too.
TEST(BoxSetRun, TheRunDoesNotEndWhileASourceIsBeingRead) {
  World world({"E: W1", "F: W2"});
  world.inputBin = bin({{source("S1"), source("S2")}, blanks(3)});
  world.slowGrabs = {"S2"};
  world.start(world.settings(std::nullopt, 1));
  ASSERT_TRUE(world.run());
  EXPECT_EQ(world.copies(), Names{"S1"});
  EXPECT_FALSE(world.cycle->runEnded());
  EXPECT_TRUE(world.summary.isEmpty());
  EXPECT_TRUE(world.engine->runFiles().size() >= 1);
  world.releaseGrabs();
  ASSERT_TRUE(world.run());
  EXPECT_EQ(world.copies(), (Names{"S1", "S2"}));
  EXPECT_TRUE(world.cycle->runEnded());
  EXPECT_FALSE(world.summary.isEmpty());
  EXPECT_EQ(world.blanksLeft(), 1);
}

// Closed while a source is read and a blank waits for its image: the blank
// leaves unburnt at once, the read finishes, and the window closes once the
// source has left.
TEST(BoxSetRun, AClosePutsAwayABlankWaitingForItsImageAndWaitsForTheRead) {
  World world({"E: W1", "F: W2"});
  world.inputBin = bin({{source("S1")}, blanks(3)});
  world.slowGrabs = {"S1"};
  world.start(world.settings(std::nullopt, 2));
  ASSERT_TRUE(world.run());
  ASSERT_EQ(world.inWriter.size(), 2u);  // S1 being read, a blank waiting
  world.cycle->closeAfterCurrentDisc();
  ASSERT_TRUE(world.run());
  EXPECT_EQ(world.rejects.size(), 1u);
  EXPECT_EQ(world.burns, 0);
  EXPECT_EQ(world.closes, 0);  // S1 is still in E:
  world.releaseGrabs();
  ASSERT_TRUE(world.run());
  EXPECT_EQ(world.sourcesOut(), Names{"S1"});
  EXPECT_TRUE(world.inWriter.empty());
  EXPECT_EQ(world.closes, 1);
  EXPECT_EQ(world.blanksLeft(), 2);
}

// The empty bin asks; Yes loads again when more discs are there.
TEST(BoxSetRun, AnEmptyBinAsksAndGoesOnWithTheDiscsPutIn) {
  World world;
  world.inputBin = bin({{source("S1")}, blanks(1)});
  world.refill = bin({blanks(1)});
  world.start(world.settings(std::nullopt, 2));
  ASSERT_TRUE(world.run());
  EXPECT_EQ(world.questions, 1);
  EXPECT_EQ(world.copies(), (Names{"S1", "S1"}));
  EXPECT_TRUE(world.cycle->runEnded());
}

}  // namespace

namespace {

// The choice of the set disc a blank copies, and the copy numbers: a disc
// still being read holds back the discs behind it; parallel output takes
// the fewest copies given (the first on a tie), serial the first lacking
// copies; a copy given back is given again under its own number; a disc is
// done when all its copies are finished, whatever order they left in.
TEST(BoxSetList, TheNextDiscAndItsCopyNumbers) {
  using boxset::SetDisc;
  boxset::SetList list;
  list.reset(2, {});
  list.add(SetDisc::State::Ready, "1", "CD-ROM");
  list.add(SetDisc::State::Reading, "2", "CD-ROM");
  list.add(SetDisc::State::Ready, "3", "CD-ROM");
  EXPECT_EQ(list.nextToCopy(OutputOrder::Parallel), 0);
  EXPECT_EQ(list.takeCopy(0), 1);
  EXPECT_EQ(list.nextToCopy(OutputOrder::Parallel), 0);  // disc 3 waits behind disc 2
  list.setState(1, SetDisc::State::Ready);
  EXPECT_EQ(list.nextToCopy(OutputOrder::Parallel), 1);
  EXPECT_EQ(list.nextToCopy(OutputOrder::Serial), 0);
  EXPECT_EQ(list.takeCopy(0), 2);
  EXPECT_EQ(list.takeCopy(0), 0);  // every copy given
  list.setCopy(0, 2, SetDisc::Copy::Finished);
  list.setCopy(0, 1, SetDisc::Copy::Free);  // copy 1 failed after copy 2 was done
  EXPECT_FALSE(list.disc(0).done());
  EXPECT_EQ(list.copiesText(0), "1 / 2");
  EXPECT_EQ(list.takeCopy(0), 1);
  list.setCopy(0, 1, SetDisc::Copy::Finished);
  EXPECT_TRUE(list.disc(0).done());
  EXPECT_EQ(list.statusText(0), "Finish");
  EXPECT_EQ(list.picture(0), boxset::SetList::PictureDone);
  EXPECT_EQ(list.copiesWanted(), 4);
  EXPECT_FALSE(list.allDone());
}

}  // namespace
