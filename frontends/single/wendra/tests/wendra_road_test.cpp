// The erase program's road with the robots manager and the eraser running
// on the simulated world: every rewritable disc of the input bin erased and
// in the output bin, a write-once disc rejected; an eraser killed mid-erase
// costs only its disc.
#include "devices/sim/medium.h"
#include "frontends/single/common/tests/single_road.h"
#include "frontends/single/wendra/wendra_app.h"

using namespace std::chrono_literals;

namespace {

void addDiscs(const sim::World& world, int count, const char* type) {
  const int code = sim::discTypeByName(type).value();
  world.addDiscs(testenv::kInputBin, count, [&] { return sim::Medium::recordedDisc(code, 2048); });
}

class WendraRoad : public singletest::SingleRoad<wendra::WendraApp> {
 protected:
  WendraRoad() : SingleRoad("Wendra") {}
};

}  // namespace

TEST_F(WendraRoad, FourRewritableDiscsAreErasedFullyAndADvdRIsRejected) {
  ASSERT_NO_FATAL_FAILURE(startRoad([](sim::Durations& d) { d.blankMs = 2000; }));
  // Loaded top first: two DVD-RW, the DVD-R, two DVD+RW.
  addDiscs(*world, 2, "dvd+rw");
  addDiscs(*world, 1, "dvd-r");
  addDiscs(*world, 2, "dvd-rw");
  app->cbxEraseType = 1;
  app->nextClicked();
  ASSERT_TRUE(testenv::pumpUntil([&] { return runOver(); }, 240s));
  // Both writers may have asked the empty bin for a disc: every such load is
  // answered, its row told, though the run ended at the first answer.
  ASSERT_TRUE(testenv::pumpUntil(
      [&] {
        for (const auto& row : app->cycle().rows())
          if (row.status == "Loading") return false;
        return true;
      },
      60s));
  EXPECT_EQ(world->discCount(testenv::kOutputBin), 4u);
  EXPECT_EQ(world->discCount(testenv::kReject), 1u);
  EXPECT_EQ(world->discCount(testenv::kInputBin), 0u);
  for (const sim::DiscRef& disc : world->discsIn(testenv::kOutputBin)) {
    const auto medium = sim::readMedium(disc.folder);
    ASSERT_TRUE(medium);
    EXPECT_TRUE(medium->blank) << disc.serial;
  }
  const auto rejected = world->discsIn(testenv::kReject);
  ASSERT_EQ(rejected.size(), 1u);
  EXPECT_FALSE(sim::readMedium(rejected[0].folder)->blank);
  EXPECT_TRUE(memo().contains("4 discs erased."));
  EXPECT_EQ(app->erasedDiscs(), 4);
  int fullRows = 0;
  for (const auto& row : app->cycle().rows())
    fullRows += row.status != "Out of Discs" && row.columns.value(1) == "Full Erase";
  EXPECT_EQ(fullRows, 5);
  EXPECT_EQ(app->cycle().rows().back().status, "Out of Discs");
  EXPECT_FALSE(app->cycle().fatal());
}

TEST_F(WendraRoad, AnEraserKilledMidEraseCostsOnlyItsDisc) {
  // An erase that outlasts the test.
  ASSERT_NO_FATAL_FAILURE(startRoad([](sim::Durations& d) { d.blankMs = 600000; }));
  addDiscs(*world, 2, "dvd-rw");
  app->setDiscCount(false, 1);
  app->nextClicked();
  ASSERT_NO_FATAL_FAILURE(killWhenStarted("Eraser"));
  ASSERT_TRUE(testenv::pumpUntil([&] { return runOver(); }, 120s));
  EXPECT_EQ(world->discCount(testenv::kReject), 1u);
  EXPECT_TRUE(memo().contains("Eraser on E: ended without a result"));
  EXPECT_EQ(world->discCount(testenv::kInputBin), 1u);
  EXPECT_FALSE(app->cycle().fatal());
}

// Finish during the last disc's erase, then OK to the exit question: the
// program ends once that disc has left the robot (a disc rejected earlier
// in the run does not keep it), and the robot is free for the next caller
// at once.
TEST_F(WendraRoad, FinishThenOkEndsTheProgramAfterTheDiscAndFreesTheRobot) {
  ASSERT_NO_FATAL_FAILURE(startRoad([](sim::Durations& d) { d.blankMs = 500000; }));
  addDiscs(*world, 1, "dvd-rw");
  addDiscs(*world, 1, "dvd-r");  // on top: loaded first and rejected
  int questions = 0;
  QObject::connect(app.get(), &wizard::WizardOwner::noticeRaised,
                   [&](const wizard::Notice& notice) {
                     ++questions;
                     if (notice.answered) notice.answered(true);
                   });
  bool closed = false;
  std::size_t erasedAtClose = 0;
  QObject::connect(app.get(), &wizard::WizardOwner::closed, [&] {
    closed = true;
    erasedAtClose = world->discCount(testenv::kOutputBin);
  });
  const std::string robot = app->selectedAutoloader();
  app->cbxEraseType = 0;
  app->nextClicked();
  ASSERT_TRUE(testenv::pumpUntil([&] { return app->cycle().runEnded(); }, 120s));
  ASSERT_EQ(world->discCount(testenv::kOutputBin), 0u) << "the erase ended before Finish";
  app->cancelClicked();  // Finish
  EXPECT_EQ(questions, 1);
  ASSERT_TRUE(testenv::pumpUntil([&] { return closed; }, 120s));
  EXPECT_EQ(erasedAtClose, 1u);
  EXPECT_EQ(world->discCount(testenv::kReject), 1u);

  // The program's mailbox is still there: only its Release frees the robot
  // (a caller gone would keep it for the robots manager's next scan). The
  // Release goes by a start of the robots manager, so it may come after a
  // first question.
  testenv::Listener next("Road Next Caller");
  ASSERT_TRUE(next.claimed());
  const auto robotState = [&] {
    if (plat::mailbox::send(suite::kRobotManagerCaption, 0,
                            "--caller \"Road Next Caller\" --action Check --target " + robot +
                                '\0') != plat::mailbox::SendResult::Delivered)
      return std::string();
    const auto answer = next.nextRecord(
        [](const plat::NotifyMessage& r) { return plat::actionText(r) == "Check"; }, 30s);
    return answer ? plat::infoText(*answer).substr(0, plat::infoText(*answer).find('\n'))
                  : std::string();
  };
  EXPECT_TRUE(testenv::pumpUntil([&] { return robotState() == "Free"; }, 30s));
}

// Closed with the close box after the first disc, then OK: the program ends
// once the discs in work have left, and no disc stays in a writer (neither
// an erased one nor one loaded meanwhile); the discs never loaded stay in
// the input bin.
TEST_F(WendraRoad, ClosedMidRunEndsAfterTheDiscsInWorkAndLeavesNoDiscInAWriter) {
  ASSERT_NO_FATAL_FAILURE(startRoad([](sim::Durations& d) { d.blankMs = 3000; }));
  addDiscs(*world, 2, "cd-rw");
  addDiscs(*world, 1, "dvd-r");
  addDiscs(*world, 3, "dvd-rw");
  app->nextClicked();
  ASSERT_TRUE(testenv::pumpUntil([&] { return world->discCount(testenv::kOutputBin) >= 1; }, 120s));
  ASSERT_TRUE(closeMidRun(120s));
  expectWritersEmptied(6);
  EXPECT_FALSE(app->cycle().fatal());
}
