// The drive cycle: the run, the loads and the robots manager's answers; the
// timers and the tray reports are in cycle_watch.cpp.
#include "frontends/drivecycle/drive_cycle.h"

#include <algorithm>

#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "suite/tool_answers.h"

namespace drivecycle {
namespace {

std::string driveOf(const std::string& text) {
  if (text.size() >= 2 && text[1] == ':') return text.substr(0, 2);
  return text.substr(0, 1) + ":";
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

void CycleProgram::toolFailed(int w) {
  const std::string drive = cycle->writers()[std::size_t(w)].drive;
  cycle->RejectDisc(drive);
}

namespace {

struct AlarmText {
  const char* key;
  const char* fallback;
};

AlarmText alarmText(CycleAlarm alarm) {
  switch (alarm) {
    case CycleAlarm::LoadFailed:
      return {"Popup.Content.LoadingFatalError",
              "Disc loading failed and the autoloader is out of service."};
    case CycleAlarm::UnloadFailed:
      return {"Popup.Content.UnloadingFatalError",
              "Disc unloading failed and the autoloader is out of service."};
    case CycleAlarm::RejectFailed:
      break;
  }
  return {"Popup.Content.RejectingFatalError",
          "Disc rejecting failed and the autoloader is out of service."};
}

}  // namespace

const char* alarmKey(CycleAlarm alarm) { return alarmText(alarm).key; }
const char* alarmDefault(CycleAlarm alarm) { return alarmText(alarm).fallback; }

DriveCycle::DriveCycle(CycleRules rules, CyclePorts& ports, CycleProgram& program, QObject* parent)
    : QObject(parent), rules_(rules), ports_(ports), program_(program) {
  program_.cycle = this;
  tmrDetectingDisc.setInterval(plat::scaledMs(10000));
  connect(&tmrDetectingDisc, &QTimer::timeout, this, &DriveCycle::tmrDetectingDiscTimer);
  tmrWatchdog.setInterval(plat::scaledMs(5000));
  connect(&tmrWatchdog, &QTimer::timeout, this, [this] { watchdogTick(Clock::now()); });
}

void DriveCycle::setWriters(const QStringList& driveTexts) {
  writers_.clear();
  for (const QString& text : driveTexts) {
    Writer writer;
    writer.driveText = text.toStdString();
    writer.drive = driveOf(writer.driveText);
    writers_.push_back(writer);
  }
}

int DriveCycle::writerOfLetter(char letter) const {
  const char upper = plat::upperAscii(letter);
  for (std::size_t w = 0; w < writers_.size(); ++w)
    if (plat::upperAscii(writers_[w].letter()) == upper) return static_cast<int>(w);
  return -1;
}

// A device is a writer's when it is its drive ("E:", or a text that begins
// with "E:") or its bare letter; a printer's name that begins with a
// writer's letter ("Disc Printer") is no writer's.
int DriveCycle::writerOfDevice(const std::string& device) const {
  if (device.empty() || (device.size() > 1 && device[1] != ':')) return -1;
  return writerOfLetter(device[0]);
}

void DriveCycle::setState(int w, int state) {
  writers_[std::size_t(w)].state = state;
  emit writerChanged(w);
}

void DriveCycle::setRowColumn(int row, int column, const QString& text) {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0) return;
  QStringList& columns = rows_[std::size_t(row)].columns;
  while (columns.size() <= column) columns << QString();
  columns[column] = text;
  emit rowChanged(row);
}

void DriveCycle::setRowStatus(int row, const QString& status) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  rows_[std::size_t(row)].status = status;
  emit rowChanged(row);
}

void DriveCycle::closeRow(int w) {
  if (w >= 0 && w < static_cast<int>(writers_.size())) writers_[std::size_t(w)].reportRow = -1;
}

void DriveCycle::setWorking(int w) {
  if (w >= 0 && w < static_cast<int>(writers_.size())) setState(w, kProcessing);
}

int DriveCycle::appendRow(const QStringList& columns, const QString& status) {
  ReportRow row;
  row.number = static_cast<int>(rows_.size()) + 1;
  row.columns = columns;
  row.status = status;
  rows_.push_back(row);
  emit rowAdded(static_cast<int>(rows_.size()) - 1);
  return static_cast<int>(rows_.size()) - 1;
}

// ---------------------------------------------------------------- the run

void DriveCycle::startRun() {
  runStarted_ = true;
  runEnded_ = false;
  failedInRow_ = 0;
  stoppedByFailures_ = false;
  binQuestionOpen_ = false;
  ports_.startDriveWatch();
  for (std::size_t w = 0; w < writers_.size(); ++w) {
    writers_[w].reportRow = -1;
    setState(static_cast<int>(w), kIdle);
  }
  tmrDetectingDisc.start();
  tmrWatchdog.start();
  rejectLeftBehind();
  LoadNextDisc();
}

// A writer that holds a disc before the run's first load holds one an
// earlier run left there (it was ended before the disc left): that disc goes
// to the reject place first, and the writer is loaded after. No load goes
// until every such disc is out (its reject may first wait for the tray), and
// nothing counts it.
void DriveCycle::rejectLeftBehind() {
  for (std::size_t i = 0; i < writers_.size(); ++i) {
    Writer& writer = writers_[i];
    if (ports_.discInDrive(writer.letter()) != true) continue;
    writer.leftBehind = true;
    ports_.memo("A disc was left in " + writer.drive +
                " by an earlier run: it goes to the reject place");
    setState(static_cast<int>(i), rules_.rejectState);
    leave(static_cast<int>(i), false);
  }
}

bool DriveCycle::leftBehindInWriters() const {
  return std::any_of(writers_.begin(), writers_.end(),
                     [](const Writer& writer) { return writer.leftBehind; });
}

bool DriveCycle::enoughLoaded() const {
  if (!discLimit_) return false;
  switch (rules_.count) {
    case CycleRules::DiscCount::Loaded:
      return *discLimit_ <= discsLoaded_;
    case CycleRules::DiscCount::InProgressPlusDone:
      return discsInProgress_ + program_.doneDiscs() >= *discLimit_;
    case CycleRules::DiscCount::None:
      break;
  }
  return false;
}

bool DriveCycle::loadUnanswered() const {
  for (const Writer& writer : writers_)
    if (writer.awaitingAnswer && writer.lastCommand == Writer::Command::Load) return true;
  return false;
}

// A load still unanswered may yet bring no disc, so the count is reached
// once the discs counted are all in.
bool DriveCycle::countReached() const {
  if (!discLimit_ || !rules_.countTestAtLeave) return false;
  switch (rules_.count) {
    case CycleRules::DiscCount::Loaded:
      return *discLimit_ <= discsLoaded_ && !loadUnanswered();
    case CycleRules::DiscCount::InProgressPlusDone:
      return program_.doneDiscs() >= *discLimit_;
    case CycleRules::DiscCount::None:
      break;
  }
  return false;
}

void DriveCycle::LoadNextDisc() {
  if (closeAfterDisc_) {
    // No further disc: the window closes once the robot holds none of the run.
    if (!discInWork()) emit closeNow();
    return;
  }
  // After the end (the bin ran empty, or the count was reached) the writers
  // still working finish, and no further disc comes.
  if (runEnded_ || movesInFlight_ > 0 || paused_ || !program_.mayLoad() || enoughLoaded() ||
      leftBehindInWriters())
    return;
  int w = -1;
  for (std::size_t i = 0; i < writers_.size() && w < 0; ++i)
    if (writers_[i].state == kIdle && program_.mayLoadInto(static_cast<int>(i)))
      w = static_cast<int>(i);
  if (w < 0) return;
  Writer& writer = writers_[std::size_t(w)];
  if (rules_.numberedLoads) {
    ++loadCounter_;
    ports_.memo(plat::format("Loading # %d to %s", loadCounter_, writer.drive.c_str()));
  } else {
    ports_.memo("Loading disc to " + writer.drive);
  }
  // Counted when sent, as an answer may come after another writer's unload
  // has asked for the next disc.
  ++discsInProgress_;
  ++discsLoaded_;
  writer.readyHandled = false;
  writer.settling = false;
  ++writer.loadSerial;
  writer.loadOrder = ++loadsSent_;
  writer.lastCommand = Writer::Command::Load;
  writer.awaitingAnswer = true;
  writer.commandSent = Clock::now();
  setState(w, kLoading);
  if (!ports_.robotCommand("load", writer.drive)) {
    writer.awaitingAnswer = false;
    --discsLoaded_;
    robotError(w, CycleAlarm::LoadFailed, "The robots manager cannot be started");
    return;
  }
  ports_.diagnostic("Calling load disc [" + ports_.lastCommandLine() + "]");
  addRow(w);
}

void DriveCycle::addRow(int w) {
  Writer& writer = writers_[std::size_t(w)];
  const bool reuse = rules_.rows == CycleRules::Rows::ReuseOpen && writer.reportRow >= 0;
  if (rules_.rows == CycleRules::Rows::None || reuse) return;
  ReportRow row;
  row.number = rules_.rows == CycleRules::Rows::EveryLoad ? loadCounter_
                                                          : static_cast<int>(rows_.size()) + 1;
  row.columns = program_.newRowColumns(w);
  row.status = QStringLiteral("Loading");
  rows_.push_back(row);
  writer.reportRow = static_cast<int>(rows_.size()) - 1;
  emit rowAdded(writer.reportRow);
}

void DriveCycle::endRun() {
  binQuestionOpen_ = false;
  tmrDetectingDisc.stop();
  if (runEnded_) return;
  runEnded_ = true;
  emit ended();
}

void DriveCycle::continueRun() {
  binQuestionOpen_ = false;
  emit continueOffered(false);
  if (!rows_.empty()) {
    if (rules_.continueDeletesLastRow) {
      const int last = static_cast<int>(rows_.size()) - 1;
      for (Writer& writer : writers_)
        if (writer.reportRow == last) writer.reportRow = -1;
      rows_.pop_back();
      if (loadCounter_ > 0) --loadCounter_;
      emit rowRemoved(last);
    } else {
      setRowStatus(static_cast<int>(rows_.size()) - 1, QStringLiteral("Loading"));
    }
  }
  paused_ = false;
  runEnded_ = false;
  if (!tmrDetectingDisc.isActive()) tmrDetectingDisc.start();
  // Only the writers that waited for a disc from the empty bin start again:
  // a writer still working holds a disc, and loading it would reject that disc.
  for (std::size_t w = 0; w < writers_.size(); ++w)
    if (writers_[w].state == kLoading && !writers_[w].awaitingAnswer)
      setState(static_cast<int>(w), kIdle);
  LoadNextDisc();
}

// A writer holds a disc of the run, or one is on its way in or out: every
// state but Idle, and Loading only while the load is unanswered or its disc
// settles (a writer whose load found the bin empty, or failed, holds none).
bool DriveCycle::holdsDisc(const Writer& writer) {
  if (writer.state == kIdle) return false;
  if (writer.state == kLoading) return writer.awaitingAnswer || writer.settling;
  return true;
}

// A disc the robot holds for this run: in a writer (loaded, looked for,
// worked on, leaving), on its way to or from a printer, or in a printer.
bool DriveCycle::discInWork() const {
  if (movesInFlight_ > 0 || !printerMoves_.empty() || program_.holdsDiscs()) return true;
  return std::any_of(writers_.begin(), writers_.end(), holdsDisc);
}

// What the robot holds decides, whatever the counts say or the run shows
// (Finish included): a window never closes on a disc in a writer, unless the
// robot is out of service and nothing can take it out.
bool DriveCycle::mayClose() {
  if (fatal_ || !discInWork()) return true;
  if (!closeAfterDisc_ && !closeQuestionOpen_) {
    closeQuestionOpen_ = true;
    emit closeQuestion();
  }
  return false;
}

void DriveCycle::closeConfirmed(bool ok) {
  closeQuestionOpen_ = false;
  if (!ok) {
    closeAfterDisc_ = false;
    return;
  }
  beginClosing();
}

void DriveCycle::closeAfterCurrentDisc() { beginClosing(); }

void DriveCycle::beginClosing() {
  if (closeAfterDisc_) return;
  closeAfterDisc_ = true;
  ports_.memo("The program ends after the discs in work");
  program_.closing();
  // Loaded, not yet reported: no work has begun on these discs.
  for (const Writer& writer : writers_)
    if (!writer.putAway &&
        (writer.state == kDetecting || (writer.state == kLoading && writer.settling)))
      PutAway(writer.drive);
  // The disc that was in work may have left while the question was open.
  if (!discInWork()) emit closeNow();
}

// A disc left the robot while the window waits to close: it closes once no
// other disc of the run is in the robot (after the run's end no further load
// would come to close it).
bool DriveCycle::closingAfterDisc() {
  if (!closeAfterDisc_) return false;
  if (!discInWork()) emit closeNow();
  return true;
}

// ---------------------------------------------------------------- answers

void DriveCycle::HandleAutoloaderReply(const plat::NotifyMessage& answer) {
  const std::string device = suite::answerDevice(plat::deviceText(answer), plat::infoText(answer));
  for (const PrinterMove& move : printerMoves_)
    if (move.printer == device) return printerAnswer(answer);
  const int w = writerOfDevice(plat::deviceText(answer));
  if (w < 0) return;
  Writer& writer = writers_[std::size_t(w)];
  const std::string action = plat::actionText(answer);
  const bool ok = plat::resultText(answer) == "OK";
  using Command = Writer::Command;
  const Command answered = action == "load"     ? Command::Load
                           : action == "unload" ? Command::Unload
                           : action == "reject" ? Command::Reject
                                                : Command::None;
  if (answered == Command::None) return;
  // The robots manager answers a caller's commands in order: an answer the
  // watchdog settled without comes before any later one, or never.
  while (!writer.owedAnswers.empty()) {
    const Command owed = writer.owedAnswers.front();
    writer.owedAnswers.pop_front();
    if (owed == answered) return;
  }
  // An answer nobody waits for (a repeated one, or of an earlier run)
  // changes nothing.
  if (!writer.awaitingAnswer || writer.lastCommand != answered) return;
  writer.awaitingAnswer = false;
  if (answered == Command::Load)
    loadAnswered(w, ok ? "OK" : plat::resultText(answer), firstLine(plat::infoText(answer)));
  else if (answered == Command::Unload)
    unloadAnswered(w, ok);
  else
    rejectAnswered(w, ok);
}

void DriveCycle::loadAnswered(int w, const std::string& result, const std::string& detail) {
  Writer& writer = writers_[std::size_t(w)];
  if (result == "OK") return loaded(w);
  --discsLoaded_;
  if (detail == "No disc") return inputBinEmpty(w);
  if (detail == "Has disc") {
    --discsInProgress_;
    // The disc found is counted out here, so its reject lowers nothing.
    writer.foundDisc = true;
    ports_.memo("Remove disc in " + writer.drive);
    RejectDisc(writer.drive);
    return;
  }
  robotError(w, CycleAlarm::LoadFailed, "Disc in " + writer.drive + " failed to be loaded");
}

void DriveCycle::loaded(int w) {
  Writer& writer = writers_[std::size_t(w)];
  // A disc that arrives once the close began is not worked.
  if (closeAfterDisc_ && writer.state == kLoading) return PutAway(writer.drive);
  const int delay = program_.detectionDelaySeconds();
  if (delay > 0 && writer.state == kLoading) {
    // The drive settles first; the disc is looked for afterwards.
    ports_.memo(plat::format("Delay %d sec to Detecting disc", delay));
    writer.settling = true;
    const int serial = writer.loadSerial;
    QTimer::singleShot(plat::scaledMs(delay * 1000), this, [this, w, serial] {
      Writer& settled = writers_[std::size_t(w)];
      if (settled.loadSerial != serial || !settled.settling) return;
      settled.settling = false;
      if (settled.state == kLoading) detect(w);
    });
    return;
  }
  detect(w);
}

void DriveCycle::detect(int w) {
  Writer& writer = writers_[std::size_t(w)];
  if (writer.putAway) return;
  ports_.awaitDisc(writer.letter());
  if (writer.state == kLoading) {
    writer.detectTicks = 0;
    if (rules_.counting == CycleRules::Counting::CountingFlag) writer.detectCounting = true;
    setState(w, kDetecting);
    ports_.memo("Detecting disc in " + writer.drive);
    if (rules_.detectingRowAtLoad) setRowStatus(writer.reportRow, QStringLiteral("Detecting"));
  }
  if (rules_.loadNextAfterLoadOk) LoadNextDisc();
}

void DriveCycle::inputBinEmpty(int w) {
  Writer& writer = writers_[std::size_t(w)];
  --discsInProgress_;
  ports_.memo("Input bin empty.");
  program_.inputBinEmpty();
  const int row = rules_.rows == CycleRules::Rows::EveryLoad ? writer.reportRow
                                                             : static_cast<int>(rows_.size()) - 1;
  setRowStatus(row, QStringLiteral("Out of Discs"));
  if (rules_.pauseWhenBinEmpty) paused_ = true;
  if (closeAfterDisc_) {
    // The user is leaving: no question about going on.
    endRun();
    closingAfterDisc();
    return;
  }
  if (!rules_.askWhenBinEmpty || (!discLimit_ && !rules_.askWithoutCount)) {
    endRun();
  } else if (!binQuestionOpen_ && !runEnded_) {
    // Asked once: another writer's load that found the bin empty too waits
    // for the same answer.
    binQuestionOpen_ = true;
    emit continueOffered(true);
    emit loaderEmptyQuestion();
  }
}

void DriveCycle::unloadAnswered(int w, bool ok) {
  Writer& writer = writers_[std::size_t(w)];
  if (!ok)
    return robotError(w, CycleAlarm::UnloadFailed,
                      "Disc in " + writer.drive + " failed to be unloaded");
  --discsInProgress_;
  --movesInFlight_;
  writer.reportRow = -1;
  setState(w, kIdle);
  program_.discLeft(w, true);
  if (closingAfterDisc()) return;
  if (countReached() || program_.workDone()) {
    program_.countReached();
    endRun();
    return;
  }
  LoadNextDisc();
}

void DriveCycle::rejectAnswered(int w, bool ok) {
  Writer& writer = writers_[std::size_t(w)];
  if (!ok)
    return robotError(w, CycleAlarm::RejectFailed,
                      "Disc in " + writer.drive + " failed to be rejected");
  if (writer.leftBehind) {
    // Not this run's disc: no count changes, and the program never had it.
    writer.leftBehind = false;
    --movesInFlight_;
    setState(w, kIdle);
    ports_.memo("Disc in " + writer.drive + " rejected.");
    LoadNextDisc();
    return;
  }
  if (writer.putAway) {
    // Counted out here; the program is told only of a disc it had.
    writer.putAway = false;
    --discsInProgress_;
    --movesInFlight_;
    setState(w, kIdle);
    ports_.memo("Disc in " + writer.drive + " rejected.");
    if (writer.readyHandled) program_.discLeft(w, false);
    closingAfterDisc();
    return;
  }
  if (writer.foundDisc)
    writer.foundDisc = false;
  else if (rules_.rejectLowersProgressAlways || writer.reportRow == -1)
    --discsInProgress_;
  --movesInFlight_;
  setState(w, kIdle);
  ports_.memo("Disc in " + writer.drive + " rejected.");
  program_.discLeft(w, false);
  if (closingAfterDisc()) return;
  runMayEnd();
}

void DriveCycle::runMayEnd() {
  if (countReached() || program_.workDone()) {
    endRun();
    return;
  }
  LoadNextDisc();
}

void DriveCycle::robotError(int w, CycleAlarm alarm, const std::string& diagnostic) {
  (void)w;
  ports_.diagnostic(diagnostic);
  fatal_ = true;
  emit robotAlarm(alarm);
}

// ---------------------------------------------------------------- leaving

void DriveCycle::UnloadDisc(const std::string& drive) { leave(writerOfDevice(drive), true); }

void DriveCycle::RejectDisc(const std::string& drive, bool failed) {
  leave(writerOfDevice(drive), false, false, failed);
}

void DriveCycle::PutAway(const std::string& drive) {
  const int w = writerOfDevice(drive);
  if (w < 0 || writers_[std::size_t(w)].putAway) return;
  Writer& writer = writers_[std::size_t(w)];
  writer.putAway = true;
  writer.settling = false;
  writer.detectCounting = false;
  ports_.memo("Disc in " + writer.drive + " is not worked: it goes to the reject place");
  setRowStatus(writer.reportRow, QStringLiteral("Skipped"));
  writer.reportRow = -1;
  // Not looked for any more: the detection tick leaves it alone.
  setState(w, kNotDetected);
  leave(w, false, false, false);
}

void DriveCycle::countLeave(bool failed) {
  if (!failed) {
    failedInRow_ = 0;
    return;
  }
  ++failedInRow_;
  if (rules_.failedDiscsInRow <= 0 || failedInRow_ < rules_.failedDiscsInRow || stoppedByFailures_)
    return;
  stoppedByFailures_ = true;
  const std::string line = plat::format(
      "Stopped after %d failed discs in a row: no further disc is loaded", failedInRow_);
  ports_.memo(line);
  ports_.diagnostic(line);
  program_.stoppedByFailures();
  endRun();
}

void DriveCycle::leave(int w, bool unload, bool trayOpen, bool failed) {
  if (w < 0) return;
  Writer& writer = writers_[std::size_t(w)];
  using Command = Writer::Command;
  if (rules_.skipRepeatedLeave &&
      (writer.lastCommand == Command::Unload || writer.lastCommand == Command::Reject))
    return;
  // Counted once, when the disc's way out is decided (a command that waits
  // for the tray comes back here with the tray open). A disc found in the
  // writer by a load, and a disc not needed, neither count nor end the row.
  if (!trayOpen && !writer.foundDisc && (unload || failed)) countLeave(!unload);
  if (!trayOpen && ports_.postponeForTray(unload ? 4 : 5, writer.drive)) {
    writer.postponed = unload ? Command::Unload : Command::Reject;
    return;
  }
  writer.postponed = Command::None;
  ++movesInFlight_;
  writer.toolBusy = false;
  writer.lastCommand = unload ? Command::Unload : Command::Reject;
  setState(w, unload ? rules_.unloadState : rules_.rejectState);
  ports_.memo((unload ? "Unloading disc from " : "Rejecting disc from ") + writer.drive);
  if (!unload && rules_.rejectDelayMs > 0) {
    ports_.diagnostic(plat::format("Sleep %d ms", rules_.rejectDelayMs));
    QTimer::singleShot(plat::scaledMs(rules_.rejectDelayMs), this,
                       [this, w] { sendLeave(w, false); });
    return;
  }
  sendLeave(w, unload);
}

void DriveCycle::sendLeave(int w, bool unload) {
  Writer& writer = writers_[std::size_t(w)];
  writer.awaitingAnswer = true;
  writer.commandSent = Clock::now();
  if (!ports_.robotCommand(unload ? "unload" : "reject", writer.drive)) {
    writer.awaitingAnswer = false;
    robotError(w, unload ? CycleAlarm::UnloadFailed : CycleAlarm::RejectFailed,
               "The robots manager cannot be started");
    return;
  }
  ports_.diagnostic((unload ? "Calling unload disc [" : "Reject disc [") +
                    ports_.lastCommandLine() + "]");
}

// ---------------------------------------------------------------- printers

bool DriveCycle::LoadPrinter(const std::string& printer, int w) {
  if (w < 0 || w >= static_cast<int>(writers_.size())) return false;
  Writer& writer = writers_[std::size_t(w)];
  ++movesInFlight_;
  writer.toolBusy = false;
  setState(w, rules_.unloadState);
  ports_.memo("Moving disc from " + writer.drive + " to " + printer);
  if (!ports_.robotCommand("load", printer, writer.drive)) {
    robotError(w, CycleAlarm::LoadFailed, "The robots manager cannot be started");
    return false;
  }
  ports_.diagnostic("Calling load printer [" + ports_.lastCommandLine() + "]");
  printerMoves_.push_back({printer, "load", w, Clock::now()});
  return true;
}

bool DriveCycle::PrinterCommand(const std::string& verb, const std::string& printer) {
  countLeave(verb != "unload");
  ++movesInFlight_;
  ports_.memo((verb == "unload" ? "Unloading disc from " : "Rejecting disc from ") + printer);
  if (!ports_.robotCommand(verb, printer)) {
    robotError(-1, verb == "unload" ? CycleAlarm::UnloadFailed : CycleAlarm::RejectFailed,
               "The robots manager cannot be started");
    return false;
  }
  ports_.diagnostic("Calling " + verb + " printer [" + ports_.lastCommandLine() + "]");
  printerMoves_.push_back({printer, verb, -1, Clock::now()});
  return true;
}

void DriveCycle::printerAnswer(const plat::NotifyMessage& answer) {
  const std::string printer = suite::answerDevice(plat::deviceText(answer), plat::infoText(answer));
  const std::string action = plat::actionText(answer);
  auto move = std::find_if(printerMoves_.begin(), printerMoves_.end(), [&](const PrinterMove& m) {
    return m.printer == printer && m.verb == action;
  });
  if (move == printerMoves_.end()) return;  // not the answer waited for
  const PrinterMove done = *move;
  printerMoves_.erase(move);
  const bool ok = plat::resultText(answer) == "OK";
  if (!ok) {
    const CycleAlarm alarm = done.verb == "load"     ? CycleAlarm::LoadFailed
                             : done.verb == "unload" ? CycleAlarm::UnloadFailed
                                                     : CycleAlarm::RejectFailed;
    program_.printerAnswered(printer, done.verb, false, done.fromWriter);
    return robotError(done.fromWriter, alarm, "Disc in " + printer + " failed: " + done.verb);
  }
  --movesInFlight_;
  if (done.verb == "load") {
    // The disc is in the printer: its writer takes the next one.
    Writer& writer = writers_[std::size_t(done.fromWriter)];
    writer.reportRow = -1;
    setState(done.fromWriter, kIdle);
    program_.printerAnswered(printer, done.verb, true, done.fromWriter);
    LoadNextDisc();
    return;
  }
  --discsInProgress_;
  program_.printerAnswered(printer, done.verb, true, -1);
  runMayEnd();
}

}  // namespace drivecycle
