// The sender thread (see send_queue.h).
#include "platform/mailbox/send_queue.h"

#include "platform/core/start_port.h"

namespace plat::mailbox {

// A refused start is not fatal here: post() tries again for as long as there is no thread.
SendQueue::SendQueue() { ensureThread(); }

SendQueue::~SendQueue() {
  // Must precede the join: run() leaves its loop only once stopping_ is set and jobs_ is empty.
  finish();
  if (thread_.joinable()) thread_.join();
}

bool SendQueue::ensureThread() {
  if (thread_.joinable()) return true;
  ThreadStart started = startThread([this] { run(); }, "a mailbox sender");
  if (!started.started()) return false;
  thread_ = std::move(started.thread);
  return true;
}

void SendQueue::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Empty here means stopping_ ended the wait; jobs still queued at finish() run first.
      if (jobs_.empty()) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      // Set under the same lock as the pop, so drain() cannot take an empty queue for finished
      // work.
      busy_ = true;
    }
    job();
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    cv_.notify_all();
  }
  ended_ = true;
}

void SendQueue::post(std::function<void()> job) {
  if (!ensureThread()) {
    job();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  cv_.notify_all();
}

std::size_t SendQueue::waiting() const {
  std::lock_guard lock(mutex_);
  // Two queued and one running give 3.
  return jobs_.size() + (busy_ ? 1 : 0);
}

bool SendQueue::drain(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, timeout, [this] { return jobs_.empty() && !busy_; });
}

void SendQueue::finish() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // With no thread there is no run() to set this at its end.
  if (!thread_.joinable()) ended_ = true;
  cv_.notify_all();
}

}  // namespace plat::mailbox
