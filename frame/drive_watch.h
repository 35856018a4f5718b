// The drive watch: learns when a disc that a robot put into a drive can be
// read, and tells the owner (discReady, its OnDiscReady) on the main thread.
//
// Two detectors: DriveReadyThread polls, every 2000 ms and at once when an
// engine starts to await a disc (awaitDisc), the media state of the drives
// an engine awaits a disc in; OnDeviceChange
// reacts to volume arrivals and removals. Every detection reaches the owner
// on the main thread, in the order it was made, and each disc is reported
// once: after the run started, writer arrivals are left to the polling, and a
// printer seen as a drive is reported by whichever detector first finds the
// disc an engine waits for. A removal is reported too:
// an engine that waits for a disc in that drive stops counting the wait.
#pragma once

#include <QObject>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

#include "frame/device_tables.h"

namespace frame {

class AutoloaderList;

inline constexpr std::uint32_t kDeviceArrival = 0x8000;         // volume arrival
inline constexpr std::uint32_t kDeviceRemoveComplete = 0x8004;  // volume removal

class DriveWatch : public QObject {
  Q_OBJECT
 public:
  explicit DriveWatch(AutoloaderList& autoloaders, QObject* parent = nullptr);
  ~DriveWatch() override;

  // The autorun suppressor started on an arrival in a robot drive.
  std::filesystem::path quellanPath;

  // The run has started: from now on the watch reports the discs engines
  // wait for, and its polling thread runs (started once, however often the
  // run is said to start).
  void startRun();
  bool runStarted() const { return runStarted_; }
  bool threadRunning() const { return thread_.joinable(); }

  // An engine waits for a disc in the drive of `letter` (its load was
  // answered): the next disc found there is reported, once.
  void awaitDisc(char letter);
  // No engine waits there any more: the drive is not reported.
  void ignoreDrive(char letter);
  // Whether the drive is ignored (true for a letter that is no drive's).
  bool ignores(char letter) const;

  // A volume event: `event` kDeviceArrival or kDeviceRemoveComplete, unit
  // mask bit 0 = A:. Other events are ignored.
  void OnDeviceChange(std::uint32_t event, std::uint32_t unitMask);

 signals:
  // A disc was detected in a robot's drive (main thread).
  void discReady(char driveLetter);
  // The volume of a drive went away (the lowest letter of a removal).
  void volumeRemoved(char driveLetter);

 private:
  void DriveReadyThread();
  void startThread();            // the polling thread, when it does not run yet
  void reportDisc(char letter);  // main thread
  bool printerSeenAsDrive(char letter) const;
  // The drive watch's gate for an arrival in the drive of `index`. Once the
  // run has started, the watch reports the discs engines wait for: an
  // arrival passes only when an engine waits there (its ignored_ entry
  // is 0) and turns the entry to 1, so the watch and the arrival never both
  // report one disc. Before the run every arrival passes, as the detection
  // it is.
  bool passGate(int index);

  // Per drive letter: 1 = the watch ignores the drive; 0 = an engine waits
  // for a disc there.
  std::array<std::atomic<std::uint8_t>, kDriveLetters> ignored_;
  bool runStarted_ = false;
  bool suppressorMissingLogged_ = false;

  AutoloaderList& autoloaders_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool lookNow_ = false;  // a drive was added to the polled ones
};

}  // namespace frame
