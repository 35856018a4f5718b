// The command channel's side of the queue window: ParseCommand stores what a
// command asks and arms the queue timers, and the timers do the queue-level
// work: read new job files, delete a robot's queue, report empty queues to
// the listeners, change the copies of a robot's jobs, and the "Refresh"
// broadcast. Widget-free; everything runs on the main thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "queue/engine/job_engine.h"
#include "queue/model/queue_command.h"
#include "queue/model/queue_data.h"

namespace frame {
class Frame;
}

namespace kestrin {

class QueueTimers : public QObject {
  Q_OBJECT
 public:
  QueueTimers(QueueData& queues, JobEngine& engine, frame::Frame& frame, QObject* parent = nullptr);

  // One command text of the channel (kind 1002), in arrival order.
  void ParseCommand(const std::string& text);

  // The online robots (top nodes of the frame's autoloader tree).
  std::vector<std::string> onlineRobotIds() const;

  bool DeleteQueue(const std::string& robotId);
  bool BroadcastQueueCleared(const std::string& robotId);
  void BroadcastRefresh();
  // "Process" on a robot's job: Waiting, then run or reserve.
  void processJob(Job& job);
  // The first row of a queue being deleted is pushed on towards its end.
  void drainRow(RobotQueue& robot);

  // Runs before each new job is read (ShowCurrentView).
  std::function<void()> showCurrentView;
  // Whether the robots have been listed once (a scan has ended).
  std::function<bool()> robotsListed;

  QTimer tmrNewJobComing;   // 5 ms
  QTimer tmrDeleteQueue;    // 1,000 ms
  QTimer tmrWaitQueueFree;  // 5,000 ms
  QTimer tmrQueueFree;      // 10,000 ms
  QTimer tmrChangeQueue;    // 100 ms

  void tmrNewJobComingTimer();
  void tmrDeleteQueueTimer();
  void tmrWaitQueueFreeTimer();
  void tmrQueueFreeTimer();
  void tmrChangeQueueTimer();

 private:
  // Turns of tmrNewJobComing (5 ms each, scaled) that wait for the first
  // scan of the robots: about ten seconds.
  static constexpr int kFirstScanWaits = 2000;
  int waitsForFirstScan_ = 0;

  QueueData& queues_;
  JobEngine& engine_;
  frame::Frame& frame_;
};

}  // namespace kestrin
