// What a job can stand: the checks made before any disc moves (a job that
// cannot succeed ends Aborted without loading a disc), and the failed discs
// in a row that leave a writer out of the job or end the job.
#include <algorithm>
#include <memory>

#include "platform/core/text.h"
#include "queue/engine/burner_options.h"
#include "queue/engine/data_job_size.h"
#include "queue/engine/job_engine.h"
#include "queue/model/job_reader.h"
#include "suite/image_to_burn.h"
#include "suite/jobfile.h"

namespace kestrin {

namespace {

// The burner a job type runs on its discs, if any.
std::optional<Tool> burnerOf(const std::string& type) {
  if (type == "Burn Data") return Tool::Trimbel;
  if (type == "Burn Image" || type == "Copy Disc") return Tool::Corvath;
  if (type == "Burn Audio" || type == "Copy Audio CD") return Tool::Sundral;
  if (type == "Burn Video") return Tool::Lumerra;
  return std::nullopt;
}

// Read up to the first DATA line only.
bool hasDataLines(const std::filesystem::path& jobFile) {
  bool found = false;
  jobfile::forEachLine(jobFile, [&found](jobfile::Line&& line) {
    found = line.key == "DATA";
    return !found;
  });
  return found;
}

}  // namespace

std::string JobEngine::whyJobCannotRun(const Job& job) const {
  const JobRecord& rec = job.rec;
  const std::string type = rec.szJobType;
  if (!isKnownJobType(type)) return plat::format("unknown job type [%s]", type.c_str());
  const RobotQueue* robot = robotOf(job);
  const std::string style = robot ? robot->szStyle : std::string();
  if (style != "Writer only" && style != "Writer-Printer" && style != "Printer-Writer")
    return plat::format("no disc cycle for a robot of the style [%s]", style.c_str());
  // Such a robot's printer takes its discs from the input bin, not from a
  // writer: the printer cycle would print blanks and leave the burned discs.
  if (rec.bLabeled && style == "Printer-Writer")
    return "a robot of the style [Printer-Writer] cannot print the labels of burned discs";
  std::vector<const WriterCycle*> writers;
  for (const WriterCycle& w : writers_)
    if (w.online() && job.robotId == w.slot().szAutoloaderKey) writers.push_back(&w);
  if (writers.empty()) return "the robot has no writer online";
  if (rec.bLabeled && rec.nLabelFromDesign == 1 && !ports_.toolInstalled(Tool::Ulvic))
    return "the label renderer Ulvic is not installed";
  if (rec.bBD && std::none_of(writers.begin(), writers.end(),
                              [](const WriterCycle* w) { return w->slot().bBluRay; }))
    return plat::format("no writer of the robot takes %s discs", rec.szDiscType);
  for (const Tool tool : {Tool::Testrel, burnerOf(type).value_or(Tool::Testrel)})
    if (!ports_.toolInstalled(tool)) return plat::format("%s is not installed", toolName(tool));
  if (type == "Burn Data" && !hasDataLines(rec.szJobFile))
    return "the job names no files to burn (no DATA lines)";
  if (type == "Burn Data" && !dataJobCheckedOffThread(rec)) {
    if (std::string why = dataJobProblem(rec.szDiscType, rec.szJobFile); !why.empty()) return why;
  }
  if (type == "Burn Video") {
    if (std::string why = videoSourceProblem(rec.szJobFile); !why.empty()) return why;
  }
  if (type == "Burn Image" || type == "Copy Disc") {
    // The image is checked as the image burner checks it, before a disc moves.
    if (std::string why; !suite::checkImageToBurn(rec.szImageFile, &why)) return why;
  }
  return {};
}

void JobEngine::checkDataJobOffThread(Job& job) {
  const std::uint64_t serial = job.serial;
  auto why = std::make_shared<std::string>();
  job.preparing = true;
  ports_.diagLog(plat::format("Measuring the files of job [%s]", job.rec.szJobTitle));
  inBackground(
      [why, discType = std::string(job.rec.szDiscType), jobFile = std::string(job.rec.szJobFile)] {
        *why = dataJobProblem(discType, jobFile);
        return 0;
      },
      [this, why, serial](int) {
        Job* job = queues_.findJobBySerial(serial);
        if (!job) return;
        job->preparing = false;
        const JobStatus status = job->rec.status();
        // Canceled or aborted meanwhile: it leaves the robot.
        if (status == JobStatus::Canceling || status == JobStatus::Aborted)
          return LoadNextDisc(*job);
        if (!why->empty()) return abortJob(*job, *why);
        bindAndLoad(*job);
      });
}

void JobEngine::discFailed(WriterCycle& writer, Job& job) {
  if (job.rec.status() == JobStatus::Aborted) return;
  ++job.failuresInRow;
  if (writer.addFailure() >= kFailuresInRow) {
    // The failures are the writer's: it is left out, and the job goes on
    // with its other writers.
    job.writersLeftOut |= 1u << (writer.letter() - 'A');
    job.failuresInRow = 0;
    const std::string line = plat::format(
        "[%s] Writer %s is left out of job %s after %d failed discs in a row",
        ports_.caption().c_str(), writer.drive().c_str(), job.rec.szJobTitle, kFailuresInRow);
    ports_.userLog(line);
    ports_.diagLog(line);
    const bool anyLeft = std::any_of(writers_.begin(), writers_.end(), [&](const WriterCycle& w) {
      return w.online() && job.robotId == w.slot().szAutoloaderKey &&
             !(job.writersLeftOut & (1u << (w.letter() - 'A')));
    });
    if (!anyLeft)
      abortJob(job, plat::format("every writer failed %d discs in a row", kFailuresInRow));
    return;
  }
  if (job.failuresInRow >= kFailuresInRow)
    abortJob(job, plat::format("%d failed discs in a row", kFailuresInRow));
}

void JobEngine::discSucceeded(WriterCycle& writer, Job& job) {
  // A labelled job's disc is good only once its label is printed (the print
  // clears the count): failed prints of well burned discs count in a row.
  if (!job.rec.bLabeled) job.failuresInRow = 0;
  automaticResumes_.erase(job.serial);
  writer.clearFailures();
}

}  // namespace kestrin
