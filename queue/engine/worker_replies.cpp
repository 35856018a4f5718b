// A writer's worker records: the burners ("Trimbor", "Corvath", "Lumerra",
// "Sundral") and the eraser. Progress is shown; a finishing "OK" sends the
// disc on; an "Error" rejects it; an erased disc is checked again after a
// tray cycle.
#include "frame/device_tables.h"
#include "platform/core/text.h"
#include "queue/engine/cycle_host.h"
#include "queue/engine/writer_cycle.h"
#include "suite/disc_capacity.h"
#include "suite/programs.h"

namespace kestrin {

namespace {

// Repetitions of the tray cycle after an erase while the drive reports an
// ejection of 0 ms.
constexpr int kTrayCycles = 5;

}  // namespace

bool finishesDisc(const JobRecord& rec, const std::string& stage) {
  return stage == "Verifying" || ((stage == "Burning" || stage == "burn") && !rec.bVerify) ||
         (rec.bEmulate && stage == "Emulating");
}

bool WriterCycle::progress(const PeerRecord& record) {
  if (record.result != "Progress") return false;
  host_->ports().writerProgress(letter(), record.action + " " + record.info + " %");
  return true;
}

void WriterCycle::burnerRecord(const PeerRecord& record) {
  // Only a writer that runs a burner takes its records; a record meant for an
  // earlier run of the program changes nothing.
  if (state_ != kWriterWorking) return;
  Job* job = this->job();
  if (progress(record)) return;
  EnginePorts& ports = host_->ports();
  const std::string line = record.line();
  ports.diagLog(line);
  if (record.result == "OK") {
    ports.writerProgress(letter(), record.action + " 100 %");
    ports.userLog(line);
    if (!job) {
      forgetWorker();
      return orphan();
    }
    // A stage that is not the last one keeps the burner under watch.
    if (finishesDisc(job->rec, record.action)) {
      forgetWorker();
      finishDisc(*job);
      forgetBurnResult();
    }
  } else if (record.result == "Start") {
    ports.userLog(line);
  } else if (record.result == "Error") {
    ports.userLog(line);
    // The detail's lines on one line of the log ("Disc; Does not fit: ...").
    std::string why = record.info.empty() ? std::string("no reason given") : record.info;
    for (std::size_t at = why.find('\n'); at != std::string::npos; at = why.find('\n', at))
      why.replace(at, 1, "; ");
    const std::string reject =
        plat::format("[%s] Reject Writer [%s] after %s: %s", ports.caption().c_str(),
                     drive().c_str(), record.sender.c_str(), why.c_str());
    forgetBurnResult();
    if (job && suite::saysDoesNotFit(record.info)) {
      // A blank disc that cannot take the data: no other disc of the job's
      // type can, so the job ends now instead of trying more discs.
      forgetWorker();
      rejectDisc(reject);
      const std::string& info = record.info;
      const bool audio = record.sender == suite::kSundralSender;
      return host_->abortJob(
          *job, plat::format("its %s do not fit a blank %s disc (%s)", audio ? "tracks" : "data",
                             job->rec.szDiscType, info.substr(info.find(": ") + 2).c_str()));
    }
    if (job) return rejectFailed(*job, reject);
    forgetWorker();
    rejectDisc(reject);
  }
}

// A burned disc: to the printer for a labelled job, else to the output bin.
void WriterCycle::finishDisc(Job& job) {
  burnedGood_ = true;
  host_->discSucceeded(*this, job);
  if (job.rec.bLabeled) {
    // A run that ends from here on finds the burned disc at its next start.
    UnloadJournal::add(host_->journalOf(job.robotId),
                       {drive(), 0, job.stateFile.filename().string(), UnloadEntry::kToPrint});
    return host_->MoveDiscToPrinter(*this);
  }
  host_->UnloadDisc(drive());
}

void WriterCycle::eraserRecord(const PeerRecord& record) {
  if (state_ != kWriterDiscSeen || !workerBusy_) return;
  if (progress(record)) return;
  EnginePorts& ports = host_->ports();
  const std::string line = record.line();
  ports.userLog(line);
  ports.diagLog(line);
  if (record.result == "Error") {
    const std::string reject = plat::format("RejectWriter [%s] when EraserMessage %s",
                                            record.device.c_str(), record.result.c_str());
    if (Job* job = this->job()) return rejectFailed(*job, reject);
    forgetWorker();
    rejectDisc(reject);
  } else if (record.result == "OK") {
    forgetWorker();
    ports.writerProgress(letter(), record.action + " 100 %");
    eraseCycles_ = 0;
    startTrayCycle();
  }
}

// The tray cycle after an erase runs off the main thread (it takes seconds);
// its end comes back to the main thread.
void WriterCycle::startTrayCycle() {
  EnginePorts& ports = host_->ports();
  const char letter = this->letter();
  host_->inBackground([&ports, letter] { return ports.testDriveTray(letter); },
                        [this](int elapsedMs) { trayCycleDone(elapsedMs); });
}

void WriterCycle::trayCycleDone(int elapsedMs) {
  if (state_ != kWriterDiscSeen) return;
  if (elapsedMs == 0 && ++eraseCycles_ < kTrayCycles) return startTrayCycle();
  // The erased disc is reported again and checked like a freshly loaded one;
  // the detection time-out covers a drive that never reports it.
  setState(kWriterLoaded);
  awaitDisc();
  host_->ports().setDriveWatchOff(letter(), false);
  host_->armDetectTimer();
}

}  // namespace kestrin
