// The robots manager's answers on their way to the callers: answers due at
// once (checks, reservations, releases, "Terminate"), the queue of robot
// action answers that go out one per 300 ms (the first after a quiet spell at
// once), and the "Refresh" record after a connect.
//
// Answers to one caller go out in the order they were given: an answer due at
// once waits behind the queued answers of its caller (never behind another
// caller's). Each caller has a sender thread of its own (CallerSenders), so a
// caller that stops reading holds up no other caller. Every record is sent
// once, each send bounded by the mailbox time-out; at close every answer
// still owed is sent (flush).
//
// Lives on the main thread; its signals are emitted there.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "robots/engine/answers.h"
#include "platform/mailbox/caller_senders.h"

namespace robots {

class AnswerOutbox : public QObject {
  Q_OBJECT
 public:
  using LogSink = std::function<void(const std::string&)>;

  // `log` takes day-log lines; it is called on the sender threads.
  explicit AnswerOutbox(LogSink log, QObject* parent = nullptr);

  // An answer due now: sent at once, unless answers to the same caller wait
  // in the queue; then it follows them.
  void send(const AnswerRow& row);
  // A robot action's answer: it waits its turn in the queue (300 ms after the
  // answer queued before it; at once when that one left longer ago).
  void queue(AnswerRow row);
  // Sends a "Refresh" record once to each caller.
  void refresh(const std::vector<std::string>& callers);
  // The caller is gone: what is still queued for it goes, then its sender
  // thread ends.
  void forget(const std::string& caller);
  // At close: every queued answer goes now; then waits until everything is
  // sent, at most `timeout`.
  void flush(std::chrono::milliseconds timeout);

  // The answers waiting in the queue (the window's answer list).
  std::vector<AnswerRow> pending() const;
  // Called on the main thread for each queued answer just before it is sent.
  void setBeforeSend(std::function<void(const AnswerRow&)> hook) { beforeSend_ = std::move(hook); }
  // The library result shown in the trace line of the next sends.
  void setLastResultCode(int code) { lastResultCode_ = code; }

 signals:
  void pendingChanged();
  void traceLine(const QString& line);

 private:
  struct Waiting {
    AnswerRow row;
    bool paced;  // a robot action's answer, sent by the 300 ms timer
  };

  void tmrSendNotifyTimer();
  // Hands the answer to its caller's sender thread.
  void deliver(const AnswerRow& row);
  void sendFront();
  bool waitingFor(const std::string& caller) const;
  void trace(const std::string& line);

  LogSink log_;
  std::function<void(const AnswerRow&)> beforeSend_;
  std::deque<Waiting> waiting_;
  int lastResultCode_ = 0;
  QTimer tmrSendNotify_;
  const std::chrono::milliseconds pace_;  // 300 ms, scaled
  // When the last queued answer left; none yet means no answer to keep
  // a distance from (never the clock's epoch: that is the machine's boot).
  std::optional<std::chrono::steady_clock::time_point> lastPacedSend_;
  // Last: its threads end before anything they use goes.
  plat::mailbox::CallerSenders senders_;
};

}  // namespace robots
