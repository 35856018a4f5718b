// The tray-eject watch: before a program asks the robots manager to take a
// disc out of an optical drive (or put one into a printer seen as a drive),
// the drive's tray must be open. postponeUntilOpen opens it in the background
// and tells the owner (trayOpened, its tmrOpenTrayReport) to issue its
// postponed command again; the second call then finds the tray open and lets
// it go.
//
// Each drive keeps one pending command, the newest: a request for a drive
// that already waits replaces the older one, and a request for another drive
// gets its own watch. A command sent at once (its tray was marked open)
// clears what was stored for the drive, and every report of an opened tray
// consumes its mark (finish), so no command is ever sent for a tray that
// opened for another one. A watch whose tray never opened says so
// (trayNotOpened).
#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "frame/device_tables.h"

namespace frame {

class FrameQueries;

inline constexpr int kEjectAttempts = 51;

// Robot command kinds the owner postpones (the box set's numbering).
enum DriveCommand : int {
  kNoDriveCommand = 0,
  kMoveToPrinter = 1,
  kUnloadPrinter = 2,
  kRejectPrinter = 3,
  kUnloadWriter = 4,
  kRejectWriter = 5,
};

struct TrayRequest {
  int command = kNoDriveCommand;
  std::string drivePath;  // "E:" or a path beginning with the letter
};

class TrayWatch : public QObject {
  Q_OBJECT
 public:
  explicit TrayWatch(const FrameQueries& owner, QObject* parent = nullptr);
  ~TrayWatch() override;

  // The owner is about to issue `command` (a DriveCommand) for the drive of
  // `drivePath`: true when the command must wait for the tray (it is stored
  // as the drive's pending request); false when it may go now.
  bool postponeUntilOpen(int command, const std::string& drivePath);

  // For the owner's tmrOpenTrayReport: the first drive (A..Z) whose tray was
  // opened, with the request that waits for it.
  std::optional<TrayRequest> openedRequest() const;
  // The owner handled the report of that drive (re-issued its command, or
  // found it no longer wanted): its request is done and its open mark gone.
  void finish(char letter);
  // Whether a request waits for that drive (the owner ignores disc arrivals there).
  bool watching(char letter) const;

  QTimer tmrTrayOpened;  // 2 ms, started when a watch ends

 signals:
  // A tray a postponed command waits for is open (tmrOpenTrayReport).
  void trayOpened();
  // A watch gave up: the tray of `driveLetter` did not open after every
  // attempt, and the command that waits for it stays postponed.
  void trayNotOpened(char driveLetter);

 private:
  void TrayEjectThread(int index);
  void tmrTrayOpenedTimer();

  const FrameQueries& owner_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::array<std::optional<TrayRequest>, kDriveLetters> pending_;
  std::array<bool, kDriveLetters> trayOpened_{};
  std::array<bool, kDriveLetters> running_{};
  std::array<std::thread, kDriveLetters> threads_;
};

}  // namespace frame
