// A labelled job's labels and the way of its burned discs to the printer:
// the label made before any disc moves, the next disc's label rendered while
// discs burn, the design moved on once a label is printed, the move of a
// burned disc into a free printer, and the printer library's messages.
#include <algorithm>
#include <memory>
#include <system_error>

#include "frame/tray_watch.h"
#include "labels/render/client/render_outputs.h"
#include "platform/core/text.h"
#include "queue/engine/job_engine.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// The job file's path with its last `n` characters cut (the label
// temporaries are named from it).
std::string cutEnd(const std::string& path, std::size_t n) {
  return path.size() >= n ? path.substr(0, path.size() - n) : std::string();
}

// Labels rendered in a row that may fail before the job ends: one retry.
constexpr int kRenderFailures = 2;

}  // namespace

JobEngine::JobLabel* JobEngine::labelOf(const Job& job) {
  const auto it = std::find_if(labels_.begin(), labels_.end(),
                               [&](const JobLabel& l) { return l.jobSerial == job.serial; });
  return it == labels_.end() ? nullptr : &*it;
}

bool JobEngine::labelReady(const Job& job) const {
  const auto it = std::find_if(labels_.begin(), labels_.end(),
                               [&](const JobLabel& l) { return l.jobSerial == job.serial; });
  return it != labels_.end() && it->state == JobLabel::State::Ready;
}

fs::path JobEngine::labelBitmap(const Job& job) const {
  const auto it = std::find_if(labels_.begin(), labels_.end(),
                               [&](const JobLabel& l) { return l.jobSerial == job.serial; });
  return it == labels_.end() ? fs::path(job.rec.szLabelFile) : it->bitmap;
}

// The job's label before its first disc: a design is rendered for the first
// disc; a template's bitmap (rendered when the job was read) is rendered
// again when it is missing; a picture must be there.
void JobEngine::prepareLabel(Job& job) {
  std::erase_if(labels_, [&](const JobLabel& l) { return l.jobSerial == job.serial; });
  if (robotHasPrinter(job.robotId)) return prepareLabelFor(job);
  // No disc is loaded while the writers are asked.
  JobLabel asking;
  asking.jobSerial = job.serial;
  asking.loadsWait = true;
  labels_.push_back(asking);
  findPrintingWriters(job);
}

void JobEngine::prepareLabelFor(Job& job) {
  std::erase_if(labels_, [&](const JobLabel& l) { return l.jobSerial == job.serial; });
  JobLabel label;
  label.jobSerial = job.serial;
  label.loadsWait = true;
  const std::string base = cutEnd(job.rec.szJobFile, 3);
  std::error_code ec;
  if (fs::is_regular_file(base + "txt", ec)) label.mergeFile = base + "txt";
  if (job.rec.nLabelFromDesign == 1) {
    label.design = base + "jvd";
    label.bitmap = labels::renderedBitmapPath(label.design);
    // The design as the job named it (its copy lies beside the job file).
    const fs::path original = fs::path(job.rec.szLabelFile).parent_path();
    if (!original.empty() && fs::is_directory(original, ec)) label.workingFolder = original;
  } else {
    label.bitmap = job.rec.szLabelFile;
    if (!fs::is_regular_file(label.bitmap, ec) && !base.empty() &&
        label.bitmap == labels::renderedBitmapPath(base + "jvd") &&
        fs::is_regular_file(base + "jvd", ec)) {
      label.design = base + "jvd";  // a template whose bitmap is not there yet
    }
  }
  labels_.push_back(label);
  JobLabel& added = labels_.back();
  if (!added.design.empty()) return renderLabel(added);
  if (!fs::is_regular_file(added.bitmap, ec))
    return abortJob(job, plat::format("the label file [%s] cannot be found", added.bitmap.c_str()));
  checkLabelBitmap(added);
}

// A fixed bitmap (a picture, a template's rendering) is read as the printer
// library reads it, before any disc moves: one it cannot print ends the job
// at the cost of no disc.
void JobEngine::checkLabelBitmap(JobLabel& label) {
  label.state = JobLabel::State::Rendering;
  const std::uint64_t serial = label.jobSerial, run = ++label.run;
  auto problem = std::make_shared<std::string>();
  inBackground(
      [this, problem, bitmap = label.bitmap] {
        *problem = ports_.labelProblem(bitmap);
        return 0;
      },
      [this, serial, run, problem](int) { labelChecked(serial, run, *problem); });
}

void JobEngine::labelChecked(std::uint64_t serial, std::uint64_t run, const std::string& problem) {
  Job* job = queues_.findJobBySerial(serial);
  JobLabel* label = job ? labelOf(*job) : nullptr;
  if (!label || label->run != run) return;  // a check nobody waits for
  if (!problem.empty()) return labelUnusable(*job, "its label cannot be printed: " + problem);
  label->state = JobLabel::State::Ready;
  label->loadsWait = false;
  dispatchLabelled(job->robotId);
  LoadNextDisc(*job);
}

bool JobEngine::robotHasPrinter(const std::string& robotId) const {
  return std::any_of(printers_.begin(), printers_.end(),
                     [&](const PrinterCycle& p) { return p.online() && robotId == p.robotId(); });
}

void JobEngine::findPrintingWriters(Job& job) {
  std::vector<std::pair<int, std::string>> drives;
  for (WriterCycle* writer : robotWriters(job.robotId))
    drives.emplace_back(writer->letter() - 'A', writer->drive());
  const std::uint64_t serial = job.serial;
  inBackground(
      [this, drives] {
        int printing = 0;  // a bit per drive letter
        for (const auto& [index, drive] : drives)
          if (ports_.printerType(drive) != 0) printing |= 1 << index;
        return printing;
      },
      [this, serial](int printing) {
        Job* job = queues_.findJobBySerial(serial);
        if (!job || job->rec.status() != JobStatus::Processing) return;
        if (printing == 0)
          return abortJob(*job,
                          "the job prints labels and the robot has no printer online, nor "
                          "a writer that prints");
        for (WriterCycle* writer : robotWriters(job->robotId))
          if (!(printing & (1 << (writer->letter() - 'A'))))
            job->writersLeftOut |= 1u << (writer->letter() - 'A');
        prepareLabelFor(*job);
      });
}

void JobEngine::renderLabel(JobLabel& label) {
  label.state = JobLabel::State::Rendering;
  const std::uint64_t serial = label.jobSerial, run = ++label.run;
  std::error_code ec;
  fs::remove(label.bitmap, ec);  // a bitmap of an earlier rendering is no label of this one
  ports_.diagLog(plat::format("Rendering the file [%s]", label.design.c_str()));
  std::weak_ptr<bool> alive = alive_;
  ports_.renderLabel(label.design, label.mergeFile, label.workingFolder,
                     [this, alive, serial, run](const labels::RenderRun& result) {
                       if (auto a = alive.lock(); a && *a) labelRendered(serial, run, result);
                     });
}

void JobEngine::labelRendered(std::uint64_t serial, std::uint64_t run,
                              const labels::RenderRun& result) {
  Job* job = queues_.findJobBySerial(serial);
  const auto it = std::find_if(labels_.begin(), labels_.end(),
                               [&](const JobLabel& l) { return l.jobSerial == serial; });
  if (!job || it == labels_.end() || it->run != run) return;  // a rendering nobody waits for
  JobLabel& label = *it;
  std::error_code ec;
  std::string why;
  if (result.status != labels::RenderRun::Status::Rendered) {
    why = result.message.empty() ? std::string("the label renderer made no label") : result.message;
  } else if (job->rec.nLabelFromDesign == 1 &&
             !fs::is_regular_file(labels::advancedCopyPath(label.design), ec)) {
    why = "the label renderer left no advanced design, so the next label would repeat this one";
  } else if (result.bitmap != label.bitmap && !fs::is_regular_file(label.bitmap, ec)) {
    why = "the rendered label is not where it belongs";
  }
  if (!why.empty()) return labelFailed(label, why);
  tellLabelNotes(*job, result.notes);
  label.state = JobLabel::State::Ready;
  label.failures = 0;
  const bool first = label.loadsWait;
  label.loadsWait = false;
  dispatchLabelled(job->robotId);
  if (first || job->rec.status() == JobStatus::Processing) LoadNextDisc(*job);
}

// What the renderer left out of a label (a picture, merge fields): the label
// is printed, and the user is told.
void JobEngine::tellLabelNotes(const Job& job, const std::vector<std::string>& notes) {
  for (const std::string& note : notes) {
    const std::string line = plat::format("[%s] The label of job %s is incomplete: %s",
                                          ports_.caption().c_str(), job.rec.szJobTitle,
                                          note.c_str());
    ports_.userLog(line);
    ports_.diagLog(line);
  }
}

// A label that cannot be rendered: tried once more; then the job ends, and
// its burned discs that wait for the label leave by the reject place.
void JobEngine::labelFailed(JobLabel& label, const std::string& why) {
  Job* job = queues_.findJobBySerial(label.jobSerial);
  if (!job) return;
  const std::string line = plat::format("[%s] The label of job %s could not be rendered: %s",
                                        ports_.caption().c_str(), job->rec.szJobTitle, why.c_str());
  ports_.userLog(line);
  ports_.diagLog(line);
  label.state = JobLabel::State::Failed;
  if (++label.failures < kRenderFailures) return renderLabel(label);
  labelUnusable(*job, "its label could not be rendered: " + why);
}

// The job cannot have its label: it ends, and its burned discs that wait
// for the label leave by the reject place.
void JobEngine::labelUnusable(Job& job, const std::string& why) {
  if (JobLabel* label = labelOf(job)) {
    label->state = JobLabel::State::Failed;
    label->failures = std::max(label->failures, 1);  // not spent: no further rendering
  }
  const std::uint64_t serial = job.serial;
  for (WriterCycle& writer : writers_) {
    if (!writer.worksFor(job) || writer.state() != kWriterToPrinter) continue;
    writer.rejectDisc(plat::format("[%s] The disc in %s leaves without its label",
                                   ports_.caption().c_str(), writer.drive().c_str()));
  }
  forEachPrinter([&](PrinterCycle& printer) {
    if (printer.worksFor(job)) printer.dropUnprinted(why);
  });
  if (Job* still = queues_.findJobBySerial(serial);
      still && still->rec.status() != JobStatus::Aborted)
    abortJob(*still, why);
}

void JobEngine::labelTaken(const Job& job) {
  if (JobLabel* label = labelOf(job); label && job.rec.nLabelFromDesign == 1)
    label->state = JobLabel::State::Printing;
}

void JobEngine::labelReturned(const Job& job) {
  JobLabel* label = labelOf(job);
  if (!label || label->state != JobLabel::State::Printing) return;
  label->state = JobLabel::State::Ready;
  dispatchLabelled(job.robotId);
}

void JobEngine::labelPrinted(Job& job) {
  JobLabel* label = labelOf(job);
  if (!label || label->design.empty() || job.rec.nLabelFromDesign != 1) return;
  takeAdvancedDesign(job);
  if (job.rec.nDoneDiscs < job.rec.nCopies || discsUnderWay(job) > 0) {
    renderLabel(*label);
  } else {
    std::error_code ec;
    fs::remove(label->bitmap, ec);
    label->state = JobLabel::State::Failed;  // spent: no further disc needs one
    label->failures = 0;
  }
}

void JobEngine::takeAdvancedDesign(const Job& job) {
  const fs::path design = cutEnd(job.rec.szJobFile, 3) + "jvd";
  std::string why;
  if (!labels::takeAdvancedCopy(design, &why))
    ports_.diagLog(
        plat::format("The design [%s] did not move on: %s", design.c_str(), why.c_str()));
}

// ---------------------------------------------------------------- to the printer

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
  if (!labelReady(*job)) return;  // goes on once its label is rendered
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
