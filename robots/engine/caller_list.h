// The programs that have called the robots manager, by mailbox caption, in
// order of their first command: a scan every 5 seconds drops one caller whose
// mailbox has gone, that is, whose caption nobody owns any more (the manager
// then takes its robots back; a caller that is alive but does not answer, such
// as a stopped program, keeps them), and after each connect every caller gets
// a "Refresh" record. It also remembers whom the manager has told
// "Terminate", so that no caller is told twice.
//
// The scan's mailbox searches run on a thread of their own: a caller that
// does not answer costs that thread the search's time-out, and holds up
// neither the main thread nor any answer.
//
// Lives on the main thread; its signals are emitted there.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/mailbox/send_queue.h"
#include "robots/engine/answer_outbox.h"

namespace robots {

class CallerList : public QObject {
  Q_OBJECT
 public:
  using LogSink = std::function<void(const std::string&)>;

  CallerList(AnswerOutbox& outbox, LogSink log, QObject* parent = nullptr);

  // Adds a caption at its first command; true when it was not listed yet.
  bool add(const std::string& caption);
  const std::vector<std::string>& captions() const { return callers_; }
  std::size_t size() const { return callers_.size(); }

  // The scan (5000 ms) runs from the first call on, until stop().
  void startScan();
  // The scans that have ended.
  std::size_t scans() const { return scans_; }
  void stop();
  // Sends "Refresh" to every caller 20 ms from now.
  void refreshSoon();

  // True the first time it is asked for a caption: that caller is now told.
  bool markTerminated(const std::string& caption);

 signals:
  // A caller's mailbox has gone; it is no longer listed.
  void callerGone(const std::string& caption);
  void changed();

 private:
  void tmrScanCallersTimer();
  void remove(const std::string& caption);

  AnswerOutbox& outbox_;
  LogSink log_;
  std::vector<std::string> callers_;
  std::vector<std::string> terminated_;
  bool scanStarted_ = false;
  std::size_t scans_ = 0;
  bool stopped_ = false;
  QTimer tmrScanCallers_;
  QTimer tmrDeviceChanged_;
  // Last: its thread ends before anything it uses goes.
  plat::mailbox::SendQueue scanner_;
};

}  // namespace robots
