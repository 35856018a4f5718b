// The printer step on a fake robot, printer library and clock: each case is
// a script of what the world does and the trace of what the step sends and
// tells; answer orders, lost and late answers, the print time-out and the
// prints the library refuses or fails.
#include "labels/print/step/printer_step.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace printstep;
using namespace std::chrono_literals;

namespace {

// Plays scripts of short words against one PrinterStep and compares everything that happened with
// an expected list. World stands on both sides of the step, as its ports and as its events, so
// commands and notifications land in one trace in their true order. The function act turns each
// word into a call on the step or a change in the world, and adds a line itself for some results
// the step reports only by return value. Time moves only by the "wait" word, so limits are reached
// to the exact second without sleeping.
const char* endName(PrintEnd end) {
  switch (end) {
    case PrintEnd::Completed:
      return "completed";
    case PrintEnd::Canceled:
      return "canceled";
    case PrintEnd::Failed:
      return "failed";
    case PrintEnd::Refused:
      return "refused";
    case PrintEnd::TimedOut:
      return "timed-out";
  }
  return "?";
}

const char* moveName(Move move) {
  switch (move) {
    case Move::Load:
      return "load";
    case Move::Unload:
      return "unload";
    case Move::Reject:
      return "reject";
    case Move::None:
      break;
  }
  return "none";
}

// The world around one step; every command, print and event goes to the trace.
class World : public StepPorts, public StepEvents {
 public:
  bool robotCommand(const std::string& verb, const std::string& target,
                    const std::string& source) override {
    // Recorded before the result is known, so a command that cannot be sent still shows, as in
    // "load P from D:" followed by "load not sent". An empty source adds nothing, which gives
    // plain "unload P".
    trace.push_back(verb + " " + target + (source.empty() ? "" : " from " + source));
    return robotStarts;
  }
  int print(const std::string& printer, const std::filesystem::path& bitmap, int) override {
    trace.push_back("print " + printer + " " + bitmap.string());
    // A refusal uses up no session number. Starting from 100, the first accepted print gets 101
    // and the next 102.
    return printResult < 0 ? printResult : ++session;
  }
  // Only records the call. No end message follows by itself; a script that wants a late one sends
  // it with "message".
  void cancelPrint(int canceled) override { trace.push_back("cancel " + std::to_string(canceled)); }
  Clock::time_point now() const override { return clock; }

  void discIn(PrinterStep&, DiscIn why) override {
    trace.push_back(why == DiscIn::Answered   ? "in (answered)"
                    : why == DiscIn::Reported ? "in (reported)"
                                              : "in (detection timed out)");
  }
  void printProgress(PrinterStep&, int percent) override {
    trace.push_back("progress " + std::to_string(percent));
  }
  void printEnded(PrinterStep&, PrintEnd end, int code) override {
    trace.push_back(std::string("ended ") + endName(end) + " " + std::to_string(code));
  }
  void answerLost(PrinterStep&, Move move) override {
    trace.push_back(std::string("lost ") + moveName(move));
  }

  std::vector<std::string> trace;
  bool robotStarts = true;
  // Zero accepts prints; the "refuse" word stores a negative result that stays in force for the
  // rest of the script.
  int printResult = 0;
  // The number of the last accepted print, to which act adds a message's offset.
  int session = 100;
  Clock::time_point clock{};
};

// The final phase is checked beside the trace because some changes leave no line: a tray wait, for
// example, enters Rejecting without sending a command.
struct Case {
  const char* name;
  const char* printer;  // "X:" waits for the drive's report
  std::vector<std::string> script;
  std::vector<std::string> trace;
  Phase phase;
};

// Runs one script word: the step's callers and the world's answers.
void act(World& world, PrinterStep& step, const std::string& word) {
  // The first token picks the branch; numbers are read only by the branches that use them.
  std::istringstream in(word);
  std::string verb;
  int value = 0;
  in >> verb;
  if (verb == "load") {
    if (!step.load("D:")) world.trace.push_back("load not sent");
  } else if (verb == "load-ok" || verb == "load-error") {
    if (!step.loadAnswered(verb == "load-ok")) world.trace.push_back("load answer ignored");
  } else if (verb == "leave-ok" || verb == "leave-error") {
    if (step.leaveAnswered(verb == "leave-ok") == Move::None)
      world.trace.push_back("leave answer ignored");
  } else if (verb == "report") {
    step.discReported();
  } else if (verb == "detect") {
    // The returned bool is dropped; a script sees the detection only through the "in" line it may
    // cause.
    step.detectTick();
  } else if (verb == "print") {
    // The result is not traced, so a print the step turns down itself shows as a missing "print"
    // line, while one refused by the library shows "ended refused".
    step.print("label.bmp", 2);
  } else if (verb == "message") {  // message <session offset> <message> <value>
    int offset = 0, message = 0;
    in >> offset >> message >> value;
    // Offset 0 names the latest session. After one print, offsets 1 and -1 give 102 and 100,
    // neither of which is open, so both are ignored.
    if (!step.printMessage(world.session + offset, message, value))
      world.trace.push_back("message ignored");
  } else if (verb == "refuse") {
    in >> value;
    world.printResult = value;
  } else if (verb == "robot-down") {
    // No word brings the robot back, so later commands in the same script fail as well.
    world.robotStarts = false;
  } else if (verb == "unload") {
    step.unload();
  } else if (verb == "reject") {
    step.reject();
  } else if (verb == "tray-reject") {
    step.awaitTray(Move::Reject);
  } else if (verb == "again") {
    step.leaveAgain();
  } else if (verb == "wait") {  // wait <seconds>: the clock moves, the watchdog ticks
    in >> value;
    // The clock jumps first and the watchdog then ticks once, however long the wait, so "wait 999"
    // is one late tick and not many.
    world.clock += std::chrono::seconds(value);
    step.tick();
  }
}

// The fixture holds nothing; the step and its world are built inside the test, so no case inherits
// another's clock or session numbers.
class PrinterStepTable : public ::testing::TestWithParam<Case> {};

TEST_P(PrinterStepTable, FollowsItsScript) {
  const Case& c = GetParam();
  World world;
  // A name of exactly two characters counts as a drive: "X:" waits for a report, "P" and "Disc
  // Printer" do not.
  PrinterStep step(world, world, c.printer, std::string(c.printer).size() == 2);
  // Spelled out so that the waits in the scripts can be checked against these numbers: 180 s for
  // an answer, 240 s for a tray, 360 s for a print, 5 detection ticks.
  step.setLimits({180s, 240s, 360s, 5});
  for (const std::string& word : c.script) act(world, step, word);
  // Both checks are non-fatal, so a wrong trace still lets the final phase be reported.
  EXPECT_EQ(world.trace, c.trace);
  EXPECT_EQ(step.phase(), c.phase);
}

// Waits add up from the command. In the time-out case the print starts at 0 s: 359 s passes
// quietly, one more second reaches 360 and gives "cancel 101" and "ended timed-out 0", and the
// further 400 s find a Loaded step and say nothing. In the tray case 200 s is already past the 180
// s answer limit but stays silent, because the tray's 240 s applies; 40 s more gives "lost
// reject". The earlier "leave-ok" is ignored there, since no reject had been sent.
const std::vector<Case> kCases = {
    {"NamedPrinterPrintsAtTheLoadAnswerAndUnloads",
     "Disc Printer",
     {"load", "load-ok", "print", "message 0 1000 40", "message 0 1001 400", "unload", "leave-ok"},
     {"load Disc Printer from D:", "in (answered)", "print Disc Printer label.bmp", "progress 40",
      "ended completed 400", "unload Disc Printer"},
     Phase::Empty},
    {"DrivePrinterWaitsForItsReport",
     "X:",
     {"load", "load-ok", "print", "report", "print"},
     {"load X: from D:", "in (reported)", "print X: label.bmp"},
     Phase::Printing},
    {"AReportBeforeTheLoadAnswerCountsAtTheAnswer",
     "X:",
     {"load", "report", "load-ok", "report"},
     {"load X: from D:", "in (reported)"},
     Phase::Loaded},
    {"ADiscNeverReportedIsInAtTheSixthTick",
     "X:",
     {"load", "load-ok", "detect", "detect", "detect", "detect", "detect", "detect", "detect",
      "report"},
     {"load X: from D:", "in (detection timed out)"},
     Phase::Loaded},
    {"OnePrintPerDisc",
     "P",
     {"load", "load-ok", "print", "message 0 1001 400", "print"},
     {"load P from D:", "in (answered)", "print P label.bmp", "ended completed 400"},
     Phase::Loaded},
    {"ARefusedPrintEndsAtOnceAndIsNotRetried",
     "P",
     {"refuse -3", "load", "load-ok", "print", "print", "reject", "leave-ok"},
     {"load P from D:", "in (answered)", "print P label.bmp", "ended refused -3", "reject P"},
     Phase::Empty},
    {"CanceledAndFailedPrintsEndAsSuch",
     "P",
     {"load", "load-ok", "print", "message 0 1001 401", "reject", "leave-ok", "load", "load-ok",
      "print", "message 0 1001 2003"},
     {"load P from D:", "in (answered)", "print P label.bmp", "ended canceled 401", "reject P",
      "load P from D:", "in (answered)", "print P label.bmp", "ended failed 2003"},
     Phase::Loaded},
    {"OtherMessagesAndSessionsChangeNothing",
     "P",
     {"load", "load-ok", "print", "message 0 1001 999", "message 0 7 400", "message 1 1001 400",
      "message -1 1001 400"},
     {"load P from D:", "in (answered)", "print P label.bmp", "message ignored", "message ignored"},
     Phase::Printing},
    {"APrintWithoutItsEndTimesOutOnceIsCanceledAndItsLateEndIsIgnored",
     "P",
     {"load", "load-ok", "print", "wait 359", "wait 1", "wait 400", "message 0 1001 401"},
     {"load P from D:", "in (answered)", "print P label.bmp", "cancel 101", "ended timed-out 0",
      "message ignored"},
     Phase::Loaded},
    {"ALostLoadAnswerIsReportedOnceAndALateAnswerStillCounts",
     "P",
     {"load", "wait 179", "wait 1", "wait 100", "load-ok"},
     {"load P from D:", "lost load", "in (answered)"},
     Phase::Loaded},
    {"AnErrorToTheLoadEmptiesTheStep",
     "X:",
     {"load", "report", "load-error", "report", "load-ok"},
     {"load X: from D:", "load answer ignored"},
     Phase::Empty},
    {"ALoadThatCannotBeSentLeavesTheStepEmpty",
     "P",
     {"robot-down", "load", "load-ok"},
     {"load P from D:", "load not sent", "load answer ignored"},
     Phase::Empty},
    {"AnswersNobodyWaitsForChangeNothing",
     "P",
     {"load-ok", "leave-ok", "load", "leave-ok", "load-ok", "load-ok"},
     {"load answer ignored", "leave answer ignored", "load P from D:", "leave answer ignored",
      "in (answered)", "load answer ignored"},
     Phase::Loaded},
    {"AFailedUnloadHoldsTheDiscUntilItGoesAgain",
     "P",
     {"load", "load-ok", "print", "message 0 1001 400", "unload", "leave-error", "wait 999",
      "again", "leave-ok"},
     {"load P from D:", "in (answered)", "print P label.bmp", "ended completed 400", "unload P",
      "unload P"},
     Phase::Empty},
    {"ATrayThatNeverOpensIsALostRejectAfterItsOwnLimit",
     "P",
     {"load", "load-ok", "tray-reject", "leave-ok", "wait 200", "wait 40"},
     {"load P from D:", "in (answered)", "leave answer ignored", "lost reject"},
     Phase::Rejecting},
};

// The case name becomes part of the test's name, so GoogleTest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, PrinterStepTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
