// A mailbox a test listens on, as a caller program's mailbox would: it owns
// a caption and keeps every message that arrives, in order. Messages are
// handed out on the test's thread while the Qt event loop runs, which the
// waiting calls below do.
#pragma once

#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mailbox/receiver.h"
#include "tests/support/event_pump.h"
#include "platform/mailbox/notify_message.h"

namespace testenv {

// The process's Qt application: made on first use when the test made none,
// and kept for the rest of the process (a test binary that uses it makes no
// QCoreApplication of its own).
QCoreApplication& qtApp();

// Runs the event loop for about `time`.
void pumpEvents(std::chrono::milliseconds time = std::chrono::milliseconds(0));
// Runs the event loop until `done` holds, at most `limit`; whether it held.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

class Listener {
 public:
  struct Message {
    std::uint32_t kind = 0;
    std::string bytes;
    // The status record the bytes carry (kind 1000), read bounded.
    plat::NotifyMessage record() const;
  };
  using RecordTest = std::function<bool(const plat::NotifyMessage&)>;

  // Claims `caption` (claimed() tells whether that worked).
  explicit Listener(std::string caption);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  bool claimed() const { return receiver_ != nullptr; }
  const std::string& caption() const { return caption_; }

  // The oldest message not taken yet, waiting at most `timeout` for one.
  std::optional<Message> next(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The next status record for which `wanted` holds (any record when no
  // test is given), waiting at most `timeout`; what comes before it is
  // dropped.
  std::optional<plat::NotifyMessage> nextRecord(
      const RecordTest& wanted = {}, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Every message acknowledged so far, taken: the event loop runs until the
  // mailbox has handed out all it holds.
  std::vector<Message> takeAll();

 private:
  std::string caption_;
  std::unique_ptr<plat::mailbox::Receiver> receiver_;
  std::deque<Message> messages_;
};

}  // namespace testenv
