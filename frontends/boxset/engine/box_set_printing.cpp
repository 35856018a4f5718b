// The box-set run's printing: a burnt copy whose set disc has a label goes
// from its writer into a free printer, is printed with that label and
// leaves for the output bin; a print the library refuses, cancels or fails,
// or that never ends within its limit, is a failed copy: the disc goes to
// the reject place and the copy is made again. Each printer's disc is
// carried by the shared printer step; the robot moves go through the drive
// cycle, so its counts and its writers stay right.
#include "frontends/boxset/engine/box_set_engine.h"
#include "frontends/drivecycle/drive_cycle.h"
#include "platform/core/text.h"

namespace boxset {

using printstep::PrintEnd;

bool BoxSetEngine::printing() const { return !steps_.empty(); }

const printstep::PrinterStep* BoxSetEngine::printerStep(int i) const {
  return i >= 0 && std::size_t(i) < steps_.size() ? steps_[std::size_t(i)].get() : nullptr;
}

// The copy in `row` goes into the first free printer; false when none is.
bool BoxSetEngine::sendToPrinter(int row) {
  QueuedDisc q = queue_.row(row);
  const int w = cycle->writerOfDevice(q.device);
  if (w < 0) return false;
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    printstep::PrinterStep& step = *steps_[i];
    if (!step.empty()) continue;
    // The printer gets a private copy: nothing it reads is rewritten meanwhile.
    std::filesystem::path bitmap =
        labels ? labels->printCopy(q.disc, q.copy) : std::filesystem::path();
    const bool own = !bitmap.empty();
    if (!own) bitmap = q.labeling;
    printJobs_[i] = {q.disc, q.copy, bitmap, own, false, -1};
    const std::string writer = q.device;
    q.device = step.printer();
    q.status = QueuedDisc::Status::Printing;
    queue_.set(row, q);
    setList_.setCopy(q.disc, q.copy, SetDisc::Copy::Printing);
    if (!step.load(writer)) return false;  // the cycle raised the alarm
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- the step's ports

bool BoxSetEngine::robotCommand(const std::string& verb, const std::string& target,
                                const std::string& source) {
  if (verb == "load") return cycle->LoadPrinter(target, cycle->writerOfDevice(source));
  return cycle->PrinterCommand(verb, target);
}

int BoxSetEngine::print(const std::string& printer, const std::filesystem::path& bitmap,
                        int quality) {
  return printLabel ? printLabel(printer, bitmap, quality) : -1;
}

void BoxSetEngine::cancelPrint(int session) {
  if (cancelLabelPrint) cancelLabelPrint(session);
}

printstep::Clock::time_point BoxSetEngine::now() const {
  return clock ? clock() : printstep::Clock::now();
}

// ---------------------------------------------------------------- the step's events

void BoxSetEngine::discIn(printstep::PrinterStep& step, printstep::DiscIn) {
  PrintJob& job = printJobs_[std::size_t(step.id())];
  queue_.setStatus(queue_.find(step.printer()), QueuedDisc::Status::Printing);
  if (step.print(job.bitmap, settings_.printQuality)) job.session = step.session();
}

void BoxSetEngine::printProgress(printstep::PrinterStep& step, int percent) {
  emit printProgress(step.id(), percent);
}

void BoxSetEngine::printEnded(printstep::PrinterStep& step, PrintEnd end, int code) {
  PrintJob& job = printJobs_[std::size_t(step.id())];
  const std::string& printer = step.printer();
  switch (end) {
    case PrintEnd::Completed:
      memo(plat::format("Printing disc %d in %s completed", job.disc, printer.c_str()));
      break;
    case PrintEnd::Canceled:
      memo(plat::format("Printing job of session %d canceled.", job.session));
      break;
    case PrintEnd::Failed:
      memo(plat::format("Printing job of session %d LAUNCH_PRINTING_DIALOG_FAIL", job.session));
      break;
    case PrintEnd::Refused:
      memo(plat::format("The printer library refused the print on %s (%d)", printer.c_str(), code));
      break;
    case PrintEnd::TimedOut:
      memo("The print on " + printer + " did not end in time");
      break;
  }
  job.printed = printstep::printSucceeded(end);
  if (job.printed)
    step.unload();
  else
    step.reject();
}

void BoxSetEngine::answerLost(printstep::PrinterStep& step, printstep::Move) {
  // The drive cycle's watchdog stops the run with the robot's error box.
  diagnostic("No answer from the robots manager for " + step.printer());
}

// ---------------------------------------------------------------- the robot's answers

void BoxSetEngine::printerAnswered(const std::string& printer, const std::string& verb, bool ok,
                                   int fromWriter) {
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    printstep::PrinterStep& step = *steps_[i];
    if (step.printer() != printer) continue;
    if (verb == "load") {
      if (ok && fromWriter >= 0 && std::size_t(fromWriter) < held_.size())
        held_[std::size_t(fromWriter)] = {};  // the writer takes the next disc
      if (ok && step.printer().size() == 2) cycle->ports().awaitDisc(step.printer()[0]);
      step.loadAnswered(ok);
      return;
    }
    if (step.leaveAnswered(ok) == printstep::Move::None || !ok) return;
    return printerLeft(static_cast<int>(i), verb == "unload");
  }
}

// The disc left printer `i`: a printed copy is finished, any other's
// number is given back and the copy made again.
void BoxSetEngine::printerLeft(int i, bool unloaded) {
  const PrintJob job = printJobs_[std::size_t(i)];
  printJobs_[std::size_t(i)] = {};
  std::error_code ec;
  if (job.ownCopy) std::filesystem::remove(job.bitmap, ec);
  const bool good = unloaded && job.printed;
  if (!good) ++rejected_;
  if (job.disc >= 0)
    setList_.setCopy(job.disc, job.copy, good ? SetDisc::Copy::Finished : SetDisc::Copy::Free);
  const int row = queue_.find(steps_[std::size_t(i)]->printer());
  if (row >= 0) queue_.remove(row);
  if (!good) assignWaiting();
  releaseSpareBlanks();
  advanceHead();
  maySummarize();
}

void BoxSetEngine::otherDiscReady(char letter) {
  for (const auto& step : steps_)
    if (step->printer().size() == 2 && step->printer()[0] == letter) step->discReported();
}

void BoxSetEngine::detectionTick() {
  for (const auto& step : steps_) step->detectTick();
}

void BoxSetEngine::watchdogTick() {
  for (const auto& step : steps_) step->tick();
}

void BoxSetEngine::printMessage(int session, int message, int value) {
  for (const auto& step : steps_)
    if (step->printMessage(session, message, value)) return;
}

}  // namespace boxset
