// The robot-drive front end's owner on fake peers: the reservation on
// leaving the first step (refused, unanswered, granted), the release on
// going back, the tools started for a disc, and its use of the tray watch.
#include "frontends/drivecycle/cycle_owner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTreeWidget>
#include <fstream>
#include <tuple>

#include "frame/tray_watch.h"
#include "frame/wizard/tests/fake_peers.h"
#include "frontends/drivecycle/forms/run_page.h"
#include "suite/programs.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

using namespace frontendtest;
namespace dc = drivecycle;

namespace {

class NoDiscWork : public dc::CycleProgram {
 public:
  void discDetected(int) override {}
};

// Asks the disc-information tool about every disc the drive reports.
class DiscInformation : public dc::CycleProgram {
 public:
  void discDetected(int w) override { owner->startDiscInformation(w); }
  dc::CycleOwner* owner = nullptr;
};

class ToolOwner : public dc::CycleOwner {
 public:
  explicit ToolOwner(DiscInformation& work)
      : CycleOwner(*suite::findApp("Halvek"), dc::CycleRules::discToImage(), work) {}
  void ShowStep() override { publishStep(); }
};

class SmallOwner : public dc::CycleOwner {
 public:
  explicit SmallOwner(NoDiscWork& work, const char* program = "Wendra",
                      dc::CycleRules rules = dc::CycleRules::eraseDiscs())
      : CycleOwner(*suite::findApp(program), rules, work) {}
  void ShowStep() override { publishStep(); }
};

// A tool start that succeeds at once and never reports its end.
plat::StartResult toolStartsAtOnce(const plat::ProgramStart&, std::function<void(int)>) {
  plat::StartResult result;
  result.started = true;
  return result;
}

class CycleOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widgetApp();
    publishRobot();
    owner.starter = peers.starter();
    owner.answerLimit = std::chrono::milliseconds(300);
    ASSERT_TRUE(owner.start());
    ASSERT_TRUE(pumpUntil([&] { return owner.buttons().next.enabled; }));
  }
  NoDiscWork work;
  SmallOwner owner{work};
  FakePeers peers{owner};
};

}  // namespace

// Back releases the robot, except in the erase program, which sends no
// command on Back.
TEST(CycleOwnerBack, AGrantedReservationMovesOnAndBackReleasesTheRobotWhereTheProgramDoes) {
  widgetApp();
  publishRobot();
  const std::tuple<const char*, dc::CycleRules, int> programs[] = {
      {"Halvek", dc::CycleRules::discToImage(), 1}, {"Wendra", dc::CycleRules::eraseDiscs(), 0}};
  for (const auto& [program, rules, releases] : programs) {
    SCOPED_TRACE(program);
    NoDiscWork work;
    SmallOwner owner(work, program, rules);
    FakePeers peers(owner);
    owner.starter = peers.starter();
    ASSERT_TRUE(owner.start());
    ASSERT_TRUE(pumpUntil([&] { return owner.buttons().next.enabled; }));
    owner.nextClicked();
    ASSERT_TRUE(pumpUntil([&] { return owner.step() == 1; }));
    EXPECT_EQ(peers.count(kFakeHarnel, "--action", "Reserve"), 1);
    owner.backClicked();
    EXPECT_EQ(owner.step(), 0);
    EXPECT_EQ(peers.count(kFakeHarnel, "--action", "Release"), releases);
    EXPECT_TRUE(owner.buttons().next.enabled);
  }
}

// The robot is asked about again after the refusal: Next comes back once it
// is free.
TEST_F(CycleOwnerTest, ARefusedReservationShowsWhyAndOffersNextOnceTheRobotIsFree) {
  peers.reserveResult = "Error";
  peers.reserveInfo = "Occupied\n";
  peers.checkAnswer = "Occupied";
  owner.nextClicked();
  ASSERT_TRUE(pumpUntil([&] { return owner.autoloaderView().status == "Occupied"; }));
  EXPECT_EQ(owner.step(), 0);
  EXPECT_FALSE(owner.buttons().next.enabled);
  peers.checkAnswer = "Free";
  ASSERT_TRUE(pumpUntil([&] { return owner.buttons().next.enabled; }, 20000));
  EXPECT_EQ(owner.autoloaderView().status, "Free");
}

TEST_F(CycleOwnerTest, AReservationWithoutAnswerIsShownAndNextOfferedAgain) {
  peers.reserveResult.clear();
  peers.harnelAnswers = false;  // nor the step's next "Check"
  owner.nextClicked();
  EXPECT_FALSE(owner.buttons().next.enabled);
  ASSERT_TRUE(pumpUntil([&] { return owner.buttons().next.enabled; }));
  EXPECT_EQ(owner.autoloaderView().status, "The robots manager does not answer.");
  EXPECT_EQ(owner.step(), 0);
  // A late answer moves nothing.
  peers.post(plat::makeNotify("Autoloader", kRobotId, "Reserve", "OK", ""));
  pump(100);
  EXPECT_EQ(owner.step(), 0);
}

// A report of an opened tray that no writer of the run waits for consumes
// its mark: the next command of that drive waits for its own tray instead
// of going at once and leaving itself behind for a later report.
TEST_F(CycleOwnerTest, ATrayReportNoDiscWaitsForLeavesTheNextCommandWaitingForItsOwnTray) {
  const sim::World world = testenv::freshWorld();
  frame::TrayWatch& tray = owner.frame().trayWatch;
  const auto reported = [&] { return pumpUntil([&] { return !tray.watching('E'); }); };
  ASSERT_TRUE(tray.postponeUntilOpen(frame::kUnloadWriter, "E:"));
  ASSERT_TRUE(reported());
  EXPECT_TRUE(tray.postponeUntilOpen(frame::kRejectWriter, "E:"));
  ASSERT_TRUE(reported());
}

// A tool that cannot be started, or ends without its final record, is its
// disc's error at once: the disc goes to the reject place. A tool that sent
// its final record before it ended costs nothing.
TEST(CycleOwnerTools, AToolThatFailsToStartOrEndsWithoutAResultRejectsItsDiscAtOnce) {
  widgetApp();
  publishRobot();
  enum class Tool { CannotStart, EndsSilent, Answers };
  for (Tool behaviour : {Tool::CannotStart, Tool::EndsSilent, Tool::Answers}) {
    SCOPED_TRACE(static_cast<int>(behaviour));
    DiscInformation work;
    ToolOwner owner(work);
    work.owner = &owner;
    FakePeers peers(owner);
    std::function<void(int)> toolExit;
    peers.onTool = [&](const plat::ProgramStart&, std::function<void(int)> onExit) {
      plat::StartResult result;
      result.started = behaviour != Tool::CannotStart;
      if (!result.started) result.error = "no such program";
      toolExit = std::move(onExit);
      return result;
    };
    owner.starter = peers.starter();
    ASSERT_TRUE(owner.start());
    ASSERT_TRUE(pumpUntil([&] { return owner.autoloaderView().writers.size() == 2; }));
    owner.startRun();
    peers.post(plat::makeNotify("Autoloader", "E:", "load", "OK", ""));
    ASSERT_TRUE(pumpUntil([&] { return owner.cycle().writers()[0].state == dc::kDetecting; }));
    owner.cycle().OnDiscReady('E', true);
    if (behaviour == Tool::Answers) {
      peers.post(plat::makeNotify("Testrel", "E:", "E: SIM WRITER", "DVD-R", "Blank\n4489.25 MB"));
      ASSERT_TRUE(pumpUntil([&] { return !owner.cycle().writers()[0].toolBusy; }));
    }
    // The tool's end is told through the event loop, at once.
    if (behaviour != Tool::CannotStart) toolExit(0);
    QCoreApplication::sendPostedEvents();
    const bool rejected = peers.count(kFakeHarnel, "--action", "reject") == 1;
    EXPECT_EQ(rejected, behaviour != Tool::Answers);
    if (rejected) {
      EXPECT_NE(owner.memoLines().join(u'\n').indexOf("Testrel"), -1)
          << owner.memoLines().join(u'\n').toStdString();
    }
  }
}

// A disc the disc-information tool tells of once the close began is put
// away: the program never sees the answer and starts no work on it, and the
// program ends once the disc has left.
TEST(CycleOwnerTools, ADiscIdentifiedAfterTheCloseBeganIsPutAwayUnworked) {
  widgetApp();
  publishRobot();
  class CountingOwner : public ToolOwner {
   public:
    using ToolOwner::ToolOwner;
    int records = 0;

   protected:
    void toolRecord(int, suite::Tool, const plat::NotifyMessage&) override { ++records; }
  };
  DiscInformation work;
  CountingOwner owner(work);
  work.owner = &owner;
  FakePeers peers(owner);
  peers.onTool = toolStartsAtOnce;
  owner.starter = peers.starter();
  bool closed = false;
  QObject::connect(&owner, &wizard::WizardOwner::closed, [&] { closed = true; });
  ASSERT_TRUE(owner.start());
  ASSERT_TRUE(pumpUntil([&] { return owner.autoloaderView().writers.size() == 2; }));
  owner.startRun();
  peers.post(plat::makeNotify("Autoloader", "E:", "load", "OK", ""));
  ASSERT_TRUE(pumpUntil([&] { return owner.cycle().writers()[0].state == dc::kDetecting; }));
  peers.post(plat::makeNotify("Autoloader", "F:", "load", "Error", "No disc"));
  owner.cycle().OnDiscReady('E', true);
  ASSERT_TRUE(owner.cycle().writers()[0].toolBusy);
  owner.closeWhenAllowed();  // the system's request to end
  peers.post(plat::makeNotify("Testrel", "E:", "E: SIM WRITER", "DVD-R", "Blank\n4489.25 MB"));
  ASSERT_TRUE(pumpUntil([&] { return peers.count(kFakeHarnel, "--action", "reject") == 1; }));
  EXPECT_EQ(owner.records, 0);
  EXPECT_FALSE(closed);
  peers.post(plat::makeNotify("Autoloader", "E:", "reject", "OK", ""));
  EXPECT_TRUE(pumpUntil([&] { return closed; }));
}

// The run page shows the run: a row per disc with its status, a bar per
// writer that a tool's progress moves, the memo; Save Log writes the memo.
TEST(CycleOwnerRunPage, TheRunPageShowsRowsBarsAndTheLogAndSaveLogWritesIt) {
  widgetApp();
  publishRobot();
  DiscInformation work;
  ToolOwner owner(work);
  work.owner = &owner;
  FakePeers peers(owner);
  peers.onTool = toolStartsAtOnce;
  owner.starter = peers.starter();
  ASSERT_TRUE(owner.start());
  dc::CycleWindow window(owner, wizard::loadWizardCaptions(owner.texts(), false), 1,
                         {QStringLiteral("Title")});
  ASSERT_TRUE(pumpUntil([&] { return owner.autoloaderView().writers.size() == 2; }));
  owner.startRun();
  dc::RunPage& page = *window.runPage;
  ASSERT_EQ(page.bars.size(), 2u);
  EXPECT_EQ(page.lvStepReport->topLevelItemCount(), 1);
  EXPECT_EQ(page.lvStepReport->topLevelItem(0)->text(2), "Loading");
  peers.post(plat::makeNotify("Autoloader", "E:", "load", "OK", ""));
  ASSERT_TRUE(pumpUntil([&] { return page.lvStepReport->topLevelItemCount() == 2; }));
  EXPECT_EQ(page.lvStepReport->topLevelItem(0)->text(2), "Detecting");
  owner.cycle().OnDiscReady('E', true);
  peers.post(plat::makeNotify("Grevik", "E:", "grab", "Progress", "40"));
  ASSERT_TRUE(pumpUntil([&] { return page.bars[0]->value() == 40; }));
  EXPECT_EQ(page.bars[1]->value(), 0);
  EXPECT_TRUE(page.memoLog->toPlainText().contains("Loading disc to E:"));

  const std::filesystem::path log = testenv::root() / "run.log";
  window.chooseLogFile = [&] { return QString::fromStdString(log.string()); };
  window.btnSaveLogClick();
  std::ifstream in(log);
  std::string first;
  ASSERT_TRUE(std::getline(in, first));
  EXPECT_EQ(QString::fromStdString(first), owner.memoLines().first());
}
