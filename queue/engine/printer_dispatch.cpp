// A labelled job's burned discs on their way to a printer: the move of a
// burned disc into a free printer (or a writer that prints its own discs),
// the printer library's messages, and what the cycles share of the job.
#include <algorithm>

#include "frame/tray_watch.h"
#include "platform/core/text.h"
#include "queue/engine/job_engine.h"

namespace kestrin {


bool JobEngine::robotHasPrinter(const std::string& robotId) const {
  return std::any_of(printers_.begin(), printers_.end(),
                     [&](const PrinterCycle& p) { return p.online() && robotId == p.robotId(); });
}

std::vector<std::string> JobEngine::robotPrinterNames(const std::string& robotId) const {
  std::vector<std::string> names;
  for (const frame::PrinterSlot& slot : printerSlots_)
    if (slot.bUsed && slot.szRegistryPath[0] != 0 && robotId == slot.szAutoloaderKey)
      names.emplace_back(slot.szPrinterName);
  return names;
}

// The job cannot have its label: its burned discs that wait for it leave by
// the reject place.
void JobEngine::dropDiscsWithoutLabel(Job& job, const std::string& why) {
  for (WriterCycle& writer : writers_) {
    if (!writer.worksFor(job) || writer.state() != kWriterToPrinter) continue;
    writer.rejectDisc(plat::format("[%s] The disc in %s leaves without its label",
                                   ports_.caption().c_str(), writer.drive().c_str()));
  }
  forEachPrinter([&](PrinterCycle& printer) {
    if (printer.worksFor(job)) printer.dropUnprinted(why);
  });
}

PrinterCycle* JobEngine::freePrinterFor(const Job& job, const std::string& robotId) {
  for (PrinterCycle& printer : printers_) {
    if (!printer.online() || robotId != printer.robotId() || !printer.idle()) continue;
    if (printer.job() && !printer.worksFor(job)) continue;  // another job's printer
    return &printer;
  }
  return nullptr;
}

void JobEngine::MoveDiscToPrinter(WriterCycle& writer) {
  writer.setState(kWriterToPrinter);
  Job* job = writer.job();
  if (!job) return writer.orphan();
  if (!labels_.ready(*job)) return;  // goes on once its label is rendered
  const std::string robotId = writer.slot().szAutoloaderKey;
  if (!robotHasPrinter(robotId)) {
    // The writer prints the disc itself.
    PrinterCycle& own = writerPrinters_[std::size_t(writer.letter() - 'A')];
    if (own.idle()) own.load(*job, writer);
    return;
  }
  PrinterCycle* printer = freePrinterFor(*job, robotId);
  if (!printer) return;  // waits until the printer is free
  if (ports_.startTrayWatch(frame::kMoveToPrinter, writer.drive())) return;
  printer->load(*job, writer);
}

void JobEngine::dispatchLabelled(const std::string& robotId) {
  forEachPrinter([&](PrinterCycle& printer) {
    if (robotId == printer.robotId() && printer.state() == kPrinterLoaded) printer.printWhenReady();
  });
  for (WriterCycle& writer : writers_)
    if (writer.state() == kWriterToPrinter && robotId == writer.slot().szAutoloaderKey)
      MoveDiscToPrinter(writer);
}

void JobEngine::PrintCallback(int session, int message, int value) {
  bool found = false;
  forEachPrinter([&](PrinterCycle& printer) {
    if (found || printer.session() != session) return;
    found = true;
    printer.printMessage(message, value);
  });
  if (found) return;
  if (message == 1001)
    ports_.diagLog(plat::format("End %d of print session %d that no printer waits for: ignored",
                                value, session));
}

void JobEngine::printFailed(Job& job) {
  if (job.rec.status() == JobStatus::Aborted) return;
  if (++job.failuresInRow >= kFailuresInRow)
    abortJob(job, plat::format("%d failed discs in a row", kFailuresInRow));
}

// ---------------------------------------------------------------- shared by the cycles

void JobEngine::holdJob(Job& job) {
  ports_.userLog(
      plat::format("[%s] Job %s is held: it goes on with Process, or when its robot comes back",
                   ports_.caption().c_str(), job.rec.szJobTitle));
  job.resumeWhenOnline = true;
  setStatus(job, JobStatus::Pending);
  if (RobotQueue* robot = robotOf(job)) {
    robot->bOutOfDiscs = false;
    robot->bJobProcessing = true;
  }
}

Job* JobEngine::jobOfStateFile(const std::string& robotId, const std::string& name) const {
  if (RobotQueue* robot = queues_.robot(robotId))
    for (auto& job : robot->JobList)
      if (job->stateFile.filename() == name) return job.get();
  return nullptr;
}

void JobEngine::countUpTo(Job& job, std::int32_t doneWith) {
  if (job.rec.nDoneDiscs >= doneWith) return;
  job.rec.nDoneDiscs = doneWith;
  queues_.saveJobState(job);
  ports_.jobChanged(job.rec.nJobId);
}

}  // namespace kestrin
