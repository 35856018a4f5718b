// The labels of the labelled jobs (see job_labels.h).
#include "queue/engine/job_labels.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "labels/render/client/render_outputs.h"
#include "platform/core/text.h"
#include "queue/engine/cycle_host.h"
#include "queue/engine/writer_cycle.h"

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

JobLabels::Label* JobLabels::labelOf(const Job& job) {
  const auto it = std::find_if(labels_.begin(), labels_.end(),
                               [&](const Label& l) { return l.jobSerial == job.serial; });
  return it == labels_.end() ? nullptr : &*it;
}

const JobLabels::Label* JobLabels::labelOf(const Job& job) const {
  return const_cast<JobLabels*>(this)->labelOf(job);
}

bool JobLabels::ready(const Job& job) const {
  const Label* label = labelOf(job);
  return label && label->state == Label::State::Ready;
}

fs::path JobLabels::bitmap(const Job& job) const {
  const Label* label = labelOf(job);
  return label ? label->bitmap : fs::path(job.rec.szLabelFile);
}

void JobLabels::forget(const Job& job) {
  std::erase_if(labels_, [&](const Label& l) { return l.jobSerial == job.serial; });
}

bool JobLabels::loadsWait(const Job& job) {
  Label* label = labelOf(job);
  if (!label) return false;
  // A spent label is needed again (the copies grew); a label that could
  // not be rendered takes no further disc until one is.
  if (label->state == Label::State::Failed && label->failures == 0) render(*label);
  return label->loadsWait || label->state == Label::State::Failed;
}

// The job's label before its first disc: a design is rendered for the first
// disc; a template's bitmap (rendered when the job was read) is rendered
// again when it is missing; a picture must be there.
void JobLabels::prepare(Job& job) {
  forget(job);
  if (host_.robotHasPrinter(job.robotId)) return checkPrinters(job);
  // No disc is loaded while the writers are asked.
  Label asking;
  asking.jobSerial = job.serial;
  asking.loadsWait = true;
  labels_.push_back(asking);
  findPrintingWriters(job);
}

// The robot's printers are asked (off the main thread, each bounded)
// whether they can print as they are named: a printer bound to a print
// queue that does not exist would fail every disc after its burn.
void JobLabels::checkPrinters(Job& job) {
  Label asking;
  asking.jobSerial = job.serial;
  asking.loadsWait = true;
  labels_.push_back(asking);
  const std::uint64_t serial = job.serial;
  EnginePorts& ports = host_.ports();
  auto problem = std::make_shared<std::string>();
  host_.inBackground(
      [&ports, problem, names = host_.robotPrinterNames(job.robotId)] {
        for (const std::string& name : names) {
          *problem = ports.printerProblem(name);
          if (!problem->empty()) break;
        }
        return 0;
      },
      [this, serial, problem](int) {
        Job* job = host_.queues().findJobBySerial(serial);
        if (!job || job->rec.status() != JobStatus::Processing) return;
        if (!problem->empty())
          return host_.abortJob(*job, "its labels cannot be printed: " + *problem);
        prepareFor(*job);
      });
}

void JobLabels::prepareFor(Job& job) {
  forget(job);
  Label label;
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
  Label& added = labels_.back();
  if (!added.design.empty()) return render(added);
  if (!fs::is_regular_file(added.bitmap, ec))
    return host_.abortJob(job, plat::format("the label file [%s] cannot be found", added.bitmap.c_str()));
  checkBitmap(added);
}

// A fixed bitmap (a picture, a template's rendering) is read as the printer
// library reads it, before any disc moves: one it cannot print ends the job
// at the cost of no disc.
void JobLabels::checkBitmap(Label& label) {
  label.state = Label::State::Rendering;
  const std::uint64_t serial = label.jobSerial, run = ++label.run;
  auto problem = std::make_shared<std::string>();
  EnginePorts& ports = host_.ports();
  host_.inBackground(
      [&ports, problem, bitmap = label.bitmap, stop = checks_.get_token()] {
        *problem = ports.labelProblem(bitmap, stop);
        return 0;
      },
      [this, serial, run, problem](int) { checked(serial, run, *problem); });
}

void JobLabels::checked(std::uint64_t serial, std::uint64_t run, const std::string& problem) {
  Job* job = host_.queues().findJobBySerial(serial);
  Label* label = job ? labelOf(*job) : nullptr;
  if (!label || label->run != run) return;  // a check nobody waits for
  if (!problem.empty()) return unusable(*job, "its label cannot be printed: " + problem);
  label->state = Label::State::Ready;
  label->loadsWait = false;
  arrived(*job, true);
}

void JobLabels::arrived(Job& job, bool loadNext) {
  host_.dispatchLabelled(job.robotId);
  if (loadNext) host_.LoadNextDisc(job);
}

void JobLabels::findPrintingWriters(Job& job) {
  std::vector<std::pair<int, std::string>> drives;
  for (WriterCycle* writer : host_.robotWriters(job.robotId))
    drives.emplace_back(writer->letter() - 'A', writer->drive());
  const std::uint64_t serial = job.serial;
  EnginePorts& ports = host_.ports();
  host_.inBackground(
      [&ports, drives] {
        int printing = 0;  // a bit per drive letter
        for (const auto& [index, drive] : drives)
          if (ports.printerType(drive) != 0) printing |= 1 << index;
        return printing;
      },
      [this, serial](int printing) {
        Job* job = host_.queues().findJobBySerial(serial);
        if (!job || job->rec.status() != JobStatus::Processing) return;
        if (printing == 0)
          return host_.abortJob(*job,
                                "the job prints labels and the robot has no printer online, nor "
                                "a writer that prints");
        for (WriterCycle* writer : host_.robotWriters(job->robotId))
          if (!(printing & (1 << (writer->letter() - 'A'))))
            job->writersLeftOut |= 1u << (writer->letter() - 'A');
        prepareFor(*job);
      });
}

void JobLabels::render(Label& label) {
  label.state = Label::State::Rendering;
  const std::uint64_t serial = label.jobSerial, run = ++label.run;
  std::error_code ec;
  fs::remove(label.bitmap, ec);  // a bitmap of an earlier rendering is no label of this one
  host_.ports().diagLog(plat::format("Rendering the file [%s]", label.design.c_str()));
  std::weak_ptr<bool> alive = host_.aliveMark();
  host_.ports().renderLabel(label.design, label.mergeFile, label.workingFolder,
                            [this, alive, serial, run](const labels::RenderRun& result) {
                              if (auto a = alive.lock(); a && *a) rendered(serial, run, result);
                            });
}

void JobLabels::rendered(std::uint64_t serial, std::uint64_t run,
                         const labels::RenderRun& result) {
  Job* job = host_.queues().findJobBySerial(serial);
  const auto it = std::find_if(labels_.begin(), labels_.end(),
                               [&](const Label& l) { return l.jobSerial == serial; });
  if (!job || it == labels_.end() || it->run != run) return;  // a rendering nobody waits for
  Label& label = *it;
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
  if (!why.empty()) return failed(label, why);
  tellNotes(*job, result.notes);
  label.state = Label::State::Ready;
  label.failures = 0;
  const bool first = label.loadsWait;
  label.loadsWait = false;
  arrived(*job, first || job->rec.status() == JobStatus::Processing);
}

// What the renderer left out of a label (a picture, merge fields): the label
// is printed, and the user is told.
void JobLabels::tellNotes(const Job& job, const std::vector<std::string>& notes) {
  EnginePorts& ports_ = host_.ports();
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
void JobLabels::failed(Label& label, const std::string& why) {
  Job* job = host_.queues().findJobBySerial(label.jobSerial);
  if (!job) return;
  EnginePorts& ports_ = host_.ports();
  const std::string line = plat::format("[%s] The label of job %s could not be rendered: %s",
                                        ports_.caption().c_str(), job->rec.szJobTitle, why.c_str());
  ports_.userLog(line);
  ports_.diagLog(line);
  label.state = Label::State::Failed;
  if (++label.failures < kRenderFailures) return render(label);
  unusable(*job, "its label could not be rendered: " + why);
}

// The job cannot have its label: it ends, and its burned discs that wait
// for the label leave by the reject place.
void JobLabels::unusable(Job& job, const std::string& why) {
  if (Label* label = labelOf(job)) {
    label->state = Label::State::Failed;
    label->failures = std::max(label->failures, 1);  // not spent: no further rendering
  }
  const std::uint64_t serial = job.serial;
  host_.dropDiscsWithoutLabel(job, why);
  if (Job* still = host_.queues().findJobBySerial(serial);
      still && still->rec.status() != JobStatus::Aborted)
    host_.abortJob(*still, why);
}

void JobLabels::taken(const Job& job) {
  if (Label* label = labelOf(job); label && job.rec.nLabelFromDesign == 1)
    label->state = Label::State::Printing;
}

void JobLabels::returned(const Job& job) {
  Label* label = labelOf(job);
  if (!label || label->state != Label::State::Printing) return;
  label->state = Label::State::Ready;
  host_.dispatchLabelled(job.robotId);
}

void JobLabels::printed(Job& job) {
  Label* label = labelOf(job);
  if (!label || label->design.empty() || job.rec.nLabelFromDesign != 1) return;
  takeAdvancedDesign(job);
  if (job.rec.nDoneDiscs < job.rec.nCopies || host_.discsUnderWay(job) > 0) {
    render(*label);
  } else {
    std::error_code ec;
    fs::remove(label->bitmap, ec);
    label->state = Label::State::Failed;  // spent: no further disc needs one
    label->failures = 0;
  }
}

void JobLabels::takeAdvancedDesign(const Job& job) {
  const fs::path design = cutEnd(job.rec.szJobFile, 3) + "jvd";
  std::string why;
  if (!labels::takeAdvancedCopy(design, &why))
    host_.ports().diagLog(
        plat::format("The design [%s] did not move on: %s", design.c_str(), why.c_str()));
}

}  // namespace kestrin
