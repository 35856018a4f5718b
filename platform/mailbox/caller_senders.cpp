// One sender thread per caller (see caller_senders.h).
#include "platform/mailbox/caller_senders.h"

#include <algorithm>

namespace plat::mailbox {

// Keeps one SendQueue per caller, created at its first post, and hands each job to that caller's
// queue. Retiring moves the queue aside to finish, so a later post under the same name starts a
// new one. Queues that have ended are dropped at the next post or retire.
void CallerSenders::post(const std::string& caller, std::function<void()> job) {
  reap();
  std::unique_ptr<SendQueue>& sender = senders_[caller];
  if (!sender) sender = std::make_unique<SendQueue>();
  sender->post(std::move(job));
}

std::size_t CallerSenders::waiting(const std::string& caller) const {
  const auto it = senders_.find(caller);
  return it == senders_.end() ? 0 : it->second->waiting();
}

void CallerSenders::retire(const std::string& caller) {
  reap();
  const auto it = senders_.find(caller);
  if (it == senders_.end()) return;
  it->second->finish();
  retired_.push_back(std::move(it->second));
  senders_.erase(it);
}

bool CallerSenders::drain(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  const auto left = [&] {
    return std::max(
        std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()),
        std::chrono::milliseconds(0));
  };
  bool all = true;
  // drain is called before all is tested, so one queue that times out does not stop the others
  // from being waited for.
  for (auto& [caller, sender] : senders_) all = sender->drain(left()) && all;
  for (auto& sender : retired_) all = sender->drain(left()) && all;
  return all;
}

void CallerSenders::reap() {
  std::erase_if(retired_, [](const std::unique_ptr<SendQueue>& s) { return s->ended(); });
}

}  // namespace plat::mailbox
