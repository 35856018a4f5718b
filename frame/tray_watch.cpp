// Tray-eject watch (see tray_watch.h).
#include "frame/tray_watch.h"

#include <QMetaObject>

#include "devices/drives/drives.h"
#include "frame/frame_queries.h"
#include "platform/core/start_port.h"
#include "platform/core/timescale.h"
#include "suite/day_log.h"

namespace frame {

TrayWatch::TrayWatch(const FrameQueries& owner, QObject* parent) : QObject(parent), owner_(owner) {
  tmrTrayOpened.setSingleShot(true);
  tmrTrayOpened.setInterval(plat::scaledMs(2));
  connect(&tmrTrayOpened, &QTimer::timeout, this, &TrayWatch::tmrTrayOpenedTimer);
}

TrayWatch::~TrayWatch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

bool TrayWatch::postponeUntilOpen(int command, const std::string& drivePath) {
  if (owner_.selectedWriterCount() > 1 && owner_.typeCaption() == "Writer only") return false;
  if ((command == kUnloadPrinter || command == kRejectPrinter) &&
      (drivePath.size() < 2 || drivePath[1] != ':'))
    return false;
  const char letter = drives::driveLetterOf(drivePath);
  if (letter == 0 || !drives::DriveMap::load().isOptical(letter)) return false;
  const int index = letter - 'A';

  std::lock_guard lock(mutex_);
  if (trayOpened_[index]) {
    // The tray is open: this command goes now, and no command of the drive
    // waits any more (a stored one would be sent again at the next opening).
    trayOpened_[index] = false;
    pending_[index].reset();
    return false;
  }
  pending_[index] = TrayRequest{command, drivePath};  // the newest command waits
  if (!running_[index]) {
    if (threads_[index].joinable()) threads_[index].join();  // a finished earlier watch
    plat::ThreadStart started =
        plat::startThread([this, index] { TrayEjectThread(index); }, "the tray watch");
    if (!started.started()) {
      // Without its watch the command is not held back: it goes now.
      suite::ProgramLog(started.error);
      pending_[index].reset();
      return false;
    }
    running_[index] = true;
    threads_[index] = std::move(started.thread);
  }
  return true;
}

void TrayWatch::TrayEjectThread(int index) {
  const char letter = static_cast<char>('A' + index);
  bool opened = false;
  for (int attempt = 0; attempt < kEjectAttempts && !opened; ++attempt) {
    std::string error;
    const drives::EjectResult result = drives::ejectTray(letter, &error);
    if (result != drives::EjectResult::Failed) {
      opened = true;
      break;
    }
    suite::ProgramLog(std::string("Eject of drive ") + letter + " failed: " + error);
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, plat::scaled(6000), [this] { return stop_; })) break;
  }
  std::lock_guard lock(mutex_);
  if (opened) trayOpened_[index] = true;
  running_[index] = false;
  if (stop_) return;
  QMetaObject::invokeMethod(
      this,
      [this, opened, letter] {
        if (!opened) emit trayNotOpened(letter);
        tmrTrayOpened.start();
      },
      Qt::QueuedConnection);
}

void TrayWatch::tmrTrayOpenedTimer() {
  tmrTrayOpened.stop();
  bool any = false;
  {
    std::lock_guard lock(mutex_);
    for (bool opened : trayOpened_) any = any || opened;
  }
  if (any) emit trayOpened();
}

std::optional<TrayRequest> TrayWatch::openedRequest() const {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < kDriveLetters; ++i)
    if (trayOpened_[i] && pending_[i]) return pending_[i];
  return std::nullopt;
}

void TrayWatch::finish(char letter) {
  const char l = drives::driveLetterOf(std::string(1, letter) + ":");
  if (l == 0) return;
  const int index = l - 'A';
  std::lock_guard lock(mutex_);
  // A new watch the re-issued command started keeps its own request.
  if (running_[index]) return;
  pending_[index].reset();
  // The report consumes the open mark, also when the owner sent nothing (its
  // command was no longer wanted): a later command waits for its own tray.
  trayOpened_[index] = false;
}

bool TrayWatch::watching(char letter) const {
  const char l = drives::driveLetterOf(std::string(1, letter) + ":");
  if (l == 0) return false;
  std::lock_guard lock(mutex_);
  return pending_[l - 'A'].has_value();
}

}  // namespace frame
