// Drive watch and device-change handling (see drive_watch.h).
#include "frame/drive_watch.h"

#include <QMetaObject>
#include <cstring>
#include <string>

#include "devices/drives/drives.h"
#include "frame/autoloader_list.h"
#include "platform/core/process.h"
#include "platform/core/start_port.h"
#include "platform/core/timescale.h"
#include "suite/day_log.h"

namespace frame {

DriveWatch::DriveWatch(AutoloaderList& autoloaders, QObject* parent)
    : QObject(parent), autoloaders_(autoloaders) {
  // Each drive starts ignored, so the polling has nothing to look at until awaitDisc clears an
  // entry.
  for (auto& off : ignored_) off = 1;
}

DriveWatch::~DriveWatch() {
  {
    // stop_ is set under the mutex so that the thread cannot test it, miss the change and then
    // sleep through the notification. The join below waits for a round in progress, because the
    // thread uses the members until it returns.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DriveWatch::startRun() {
  if (runStarted_) return;
  runStarted_ = true;
  suite::ProgramLog("CreateThread [DriveReadyThread]");
  startThread();
}

// A thread the system refused (after the retries) is told in the day log and
// tried again at the next disc awaited.
void DriveWatch::startThread() {
  // A joinable thread_ means the polling was already started, so repeated calls do nothing. After
  // a refused start thread_ stays empty, which is what lets the next awaitDisc try again.
  if (thread_.joinable()) return;
  plat::ThreadStart started = plat::startThread([this] { DriveReadyThread(); }, "the drive watch");
  if (!started.started()) {
    suite::ProgramLog(started.error);
    return;
  }
  thread_ = std::move(started.thread);
}

// The polling thread looks at once: a disc the robot has just put in is
// reported without waiting out the rest of a round.
void DriveWatch::awaitDisc(char letter) {
  const int i = AutoloaderList::letterIndex(letter);
  if (i < 0) return;
  // Cleared before lookNow_ is set, so the round that the wake-up causes already sees this drive.
  // Before the run only the entry changes, and the first round after startRun picks it up.
  ignored_[std::size_t(i)] = 0;
  if (runStarted_) startThread();
  {
    std::lock_guard lock(mutex_);
    lookNow_ = true;
  }
  wake_.notify_all();
}

void DriveWatch::ignoreDrive(char letter) {
  if (const int i = AutoloaderList::letterIndex(letter); i >= 0) ignored_[std::size_t(i)] = 1;
}

bool DriveWatch::ignores(char letter) const {
  const int i = AutoloaderList::letterIndex(letter);
  return i < 0 || ignored_[std::size_t(i)] != 0;
}

// Runs on the polling thread. The mutex covers only stop_ and lookNow_ and is released while the
// drives are read, so awaitDisc and the destructor need not wait for a slow drive to get it.
void DriveWatch::DriveReadyThread() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    lock.unlock();
    for (int i = 0; i < kDriveLetters; ++i) {
      if (ignored_[i] != 0) continue;
      const char letter = static_cast<char>('A' + i);
      const drives::MediaState state = drives::mediaState(letter);
      if (state == drives::MediaState::NoDevice) {
        suite::ProgramLog(std::string("[DriveReadyThread] Detecting Disc in drive ") + letter +
                          " failed");
        continue;
      }
      std::uint8_t waiting = 0;
      // The exchange succeeds only while the entry is still 0. If ignoreDrive or passGate set it
      // to 1 during the media check, nothing is reported here; otherwise this thread claims the
      // disc and later rounds skip the drive.
      if (state == drives::MediaState::DiscPresent &&
          ignored_[i].compare_exchange_strong(waiting, 1)) {
        suite::ProgramLog(std::string("[DriveReadyThread] Disc in drive ") + letter + " detected");
        // The queued call runs reportDisc in the thread this object belongs to, so discReady is
        // not emitted from the polling thread.
        QMetaObject::invokeMethod(
            this, [this, letter] { reportDisc(letter); }, Qt::QueuedConnection);
      }
    }
    lock.lock();
    // A request made during the round has already set lookNow_, so the wait returns at once and
    // the request is not lost. The flag is reset under the same lock.
    wake_.wait_for(lock, plat::scaled(2000), [this] { return stop_ || lookNow_; });
    lookNow_ = false;
  }
}

void DriveWatch::reportDisc(char letter) { emit discReady(letter); }

bool DriveWatch::printerSeenAsDrive(char letter) const {
  for (const PrinterSlot& slot : autoloaders_.printers)
    if (slot.bUsed && slot.szPrinterName[0] == letter && slot.szPrinterName[1] == ':' &&
        slot.szPrinterName[2] == '\0')
      return true;
  return false;
}

bool DriveWatch::passGate(int index) {
  if (!runStarted_) {
    // No engine need be waiting before the run. The entry is still set to 1, so the polling leaves
    // the drive alone until the next awaitDisc.
    ignored_[index] = 1;
    return true;
  }
  std::uint8_t waiting = 0;
  return ignored_[index].compare_exchange_strong(waiting, 1);
}

// Must run on the thread that owns the autoloader list, as it reads its tables without a lock. An
// arrival is handled for the lowest robot drive in the mask, after which the function returns.
void DriveWatch::OnDeviceChange(std::uint32_t event, std::uint32_t unitMask) {
  if (event == kDeviceArrival) {
    for (int i = 0; i < kDriveLetters; ++i) {
      const bool inMask = (unitMask >> i) & 1u;
      if (!autoloaders_.DriveIsOurs[i]) {
        autoloaders_.armCheck(3000);
        continue;
      }
      if (!inMask) continue;
      // Bit 4 of the mask is drive 'E', so a unitMask of 0x10 gets here with i = 4.
      const char letter = static_cast<char>('A' + i);
      if (!quellanPath.empty()) {
        const auto started = plat::startProgram(quellanPath, {}, plat::Show::Normal);
        // A suppressor that is not there is said once per start, not at
        // every disc.
        if (!started.started && !suppressorMissingLogged_) {
          suppressorMissingLogged_ = true;
          suite::ProgramLog("Autorun suppressor not started: " + started.error);
        }
      }
      if (!runStarted_) {
        for (const WriterSlot& slot : autoloaders_.writers) {
          if (slot.szDrive[0] != letter) continue;
          suite::ProgramLog(std::string("Disc in drive ") + letter + " detected by OnDeviceChange");
          emit discReady(letter);
          // One report is enough, even if a further slot names the same drive.
          break;
        }
      }
      if (printerSeenAsDrive(letter) && passGate(i)) {
        suite::ProgramLog(std::string("Disc in drive ") + letter + " detected by OnDeviceChange");
        emit discReady(letter);
      }
      return;
    }
  } else if (event == kDeviceRemoveComplete) {
    // Removals are not limited to robot drives. With a mask of 0x30 (E: and F:) only 'E' is
    // emitted, and the one re-armed check covers both.
    for (int i = 0; i < kDriveLetters; ++i) {
      if (!((unitMask >> i) & 1u)) continue;
      autoloaders_.armCheck(3000);
      emit volumeRemoved(static_cast<char>('A' + i));
      return;
    }
  }
}

}  // namespace frame
