// The record pump: arrival order, one handler at a time, on the main thread.
#include "queue/engine/record_pump.h"

#include <utility>

#include "suite/programs.h"

namespace kestrin {

// By the suite's table of the tools' senders.
RecordRoute routeOf(const plat::NotifyMessage& record) {
  const std::string sender = plat::senderText(record);
  if (sender == "Autoloader") return RecordRoute::Autoloader;
  const suite::ToolInfo* tool = suite::toolOfSender(sender);
  if (!tool) return RecordRoute::Drop;
  switch (tool->tool) {
    case suite::Tool::Testrel:
      return RecordRoute::Testrel;
    case suite::Tool::Trimbel:
    case suite::Tool::Corvath:
    case suite::Tool::Lumerra:
    case suite::Tool::Sundral:
      return RecordRoute::Burner;
    case suite::Tool::Eraser:
      return RecordRoute::Eraser;
    // A sender the table knows but that has no handler here ends in the same Drop as an unknown
    // sender.
    case suite::Tool::Grevik:
      break;
  }
  return RecordRoute::Drop;
}

RecordPump::RecordPump(PumpHandlers handlers, QObject* parent)
    : QObject(parent), handlers_(std::move(handlers)) {
  // Each timeout handles one message and handleOne starts the timer again while more wait, so the
  // event loop runs between two messages.
  next_.setSingleShot(true);
  next_.setInterval(0);
  connect(&next_, &QTimer::timeout, this, &RecordPump::handleOne);
}

void RecordPump::post(frame::QueuedMessage message) {
  if (stopped_) return;
  queue_.push_back(std::move(message));
  // While a handler runs, the timer stays off: handleOne starts it after the handler returns, if
  // the queue is not empty.
  if (!handling_ && !next_.isActive()) next_.start();
}

// Handles the waiting messages at once, without the timer, including those that handlers post
// meanwhile. Called from inside a handler it must return: handleOne would refuse to take a
// message, and the loop would never end.
void RecordPump::drainAll() {
  while (!queue_.empty() && !stopped_ && !handling_) handleOne();
}

// Waiting messages are dropped and post ignores later ones; a message already in its handler still
// finishes.
void RecordPump::stop() {
  stopped_ = true;
  next_.stop();
  queue_.clear();
}

void RecordPump::handleOne() {
  // A handler that spins an event loop must not start the next message
  // inside itself: order and one-at-a-time hold even then.
  if (handling_ || queue_.empty() || stopped_) return;
  // Taken out of the queue before dispatch, because a handler may call stop, which clears the
  // queue.
  frame::QueuedMessage message = std::move(queue_.front());
  queue_.pop_front();
  handling_ = true;
  dispatch(message);
  handling_ = false;
  if (!queue_.empty() && !stopped_) next_.start();
}

void RecordPump::dispatch(const frame::QueuedMessage& message) {
  // A handler that is not set is skipped, and its message is dropped silently.
  const auto call = [](const auto& handler, const auto& value) {
    if (handler) handler(value);
  };
  switch (message.kind) {
    case plat::COPYDATA_NOTIFY: {
      if (!message.record) return;
      const auto& record = *message.record;
      switch (routeOf(record)) {
        case RecordRoute::Autoloader:
          call(handlers_.autoloader, record);
          break;
        case RecordRoute::Testrel:
          call(handlers_.testrel, record);
          break;
        case RecordRoute::Burner:
          call(handlers_.burner, record);
          break;
        case RecordRoute::Eraser:
          call(handlers_.eraser, record);
          break;
        case RecordRoute::Drop:
          break;
      }
      return;
    }
    // Has its own case so that it does not reach the default, which sends a line to the user.
    case plat::COPYDATA_LABEL_FILE:
      return;
    case plat::COPYDATA_ARGUMENTS:
      call(handlers_.command, message.text);
      return;
    default:
      call(handlers_.plainUserLine, std::string("default ???"));
      return;
  }
}

}  // namespace kestrin
