// The robot-drive front end's owner; see cycle_owner.h.
#include "frontends/drivecycle/cycle_owner.h"

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "suite/day_log.h"
#include "suite/tool_answers.h"

namespace drivecycle {

// Robot answers, tool records and tray events are passed to the drive cycle here, and the cycle's
// signals become notices and button states. Next reserves the robot and an OK leads to step 1;
// startRun sizes the per-writer tables and startToolFor fills a slot in toolRuns_. toolAnswer
// marks the slot when the tool's final record comes, and toolEnded reports a failure if the tool
// ends with its slot unmarked. A writer number indexes toolRuns_, progress_ and the cycle's
// writers alike, so their order must agree.
CycleOwner::CycleOwner(const suite::AppInfo& app, CycleRules rules, CycleProgram& program,
                       QObject* parent)
    : WizardOwner(app, {wizard::CheckStyle::RobotFree, 5}, parent),
      ports_(frame(), robotCommands()),
      cycle_(rules, ports_, program, this) {
  // Starting this timer again restarts it, so trays opening close together lead to one report,
  // which takes the waiting requests in a loop.
  tmrOpenTrayReport.setSingleShot(true);
  tmrOpenTrayReport.setInterval(plat::scaledMs(2));
  tmrReserveAnswer.setSingleShot(true);
  connect(&tmrOpenTrayReport, &QTimer::timeout, this, &CycleOwner::tmrOpenTrayReportTimer);
  // nextClicked disabled Next, so it is enabled again here and the reservation can be retried.
  connect(&tmrReserveAnswer, &QTimer::timeout, this, [this] {
    suite::ProgramLog("No answer from the robots manager to Reserve");
    viewToSet().status =
        texts().popup("Popup.Content.RobotsManagerSilent", "The robots manager does not answer.");
    publishAutoloader();
    buttonsToSet().next.enabled = true;
    publishButtons();
  });
  // Assigned before it is connected below, because connect() copies the function as it is at that
  // moment.
  ports_.memoShown = [this](const QString& line) {
    memoLines_ << line;
    emit memoLine(line);
  };
  // The frame's own user-log lines go to the memo too.
  connect(&frame(), &frame::Frame::userLogLine, this, ports_.memoShown);
  wireCycle();
}

CycleOwner::~CycleOwner() = default;

void CycleOwner::wireCycle() {
  connect(&frame(), &frame::Frame::discReady, this, [this](char letter) {
    // A new disc: its work starts from nothing.
    setWriterProgress(cycle_.writerOfDevice(std::string(1, letter)), 0);
    cycle_.OnDiscReady(letter, true);
  });
  connect(&frame().driveWatch, &frame::DriveWatch::volumeRemoved, this,
          [this](char letter) { cycle_.OnDiscReady(letter, false); });
  connect(&frame().trayWatch, &frame::TrayWatch::trayOpened, &tmrOpenTrayReport,
          qOverload<>(&QTimer::start));
  connect(&frame().trayWatch, &frame::TrayWatch::trayNotOpened, this,
          [this](char letter) { cycle_.trayNotOpened(letter); });
  const wizard::Texts& t = texts();
  connect(&cycle_, &DriveCycle::robotAlarm, this, [this, &t](CycleAlarm alarm) {
    notify({wizard::Notice::Kind::Error,
            t.popup("Popup.Title.Error", "Error"),
            t.popup(alarmKey(alarm), alarmDefault(alarm)),
            wizard::Notice::Choice::Ok,
            {}});
  });
  connect(&cycle_, &DriveCycle::loaderEmptyQuestion, this, [this, &t] {
    notify({wizard::Notice::Kind::Question, t.popup("Popup.Title.LoaderEmpty", "Loader is Empty"),
            t.popup("Popup.Content.LoaderEmpty", "Would you like to continue?"),
            wizard::Notice::Choice::YesNo, [this](bool yes) {
              if (yes)
                cycle_.continueRun();
              else
                cycle_.endRun();
            }});
  });
  connect(&cycle_, &DriveCycle::closeQuestion, this, [this] {
    wizard::Notice notice = closeQuestionNotice();
    // An OK disables Cancel while the current disc is finished; a refusal enables it again.
    notice.answered = [this](bool ok) {
      cycle_.closeConfirmed(ok);
      buttonsToSet().cancel.enabled = !ok;
      publishButtons();
    };
    notify(std::move(notice));
  });
  connect(&cycle_, &DriveCycle::continueOffered, this, [this](bool shown) {
    buttonsToSet().continueRun = {shown, shown};
    publishButtons();
  });
  connect(&cycle_, &DriveCycle::closeNow, this, &CycleOwner::close);
  // Cancel may still be disabled by the exit question or by stopAsked(), so it is enabled here to
  // serve as the finish button.
  connect(&cycle_, &DriveCycle::ended, this, [this] {
    emit busyChanged(false);
    buttonsToSet().cancelIsFinish = true;
    buttonsToSet().cancel.enabled = true;
    publishButtons();
  });
}

void CycleOwner::nextClicked() {
  if (step() != 0) return;
  // Disabled before the request goes out, so that a second click cannot send another Reserve while
  // the first is open.
  buttonsToSet().next.enabled = false;
  publishButtons();
  if (!robotCommands().send("Reserve", selectedAutoloader())) {
    viewToSet().status = texts().popup("Popup.Content.RobotsManagerNotStarted",
                                       "The robots manager cannot be started.");
    publishAutoloader();
    return;
  }
  // The wait begins after a successful send; reserveAnswered takes the running timer as the sign
  // that an answer is expected.
  tmrReserveAnswer.setInterval(answerLimit);
  tmrReserveAnswer.start();
}

void CycleOwner::backClicked() {
  if (step() != 1) return;
  buttonsToSet().back.enabled = false;
  if (cycle_.rules().releaseOnBack) robotCommands().send("Release", selectedAutoloader());
  setStep(0);
  buttonsToSet().next.enabled = true;
  ShowStep();
}

// Reserve concerns the wizard and is handled here, while load, unload and reject belong to the
// cycle; other actions are dropped.
void CycleOwner::robotAnswer(const plat::NotifyMessage& answer) {
  const std::string action = plat::actionText(answer);
  if (action == "Reserve") return reserveAnswered(answer);
  if (action == "load" || action == "unload" || action == "reject")
    cycle_.HandleAutoloaderReply(answer);
}

void CycleOwner::reserveAnswered(const plat::NotifyMessage& answer) {
  if (!tmrReserveAnswer.isActive()) return;  // not waited for (or too late)
  tmrReserveAnswer.stop();
  if (plat::resultText(answer) == "OK" && step() == 0) {
    setStep(1);
    ShowStep();
    return;
  }
  // Another program holds the robot: the step watches it until it is free.
  reservationRefused(plat::infoText(answer));
}

void CycleOwner::toolAnswer(suite::Tool tool, const plat::NotifyMessage& record) {
  const int w = cycle_.writerOfDevice(plat::deviceText(record));
  if (w >= 0 && std::size_t(w) < toolRuns_.size()) {
    ToolRun& run = toolRuns_[std::size_t(w)];
    // The record ends the run if the slot is in use, the tool is the one started there and the
    // result is final. A late record of a different tool therefore does not finish the present
    // one.
    if (run.start != 0 && run.tool == tool &&
        suite::isFinalAnswer(tool, plat::resultText(record))) {
      // Marked before toolFinished(), because a tool started from that call would take over this
      // slot and must not inherit the mark.
      run.finalSeen = true;
      cycle_.toolFinished(w);
      if (identifiedWhileClosing(w, tool))
        return cycle_.PutAway(cycle_.writers()[std::size_t(w)].drive);
    }
  }
  if (plat::resultText(record) == "Progress") {
    // The percentage is the number that begins the first line: 45, a line break and more text give
    // 45, and a line without a number gives 0.
    const std::string info = plat::infoText(record);
    setWriterProgress(w, plat::leadingNumber<int>(info.substr(0, info.find('\n'))).value_or(0));
  } else if (plat::resultText(record) == "OK" && tool != suite::Tool::Testrel) {
    // The disc's work is done, whatever the last progress said (a grab
    // reports none, an audio CD's tracks end short of 100).
    setWriterProgress(w, 100);
  }
  toolRecord(w, tool, record);
}

// The disc-information tool only tells what the disc is: a disc it told of
// once the close began was never worked, and no work starts on it.
bool CycleOwner::identifiedWhileClosing(int w, suite::Tool tool) const {
  return tool == suite::Tool::Testrel && cycle_.closeAfterDisc() &&
         cycle_.writers()[std::size_t(w)].state == cycle_.rules().readyState;
}

int CycleOwner::writerProgress(int w) const {
  return w >= 0 && std::size_t(w) < progress_.size() ? progress_[std::size_t(w)] : 0;
}

// A writer out of range is ignored, which lets callers pass the result of writerOfDevice
// unchecked. Values are clamped, so 130 is stored and sent as 100.
void CycleOwner::setWriterProgress(int w, int percent) {
  if (w < 0 || std::size_t(w) >= progress_.size()) return;
  progress_[std::size_t(w)] = std::clamp(percent, 0, 100);
  emit writerProgressChanged(w, progress_[std::size_t(w)]);
}

bool CycleOwner::saveLog(const std::filesystem::path& path, QString* error) const {
  std::string text;
  for (const QString& line : memoLines_) text += line.toStdString() + '\n';
  std::string why;
  if (plat::atomicReplace(path, text, &why)) return true;
  if (error) *error = QString::fromStdString(why);
  return false;
}

void CycleOwner::toolEnded(int start, suite::Tool tool) {
  // The slot is found by the start number, not by the tool, as several writers can run the same
  // tool.
  for (std::size_t w = 0; w < toolRuns_.size(); ++w) {
    ToolRun& run = toolRuns_[w];
    if (run.start != start) continue;
    // Read before the slot is cleared. The clearing in turn comes before toolFailed(), so that a
    // tool started from there is not wiped out.
    const bool failed = !run.finalSeen;
    run = {};
    if (failed)
      cycle_.toolFailed(static_cast<int>(w), std::string(suite::toolInfo(tool).program) + " on " +
                                                 cycle_.writers()[w].drive +
                                                 " ended without a result");
    return;
  }
}

// The answer handler is left empty here; wireCycle fills it in before the notice is shown.
wizard::Notice CycleOwner::closeQuestionNotice() const {
  const wizard::Texts& t = texts();
  return {wizard::Notice::Kind::Warning,
          t.popup("Popup.Title.ExitAgterDiscDone", "Exit"),
          t.popup("Popup.Content.ExitAgterDiscDone"),
          wizard::Notice::Choice::OkCancel,
          {}};
}

bool CycleOwner::mayClose() { return !cycle_.runStarted() || cycle_.mayClose(); }

// SIGTERM during a run: as an OK to the exit question, without the box.
void CycleOwner::stopAsked() {
  // Without a run there is no disc to wait for, and once the close has begun a second request adds
  // nothing.
  if (!cycle_.runStarted() || cycle_.closeAfterDisc()) return;
  buttonsToSet().cancel.enabled = false;
  publishButtons();
  cycle_.closeAfterCurrentDisc();
}

// A robot reserved (from the second step on) is given back at once, so the
// next job need not wait until the robots manager finds this program gone.
void CycleOwner::closing() {
  // The timers stop first, so that no tray report, reservation time-out or watchdog fires while
  // the program closes.
  tmrOpenTrayReport.stop();
  tmrReserveAnswer.stop();
  cycle_.tmrDetectingDisc.stop();
  cycle_.tmrWatchdog.stop();
  if (step() >= 1 && !selectedAutoloader().empty())
    robotCommands().send("Release", selectedAutoloader());
}

void CycleOwner::startRun() {
  emit busyChanged(true);
  // The writers come first because both tables take their size from them. The tables are wiped of
  // an earlier run, and runStarted names the drives before the cycle begins work on them.
  cycle_.setWriters(autoloaderView().writers);
  toolRuns_.assign(cycle_.writers().size(), {});
  progress_.assign(cycle_.writers().size(), 0);
  QStringList drives;
  for (const Writer& writer : cycle_.writers()) drives << QString::fromStdString(writer.drive);
  emit runStarted(drives);
  cycle_.startRun();
}

bool CycleOwner::startToolFor(int w, suite::Tool tool, const std::vector<std::string>& args) {
  if (w < 0 || w >= static_cast<int>(cycle_.writers().size())) return false;
  // The indexing below needs a slot for each writer, even if the table was not sized for them
  // before.
  if (toolRuns_.size() < cycle_.writers().size()) toolRuns_.resize(cycle_.writers().size());
  std::string why;
  const int start = startTool(tool, args, &why);
  const std::string program = suite::toolInfo(tool).program;
  // Zero means the tool did not start. The slot is emptied before the failure is reported, so it
  // holds no trace of an earlier run.
  if (start == 0) {
    toolRuns_[std::size_t(w)] = {};
    cycle_.toolFailed(w, program + " cannot be started for " +
                             cycle_.writers()[std::size_t(w)].drive + " (" + why + ")");
    return false;
  }
  // Filled before toolStarted(), since toolAnswer and toolEnded recognise the run by this slot.
  toolRuns_[std::size_t(w)] = {start, tool, false};
  cycle_.toolStarted(w);
  return true;
}

bool CycleOwner::startDiscInformation(int w) {
  // Checked here too, because the drive is read from the writer list before startToolFor makes its
  // own check.
  if (w < 0 || w >= static_cast<int>(cycle_.writers().size())) return false;
  return startToolFor(
      w, suite::Tool::Testrel,
      {"--caller", frame().szMailboxTitle(), "--target", cycle_.writers()[std::size_t(w)].drive});
}

void CycleOwner::tmrOpenTrayReportTimer() {
  // Requests are taken until none is left. An empty drive path ends the loop, because finish()
  // needs its first letter.
  while (const auto request = frame().trayWatch.openedRequest()) {
    cycle_.trayOpened(request->command, request->drivePath);
    if (request->drivePath.empty()) break;
    frame().trayWatch.finish(request->drivePath[0]);
  }
}

}  // namespace drivecycle
