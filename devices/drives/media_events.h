// Media events: volume arrival and removal by drive letter, the suite's
// stand-in for the system's device-change notices.
//
// A MediaEvents object lives on the main thread and emits its signals there.
// The unit mask has bit 0 for A:, bit 1 for B:, ... A volume arrives when a
// disc becomes readable in an optical drive of the drive map (inserted, or
// its tray closed over it) and is removed when it stops being readable
// (taken out, or its tray opened); a printer seen as a drive reports the disc
// the robot puts in and takes out the same way. Simulated drives are watched through file
// notifications on the world's drive folders, so a disc moved by any process
// is seen; real drives through udev. A slow re-scan also picks up what a
// notification could miss (a world made after the start, a new drives.ini).
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <string>

#include "devices/drives/drives.h"

namespace drives {

class UdevWatch;

class MediaEvents : public QObject {
  Q_OBJECT

 public:
  // The event codes the device-change handler of a program expects.
  static constexpr quint32 kDeviceArrival = 0x8000;
  static constexpr quint32 kDeviceRemoveComplete = 0x8004;

  static quint32 unitMask(char letter);

  // Starts watching at once; the states found now raise no event.
  explicit MediaEvents(QObject* parent = nullptr);
  ~MediaEvents() override;

 signals:
  void volumeArrived(quint32 unitMask);
  void volumeRemoved(quint32 unitMask);
  // Both kinds in one signal, with the event code above.
  void deviceChange(quint32 event, quint32 unitMask);

 private:
  struct Seen {
    MediaState state = MediaState::NoDevice;
    std::string identity;  // the disc, where the backend can tell
  };

  void rescan();
  void check(char letter);
  void checkDevice(const std::string& device);
  Seen observe(const DriveInfo& drive) const;

  DriveMap map_;
  std::map<char, Seen> seen_;
  QFileSystemWatcher watcher_;
  QTimer rescanTimer_;
  std::unique_ptr<UdevWatch> udev_;
};

}  // namespace drives
