// Data jobs too big for their discs cost no disc: a job whose files pass its
// disc type's capacity is ended before any disc moves, and a job that fits
// its type but not the blank disc the robot loads ends at the burner's first
// "does not fit": no disc is loaded after it (the robot's second writer got
// its disc with the first, and it leaves unburned). The reason stands in the
// queue manager's user log.
#include "queue/manager/queue_manager.h"
#include "tests/e2e/queue/queue_fixture.h"

using namespace queuee2e;

namespace {

class QueueOverfull : public QueueRoad {
 protected:
  // Aborted is final: the job is in the history by then.
  bool aborted(const std::string& title) const {
    const auto record = stateOf(title);
    return record && record->status() == kestrin::JobStatus::Aborted;
  }
};

TEST_F(QueueOverfull, ADataJobLargerThanItsDiscTypeEndsBeforeAnyDiscMoves) {
  const fs::path big = testenv::root() / "big source";
  fs::create_directories(big);
  std::ofstream(big / "video.bin").close();
  fs::resize_file(big / "video.bin", 5121ull << 20);  // sparse: nothing is read
  addDiscs(3);
  startHarnel();
  startKestrin();
  submit(2, "Too Big", "DVD", big);
  submit(1, "After");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("After"); }));
  EXPECT_TRUE(aborted("Too Big"));
  EXPECT_TRUE(rejected_.empty());
  expectGoodCopies(1);
  EXPECT_EQ(world_->discCount(kInput), 2u);
  const std::string log = dayLog(kestrin::kUserLogFile);
  EXPECT_NE(log.find("Too Big: its files take 5,121 MB, more than a DVD holds (4,483 MB)"),
            std::string::npos)
      << log;
}

TEST_F(QueueOverfull, ABurnersDoesNotFitOnABlankDiscEndsTheJobAtOnce) {
  // Blank DVD-Rs far smaller than a DVD: the job passes its type's check,
  // and the burner finds the first disc too small.
  const int dvdR = sim::discTypeByName("DVD-R").value_or(0);
  ASSERT_EQ(world_->addDiscs(kInput, 3,
                             [&] {
                               auto m = sim::Medium::blankDisc(dvdR);
                               m.capacity = 20;  // sectors
                               return m;
                             }),
            3);
  startHarnel();
  startKestrin();
  submit(3, "Small Discs");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return aborted("Small Discs"); }));
  // The two discs loaded at the start (one per writer) come out unburned;
  // no further disc leaves the input bin.
  ASSERT_TRUE(waitWhileClearingRejects([&] { return rejected_.size() == 2u; }, 30s));
  EXPECT_EQ(world_->discCount(kInput), 1u);
  EXPECT_EQ(world_->discCount(kOutput), 0u);
  const std::string log = dayLog(kestrin::kUserLogFile);
  EXPECT_NE(log.find("Small Discs: its data do not fit a blank DVD disc"), std::string::npos)
      << log;
  // The burner's detail stays on the line of its reject.
  EXPECT_NE(log.find("after Trimbor: Disc; Does not fit: "), std::string::npos) << log;
}

}  // namespace
