// A thread of its own that runs jobs one at a time, in the order they were
// posted: mailbox sends and searches run on such a thread, so that a peer
// that stops reading costs this thread a time-out, never the main thread.
// When the system refuses the thread (after the retries of start_port.h), a
// job runs at its post instead, on the poster's thread: nothing posted is
// lost, and the order stays.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace plat::mailbox {

class SendQueue {
 public:
  SendQueue();
  // Runs what is still queued, then ends the thread.
  ~SendQueue();
  SendQueue(const SendQueue&) = delete;
  SendQueue& operator=(const SendQueue&) = delete;

  void post(std::function<void()> job);
  // The jobs posted and not yet ended (the one running included).
  std::size_t waiting() const;
  // Waits until every job posted so far has run, at most `timeout`; true
  // when they all have.
  bool drain(std::chrono::milliseconds timeout);
  // Lets the thread end once what is queued has run, without waiting for it.
  void finish();
  // True once the thread has ended after finish(): destroying the queue then
  // waits for nothing.
  bool ended() const { return ended_; }

 private:
  void run();
  // Starts the thread when it does not run yet; false when it cannot.
  bool ensureThread();

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  bool busy_ = false;
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

}  // namespace plat::mailbox
