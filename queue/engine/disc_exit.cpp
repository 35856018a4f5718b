// How a disc leaves a writer (unloaded to the output bin, or rejected), the
// commands that wait for an open tray, the records that tell the listeners,
// and the end of a job: its move to the history with its temporary files.
#include <system_error>

#include "frame/file_helpers.h"
#include "frame/tray_watch.h"
#include "platform/core/text.h"
#include "queue/engine/job_engine.h"
#include "queue/engine/unload_journal.h"
#include "suite/burn_result.h"
#include "suite/suite_folders.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// True when `file` lies inside `folder` (both made absolute and normal).
bool inside(const fs::path& file, const fs::path& folder) {
  if (file.empty() || folder.empty()) return false;
  const fs::path f = fs::absolute(file).lexically_normal();
  const fs::path d = fs::absolute(folder).lexically_normal();
  const auto rel = f.lexically_relative(d);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

void removeQuietly(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
}

}  // namespace

void JobEngine::RejectDisc(const std::string& drive) {
  WriterCycle* writer = writerOfDevice(drive.substr(0, 2));
  if (writer) writer->setState(kWriterRejectSent);
  // Run again after the tray opened, the watch finds the tray open and lets
  // the command go (and forgets that it was open).
  if (ports_.startTrayWatch(frame::kRejectWriter, drive)) return;
  robotCommand("reject", drive);
  if (writer) writer->setState(kWriterRejectSent);
  const std::string line =
      plat::format("[%s] Rejecting disc from writer %s", ports_.caption().c_str(), drive.c_str());
  ports_.userLog(line);
  ports_.diagLog(line);
}

void JobEngine::UnloadDisc(const std::string& drive) {
  WriterCycle* writer = writerOfDevice(drive.substr(0, 2));
  if (writer && !writer->burnedGood()) {
    // Only a disc whose burn on this writer ended OK is a copy: anything
    // else asked to leave by the output bin goes to the reject place.
    const std::string line = plat::format(
        "[%s] The disc in %s has no good burn result: it is rejected, not counted as a copy",
        ports_.caption().c_str(), drive.c_str());
    ports_.userLog(line);
    ports_.diagLog(line);
    return RejectDisc(drive);
  }
  // The disc counts as done as soon as it is on its way out, before the
  // wait for its tray and before the robots manager is asked: a disc that
  // waits for its tray is neither under way nor done otherwise, and the
  // writers' next loads would take one disc too many for it. A program that
  // ends while the disc waits or travels never burns another copy for it; a
  // failed unload takes the count back.
  if (writer) {
    writer->setState(kWriterUnloadSent);
    writer->countDone();
  }
  if (ports_.startTrayWatch(frame::kUnloadWriter, drive)) return;
  robotCommand("unload", drive);
  if (writer) writer->setState(kWriterUnloadSent);
  const std::string line = plat::format("Unloading disc from [%s]", drive.c_str());
  ports_.diagLog(line);
  if (writer && writer->resending()) return;
  ports_.userLog(line);
  later(100, [this, drive] {
    ports_.sendToListeners(plat::makeNotify("Autoburner", drive, "BurnerInfo", "Complete", ""));
  });
}

// The command that goes is the one the device's own state waits for, never
// only the reported one: a report meant for an earlier command of the drive
// can never turn a reject into an unload.
void JobEngine::openTrayReport(int driveCommand, const std::string& drive) {
  if (driveCommand == frame::kUnloadPrinter || driveCommand == frame::kRejectPrinter) {
    for (PrinterCycle& printer : printers_)
      if (printer.name() == drive) printer.trayOpened();
    return;
  }
  WriterCycle* writer = writerOfDevice(drive.substr(0, 2));
  if (!writer) return;
  const int waits = writer->trayCommand();
  if (waits != driveCommand) {
    const std::string line =
        waits == frame::kNoDriveCommand
            ? plat::format("[%s] The tray of %s opened for command %d, which no disc waits for",
                           ports_.caption().c_str(), drive.c_str(), driveCommand)
            : plat::format(
                  "[%s] The tray of %s opened for command %d; its disc waits for command %d",
                  ports_.caption().c_str(), drive.c_str(), driveCommand, waits);
    ports_.userLog(line);
    ports_.diagLog(line);
  }
  if (waits == frame::kUnloadWriter) {
    UnloadDisc(drive);
  } else if (waits == frame::kRejectWriter) {
    RejectDisc(drive);
    sendRejectInfo(drive);
  } else if (waits == frame::kMoveToPrinter) {
    MoveDiscToPrinter(*writer);
  }
}

// "REJECT" records for the rejects that waited for their tray, 2 s after the
// first of them, 100 ms apart.
void JobEngine::sendRejectInfo(const std::string& drive) {
  RejectInfoList.push_back(drive);
  later(2000, [this] {
    std::vector<std::string> drives;
    drives.swap(RejectInfoList);
    int delay = 0;
    for (const auto& d : drives) {
      delay += 100;
      later(delay, [this, d] {
        ports_.sendToListeners(plat::makeNotify("Autoburner", d, "BurnerInfo", "REJECT", ""));
      });
    }
  });
}

void JobEngine::MoveJobToHistory(Job& job) {
  const std::string title = job.rec.szJobTitle;
  const std::string line =
      plat::format("[%s] Move job [%s] to history", ports_.caption().c_str(), title.c_str());
  ports_.userLog(line);
  ports_.diagLog(line);
  plat::copyToField(job.rec.szDoneTime, jobTimeStamp());
  unbindJob(job);

  const Job before = job;  // the listed job goes when it moves
  // Its state file says it ended before its files go, and its job file goes
  // before the state file leaves the queue folder: a job file without a
  // state file there is always a job that was never read (taken up at the
  // next start), never one that ran.
  queues_.saveJobState(job);
  removeJobFiles(before);
  std::string error;
  if (!queues_.moveJobToHistory(job, &error)) {
    // The ended job stays in its list; the line says why.
    ports_.userLog(plat::format("[%s] Job [%s] stays in its queue: %s", ports_.caption().c_str(),
                                title.c_str(), error.c_str()));
    return;
  }
  ports_.jobChanged(before.rec.nJobId);
}

// The files of a job in the history go, but only those the queue manager
// owns: the job file with its audio and label temporaries (the merge-field
// file included) in the robot's queue folder, a disc copy's image in the
// suite's temporary folder (or its work folder on another file system, where
// a master too large for the temporary folder was read), and an audio copy's
// WAV files in the suite's temporary folder.
void JobEngine::removeJobFiles(const Job& job) {
  const fs::path jobFile = job.rec.szJobFile;
  const fs::path imageFile = job.rec.szImageFile;
  const fs::path queueFolder = QueueFolder::forRobot(job.robotId);
  if (std::string(job.rec.szJobType) == "Burn Audio" && inside(jobFile, queueFolder))
    for (const std::string& line : DeleteTempAudio(jobFile)) ports_.diagLog(line);
  if (std::string(job.rec.szJobType) == "Copy Disc" &&
      (inside(imageFile, suite::suiteFolders().temp) || suite::inWorkFolder(imageFile))) {
    std::string companion = imageFile.string();
    if (companion.size() >= 3) companion.replace(companion.size() - 3, 3, "mdf");
    removeQuietly(imageFile);
    removeQuietly(companion);
  }
  if (!inside(jobFile, queueFolder) || jobFile.parent_path() != queueFolder) return;
  // An audio copy's WAV files, named by the job file, in the temporary folder.
  if (std::string(job.rec.szJobType) == "Copy Audio CD")
    frame::DeleteJobAudioFiles(jobFile, suite::suiteFolders().temp);
  std::string base = jobFile.string();
  base.resize(base.size() >= 3 ? base.size() - 3 : 0);
  std::string bitmap = jobFile.string();
  bitmap.resize(bitmap.size() >= 4 ? bitmap.size() - 4 : 0);
  for (const fs::path& result : suite::burnResultFilesOfJob(jobFile)) removeQuietly(result);
  removeQuietly(jobFile);
  removeQuietly(base + "txt");
  removeQuietly(base + "jvd");
  removeQuietly(base + "jvd~");
  removeQuietly(bitmap + "~.bmp");
  removeQuietly(bitmap + "~.txt");  // the notes of a rendering nobody read
}

}  // namespace kestrin
