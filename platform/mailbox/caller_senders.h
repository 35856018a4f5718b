// One sender thread per caller caption: the records to one caller go out in
// the order they were posted, and a caller that stops reading holds up only
// the records to itself, never those to another caller.
//
// Used on the main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mailbox/send_queue.h"

namespace plat::mailbox {

class CallerSenders {
 public:
  CallerSenders() = default;
  // Waits for what is still being sent (each send is bounded by the mailbox
  // time-out).
  ~CallerSenders() = default;
  CallerSenders(const CallerSenders&) = delete;
  CallerSenders& operator=(const CallerSenders&) = delete;

  // Runs `job` on the caller's sender thread, after what was posted before.
  void post(const std::string& caller, std::function<void()> job);
  // The jobs posted for the caller and not yet ended.
  std::size_t waiting(const std::string& caller) const;
  // The caller is gone: its thread ends once what is queued for it has run.
  void retire(const std::string& caller);
  // Waits until everything posted so far has run, at most `timeout` in all;
  // true when it has.
  bool drain(std::chrono::milliseconds timeout);

 private:
  // Forgets the retired threads that have ended.
  void reap();

  std::map<std::string, std::unique_ptr<SendQueue>> senders_;
  std::vector<std::unique_ptr<SendQueue>> retired_;
};

}  // namespace plat::mailbox
