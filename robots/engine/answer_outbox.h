// The robots manager's answers on their way to the callers: answers sent at
// once (checks, reservations, releases, "Terminate"), the queue of robot
// action answers that go out one per 300 ms, and the "Refresh" record after a
// connect. Every record goes through one sender thread, in the order it was
// handed in, each send bounded by the mailbox time-out, and is sent once.
//
// Lives on the main thread; its signals are emitted there.
#pragma once

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "robots/engine/answers.h"
#include "robots/engine/send_queue.h"

namespace robots {

class AnswerOutbox : public QObject {
  Q_OBJECT
 public:
  using LogSink = std::function<void(const std::string&)>;

  // `log` takes day-log lines; it is called on the sender thread.
  explicit AnswerOutbox(LogSink log, QObject* parent = nullptr);

  // Sends one answer as soon as what was handed in before has gone.
  void send(const AnswerRow& row);
  // Queues a robot action's answer (the answer list of the window).
  void queue(AnswerRow row);
  // Sends a "Refresh" record once to each caller.
  void refresh(const std::vector<std::string>& callers);
  // Runs `job` on the sender thread, after what was handed in before.
  void post(std::function<void()> job);
  // Waits until everything handed in so far has been sent, at most `timeout`.
  void drain(std::chrono::milliseconds timeout);

  const std::deque<AnswerRow>& pending() const { return pending_; }
  // Called on the main thread for each queued answer just before it is sent.
  void setBeforeSend(std::function<void(const AnswerRow&)> hook) { beforeSend_ = std::move(hook); }
  // The library result shown in the trace line of the next sends.
  void setLastResultCode(int code) { lastResultCode_ = code; }

 signals:
  void pendingChanged();
  void traceLine(const QString& line);

 private:
  void tmrSendNotifyTimer();
  void trace(const std::string& line);

  LogSink log_;
  std::function<void(const AnswerRow&)> beforeSend_;
  std::deque<AnswerRow> pending_;
  bool bSending_ = false;
  int lastResultCode_ = 0;
  QTimer tmrSendNotify_;
  // Last: its thread ends before anything it uses goes.
  SendQueue sender_;
};

}  // namespace robots
