// The record pump: every message that reaches the queue manager's mailbox
// (records of the robots manager, the disc-information tool, the burners and
// the eraser; command texts) waits here in arrival order and is handed to its
// handler on the main thread, one at a time, as soon as the main thread is
// free. A handler runs to its end before the next message is taken; nothing
// waits between messages and nothing polls.
//
// Kind 1000 goes by sender: "Autoloader" to the robot answers, "Testrel" to
// the disc check, the burners ("Trimbor", "Sundral", "Lumerra", "Corvath") and
// "Eraser" to the worker replies; any other sender is dropped without a
// trace. Kind 1001 is dropped, kind 1002 goes to the command parser, and any
// other kind adds the plain line "default ???" to the user log.
#pragma once

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

#include "frame/message_router.h"
#include "platform/mailbox/notify_message.h"

namespace kestrin {

struct PumpHandlers {
  std::function<void(const plat::NotifyMessage&)> autoloader;
  std::function<void(const plat::NotifyMessage&)> testrel;
  std::function<void(const plat::NotifyMessage&)> burner;
  std::function<void(const plat::NotifyMessage&)> eraser;
  std::function<void(const std::string&)> command;  // kind 1002 text
  std::function<void(const std::string&)> plainUserLine;
};

// Which handler a kind-1000 record goes to.
enum class RecordRoute { Autoloader, Testrel, Burner, Eraser, Drop };
RecordRoute routeOf(const plat::NotifyMessage& record);

class RecordPump : public QObject {
  Q_OBJECT
 public:
  explicit RecordPump(PumpHandlers handlers, QObject* parent = nullptr);

  // Queues a message; it is handled after every message queued before it.
  void post(frame::QueuedMessage message);
  std::size_t pending() const { return queue_.size(); }
  // Whether a handler runs now (the queue cannot be drained from inside it).
  bool handling() const { return handling_; }
  // Handles every queued message now (tests, and the program's end).
  void drainAll();
  // The program closes: messages still queued are not handled.
  void stop();

 private:
  void handleOne();
  void dispatch(const frame::QueuedMessage& message);

  PumpHandlers handlers_;
  std::deque<frame::QueuedMessage> queue_;
  QTimer next_;  // zero-interval: "as soon as the main thread is free"
  bool handling_ = false;
  bool stopped_ = false;
};

}  // namespace kestrin
