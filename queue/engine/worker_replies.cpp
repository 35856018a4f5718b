// The worker programs' records: the burners ("Trimbor", "Corvath",
// "Lumerra", "Sundral") and the eraser. Progress is shown; a finishing "OK"
// sends the disc on; an "Error" rejects it; an erased disc is checked again.

#include "platform/core/timescale.h"
#include "queue/engine/engine_text.h"
#include "queue/engine/job_engine.h"

namespace kestrin {

namespace {

// Repetitions of the tray cycle after an erase while the drive reports an
// ejection of 0 ms.
constexpr int kTrayCycles = 5;

}  // namespace

struct JobEngine::WorkerRecord {
  explicit WorkerRecord(const plat::NotifyMessage& reply)
      : sender(plat::senderText(reply)),
        device(plat::deviceText(reply)),
        stage(plat::actionText(reply)),
        result(plat::resultText(reply)),
        info(plat::infoText(reply)) {}
  // The line both logs take: "[sender] device stage result".
  std::string line() const {
    return format("[%s] %s %s %s", sender.c_str(), device.c_str(), stage.c_str(), result.c_str());
  }
  const std::string sender, device, stage, result, info;
};

int JobEngine::workerWriter(const WorkerRecord& record) {
  const int i = writerOfDevice(record.device);
  if (i >= 0) writers_[i].nWorkerSeconds = 0;
  return i;
}

bool JobEngine::workerProgress(int i, const WorkerRecord& record) {
  if (record.result != "Progress") return false;
  ports_.writerProgress(writers_[i].nWriterNumber, record.stage + " " + record.info + " %");
  return true;
}

void JobEngine::HandleBurnerReply(const plat::NotifyMessage& reply) {
  const WorkerRecord record(reply);
  const int i = workerWriter(record);
  if (i < 0) return;
  auto& w = writers_[i];
  const std::string &stage = record.stage, &result = record.result;
  // Only a writer that runs a burner takes its records; a record meant for an
  // earlier run of the program changes nothing.
  if (w.nState != kWriterWorking) return;
  Job* job = writerJob(i);
  if (workerProgress(i, record)) return;
  const std::string line = record.line();
  ports_.diagLog(line);
  if (result == "OK") {
    w.bWorkerBusy = false;
    ports_.writerProgress(w.nWriterNumber, stage + " 100 %");
    ports_.userLog(line);
    if (!job) return orphanDisc(i);
    const bool finished = stage == "Verifying" ||
                          ((stage == "Burning" || stage == "burn") && !job->rec.bVerify) ||
                          (job->rec.bEmulate && stage == "Emulating");
    if (finished) finishDisc(i, *job);
  } else if (result == "Start") {
    ports_.userLog(line);
  } else if (result == "Error") {
    w.bWorkerBusy = false;
    ports_.userLog(line);
    RejectDisc(driveOf(i));
  }
}

// A burned disc: to the printer for a labelled job once the printer cycle
// exists; until then it goes to the output bin unprinted, which the user log
// says.
void JobEngine::finishDisc(int i, Job& job) {
  if (job.rec.bLabeled) {
    ports_.userLog(format("[%s] %s: no printer cycle, the disc from %s goes out without its label",
                          ports_.caption().c_str(), job.rec.szJobTitle, driveOf(i).c_str()));
  }
  UnloadDisc(driveOf(i));
}

void JobEngine::HandleEraserReply(const plat::NotifyMessage& reply) {
  const WorkerRecord record(reply);
  const int i = workerWriter(record);
  if (i < 0) return;
  auto& w = writers_[i];
  const std::string &device = record.device, &stage = record.stage, &result = record.result;
  if (w.nState != kWriterDiscSeen || !w.bWorkerBusy) return;
  if (workerProgress(i, record)) return;
  const std::string line = record.line();
  ports_.userLog(line);
  ports_.diagLog(line);
  if (result == "Error") {
    w.bWorkerBusy = false;
    ports_.userLog(
        format("RejectWriter [%s] when EraserMessage %s", device.c_str(), result.c_str()));
    RejectDisc(driveOf(i));
  } else if (result == "OK") {
    w.bWorkerBusy = false;
    ports_.writerProgress(w.nWriterNumber, stage + " 100 %");
    eraseCycles_[i] = 0;
    startTrayCycle(i);
  }
}

// The tray cycle after an erase runs off the main thread (it takes seconds);
// its end comes back to the main thread.
void JobEngine::startTrayCycle(int i) {
  const char letter = static_cast<char>('A' + i);
  std::weak_ptr<bool> alive = alive_;
  trayCycles_.emplace_back([this, i, letter, alive] {
    const int elapsed = ports_.testDriveTray(letter);
    if (auto a = alive.lock(); !a || !*a) return;
    QMetaObject::invokeMethod(
        this,
        [this, i, elapsed, alive] {
          if (auto a = alive.lock(); a && *a) trayCycleDone(i, elapsed);
        },
        Qt::QueuedConnection);
  });
}

void JobEngine::trayCycleDone(int i, int elapsedMs) {
  auto& w = writers_[i];
  if (w.nState != kWriterDiscSeen) return;
  if (elapsedMs == 0 && ++eraseCycles_[i] < kTrayCycles) return startTrayCycle(i);
  // The erased disc is reported again and checked like a freshly loaded one;
  // the detection time-out covers a drive that never reports it.
  setWriterState(i, kWriterLoaded);
  w.nDetectCount = 0;
  w.bAwaitingDisc = true;
  ports_.setDriveWatchOff(static_cast<char>('A' + i), false);
  armDetectTimer();
}

}  // namespace kestrin
