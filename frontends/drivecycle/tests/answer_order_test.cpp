// The drive cycle under every order in which the robots manager's answers
// and the drive watch's reports can arrive. A small robot model carries out
// each command the moment it is sent (as the robot thread would) and holds
// its answer back; every order of delivering the held answers and the
// drive reports is then tried, per case of the table: writers, the discs
// asked for, the discs in the input bin, a disc left in a writer, the
// program keeping or rejecting its discs, and answers lost (settled by two
// rounds of the watchdog asking the drive) that still come later.
//
// Whatever the order: no more discs are loaded than asked for, as many as
// asked for are loaded when the bin holds them, no command goes to a writer
// whose last one is unanswered, and when everything has arrived every disc
// has left the writers and the run has ended once.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>

#include "frontends/drivecycle/drive_cycle.h"
#include "tests/support/listener.h"

namespace dc = drivecycle;

namespace {

struct Case {
  const char* name;
  dc::CycleRules rules;
  int writers;
  std::optional<int> limit;
  int binDiscs;
  bool discLeftInSecondWriter = false;
  bool programRejects = false;
  bool answersGetLost = false;  // watchdog rounds may settle what waits
  int refill = 0;               // discs put into the emptied bin before the user goes on
};

// The robot and its drives: a command changes the world when it is sent;
// its answer waits in the writer's own queue, as the robots manager answers
// a caller's commands in the order it took them.
class RobotModel : public dc::CyclePorts {
 public:
  RobotModel(int writers, int binDiscs) : bin(binDiscs), drives(std::size_t(writers)) {}

  struct Answer {
    std::string verb, result, detail;
    bool late = false;  // the cycle settled it without waiting any more
  };
  struct Drive {
    bool holdsDisc = false;
    bool awaited = false;        // the watch looks for its disc
    std::deque<Answer> answers;  // not yet delivered
    int unanswered = 0;          // commands whose answer the cycle still waits for
  };

  bool robotCommand(const std::string& verb, const std::string& drive,
                    const std::string& = {}) override {
    Drive& d = drives[index(drive)];
    if (d.unanswered > 0) ++commandsOverUnanswered;
    ++d.unanswered;
    if (verb == "load") {
      if (d.holdsDisc) {
        d.answers.push_back({verb, "Error", "Has disc"});
      } else if (bin == 0) {
        d.answers.push_back({verb, "Error", "No disc"});
      } else {
        --bin;
        ++loadsIntoWriters;
        d.holdsDisc = true;
        d.awaited = false;
        d.answers.push_back({verb, "OK", ""});
      }
    } else {
      const bool had = d.holdsDisc;
      d.holdsDisc = false;
      d.awaited = false;
      (verb == "unload" ? outputBin : rejected) += had ? 1 : 0;
      d.answers.push_back({verb, had ? "OK" : "Error", had ? "" : "No disc in the drive"});
    }
    return true;
  }
  std::string lastCommandLine() const override { return "command"; }
  void memo(const std::string&) override {}
  void diagnostic(const std::string&) override {}
  void startDriveWatch() override {}
  void awaitDisc(char letter) override { drives[std::size_t(letter - 'E')].awaited = true; }
  bool postponeForTray(int, const std::string&) override { return false; }
  std::optional<bool> discInDrive(char letter) override {
    return drives[std::size_t(letter - 'E')].holdsDisc;
  }

  static std::size_t index(const std::string& drive) { return std::size_t(drive[0] - 'E'); }

  int bin;
  std::vector<Drive> drives;
  int loadsIntoWriters = 0;
  int outputBin = 0, rejected = 0;
  int commandsOverUnanswered = 0;
};

// Keeps (unloads) or rejects every disc the drive reports.
class PassingProgram : public dc::CycleProgram {
 public:
  explicit PassingProgram(bool rejects) : rejects_(rejects) {}
  void discDetected(int w) override {
    const std::string drive = cycle->writers()[std::size_t(w)].drive;
    rejects_ ? cycle->RejectDisc(drive) : cycle->UnloadDisc(drive);
  }
  int doneDiscs() const override { return done_; }
  void discLeft(int, bool unloaded) override { done_ += unloaded ? 1 : 0; }

 private:
  bool rejects_;
  int done_ = 0;
};

// One run, its events delivered in the order a list of choices picks.
class OrderedRun {
 public:
  explicit OrderedRun(const Case& c)
      : case_(c),
        robot_(c.writers, c.binDiscs),
        program_(c.programRejects),
        cycle_(c.rules, robot_, program_) {
    QStringList writers;
    for (int w = 0; w < c.writers; ++w) writers << QString("%1: SIM WRITER").arg(QChar('E' + w));
    cycle_.setWriters(writers);
    cycle_.setDiscLimit(c.limit);
    if (c.discLeftInSecondWriter) robot_.drives[1].holdsDisc = true;
    QObject::connect(&cycle_, &dc::DriveCycle::ended, [this] { ++ends_; });
    QObject::connect(&cycle_, &dc::DriveCycle::robotAlarm, [this](dc::CycleAlarm) { ++alarms_; });
    // "Loader is Empty": No, the run ends; or the bin is refilled (once)
    // and the answer Yes comes as one more event. A load sent while the
    // question waits may find the bin still empty and ask again.
    QObject::connect(&cycle_, &dc::DriveCycle::loaderEmptyQuestion, [this] {
      if (case_.refill > 0 && goOns_ < 3)
        asked_ = true;
      else
        cycle_.endRun();
    });
    cycle_.answerLimit = std::chrono::minutes(1);
    cycle_.startRun();
  }

  // What may happen next: an answer (the oldest of a writer's queue), a
  // report of a disc the watch looks for, or the watchdog's round.
  struct Event {
    enum Kind { Answer, Report, Watchdog, GoOn } kind;
    int w = -1;
  };
  std::vector<Event> events() const {
    std::vector<Event> out;
    for (std::size_t w = 0; w < robot_.drives.size(); ++w) {
      const auto& d = robot_.drives[w];
      if (!d.answers.empty()) out.push_back({Event::Answer, int(w)});
      if (d.awaited && d.holdsDisc) out.push_back({Event::Report, int(w)});
    }
    const bool waiting = std::any_of(cycle_.writers().begin(), cycle_.writers().end(),
                                     [](const dc::Writer& w) { return w.awaitingAnswer; });
    if (case_.answersGetLost && watchdogRounds_ < 2 && waiting) out.push_back({Event::Watchdog});
    if (asked_) out.push_back({Event::GoOn});
    return out;
  }

  void apply(const Event& e) {
    if (e.kind == Event::GoOn) {
      asked_ = false;
      if (goOns_++ == 0) robot_.bin += case_.refill;
      cycle_.continueRun();
      return;
    }
    if (e.kind == Event::Watchdog) {
      ++watchdogRounds_;
      for (std::size_t w = 0; w < robot_.drives.size(); ++w) {
        if (!cycle_.writers()[w].awaitingAnswer) continue;
        robot_.drives[w].unanswered = 0;
        for (auto& a : robot_.drives[w].answers) a.late = true;
      }
      // Every command sent before the round is overdue; one the round itself
      // sends is not.
      cycle_.watchdogTick(std::chrono::steady_clock::now() + cycle_.answerLimit);
      return;
    }
    auto& d = robot_.drives[std::size_t(e.w)];
    const std::string drive = std::string(1, char('E' + e.w)) + ":";
    if (e.kind == Event::Report) {
      d.awaited = false;
      cycle_.OnDiscReady(drive[0], true);
      return;
    }
    const RobotModel::Answer a = d.answers.front();
    d.answers.pop_front();
    if (!a.late) --d.unanswered;
    cycle_.HandleAutoloaderReply(plat::makeNotify("Autoloader", drive, a.verb, a.result, a.detail));
  }

  const Case& case_;
  RobotModel robot_;
  PassingProgram program_;
  dc::DriveCycle cycle_;
  int ends_ = 0, alarms_ = 0;
  int watchdogRounds_ = 0;
  bool asked_ = false;
  int goOns_ = 0;
};

// Runs every order of events (the choices of each path replayed on a fresh
// run) and checks each path as it goes and at its end.
void everyOrder(const Case& c,
                const std::function<void(const OrderedRun&, const std::string&)>& check) {
  std::vector<std::size_t> choices;
  for (int paths = 0;; ++paths) {
    ASSERT_LT(paths, 200000) << "too many orders for one case";
    OrderedRun run(c);
    std::vector<std::size_t> options;  // the number of events at each step
    std::string order;
    for (std::size_t step = 0;; ++step) {
      const std::vector<OrderedRun::Event> events = run.events();
      if (events.empty()) break;
      if (step == choices.size()) choices.push_back(0);
      options.push_back(events.size());
      const OrderedRun::Event e = events[choices[step]];
      order += e.kind == OrderedRun::Event::GoOn ? "Yes "
               : e.kind == OrderedRun::Event::Watchdog
                   ? "W "
                   : std::string(e.kind == OrderedRun::Event::Answer ? "a" : "r") +
                         char('E' + e.w) + " ";
      run.apply(e);
      ASSERT_EQ(run.robot_.commandsOverUnanswered, 0) << c.name << ": " << order;
    }
    choices.resize(options.size());
    check(run, order);
    if (::testing::Test::HasFatalFailure()) return;
    // The next order: the last step with an untried event moves on.
    while (!choices.empty() && choices.back() + 1 >= options[choices.size() - 1]) {
      choices.pop_back();
    }
    if (choices.empty()) return;
    ++choices.back();
  }
}

}  // namespace

TEST(AnswerOrders, NoOrderLoadsMoreDiscsThanAskedForOrLeavesADiscBehind) {
  testenv::qtApp();
  const Case cases[] = {
      {"two writers, two discs of five", dc::CycleRules::discToImage(), 2, 2, 5},
      {"two writers, three discs of five", dc::CycleRules::discToImage(), 2, 3, 5},
      {"three writers, two discs of five", dc::CycleRules::discToImage(), 3, 2, 5},
      {"two writers, three discs, two in the bin", dc::CycleRules::discToImage(), 2, 3, 2},
      {"three discs, two in the bin, refilled", dc::CycleRules::discToImage(), 2, 3, 2, false,
       false, false, 3},
      {"every disc of three", dc::CycleRules::discToImage(), 2, std::nullopt, 3},
      {"a disc left in a writer", dc::CycleRules::discToImage(), 2, 2, 5, true},
      {"every disc rejected", dc::CycleRules::discToImage(), 2, 2, 5, false, true},
      {"erase, two discs of five", dc::CycleRules::eraseDiscs(), 2, 2, 5},
      {"lost answers, two discs", dc::CycleRules::discToImage(), 2, 2, 5, false, false, true},
      {"lost answers, every disc", dc::CycleRules::discToImage(), 2, std::nullopt, 2, false, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    everyOrder(c, [&](const OrderedRun& run, const std::string& order) {
      const RobotModel& robot = run.robot_;
      const int discs = c.binDiscs + c.refill;
      const int expected = c.limit ? std::min(*c.limit, discs) : discs;
      if (c.limit) {
        EXPECT_LE(robot.loadsIntoWriters, *c.limit) << order;
      }
      for (const auto& d : robot.drives) EXPECT_TRUE(d.answers.empty()) << order;
      if (run.alarms_ > 0) {
        // Only a lost answer the drive could not settle stops the run.
        EXPECT_TRUE(c.answersGetLost) << order;
        return;
      }
      EXPECT_EQ(robot.loadsIntoWriters, expected) << order;
      const int left = robot.outputBin + robot.rejected - (c.discLeftInSecondWriter ? 1 : 0);
      EXPECT_EQ(left, expected) << order;
      for (const auto& d : robot.drives) EXPECT_FALSE(d.holdsDisc) << order;
      // No writer waits for a disc that is not there (or stays at "Loading"
      // after the empty bin's answer).
      for (const dc::Writer& w : run.cycle_.writers())
        EXPECT_TRUE(w.state == dc::kIdle || w.state == dc::kLoading) << w.drive << ": " << order;
      EXPECT_EQ(run.ends_, 1) << order;
      EXPECT_EQ(run.cycle_.movesInFlight(), 0) << order;
    });
  }
}
