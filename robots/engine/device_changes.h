// Device changes seen by the robots manager and the reconnect they lead to:
// a robot plugged in connects 10 seconds later, or 2 seconds after the first
// optical volume arrives, or one tick after the second; a robot unplugged
// connects 1 second later; a robot's drive that goes away connects at the
// next tick; a disc taken out of a drive only logs; a connect that failed is
// tried again 5 seconds later. The connect starts only while the robot thread
// is idle, so a running action answers first.
//
// Lives on the main thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

#include "robots/engine/robot_shared.h"

namespace robots {

class DeviceChanges : public QObject {
  Q_OBJECT
 public:
  using LogSink = std::function<void(const std::string&)>;

  // `wakeRobotThread` is called once the connect state is set.
  DeviceChanges(RobotShared& shared, std::function<void()> wakeRobotThread, LogSink log,
                QObject* parent = nullptr);

  void robotArrived();
  void robotRemoved();
  // A volume by its unit mask (bit 0 = A:).
  void volumeArrived(std::uint32_t unitMask);
  // `stillOptical`: the letter is still an optical drive (only its disc went).
  void volumeRemoved(std::uint32_t unitMask, bool stillOptical);

  // A connect failed: the robots are looked for again kRetryTicks ticks
  // later, unless a device change asks for a connect before that.
  void retryConnect();

  void stop();

  static constexpr int kRetryTicks = 5;

 private:
  void tmrConnectTimer();

  RobotShared& shared_;
  std::function<void()> wake_;
  LogSink log_;
  int nConnectCountdown_ = 0;
  int nVolumeArrivals_ = 0;
  bool stopped_ = false;
  QTimer tmrConnect_;
};

// The first drive letter of a unit mask, or 0 when it names none.
char firstLetter(std::uint32_t unitMask);

}  // namespace robots
