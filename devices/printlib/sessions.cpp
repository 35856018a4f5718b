// Print sessions: one end each, callbacks on one thread, a time limit.
#include "devices/printlib/sessions.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/start_port.h"

namespace plib {

namespace {
// Reports from backends only go into a queue, and the dispatcher thread takes them out and calls
// the callbacks, so a backend never runs a caller's code. A session goes from start, which makes
// its entry and thread, through publish, which lets its events out, to its first end; delivering
// that end removes the entry, while its value and text stay in ends_. The shared state is guarded
// by mutex_, and changed_ wakes the dispatcher, paused backends and a waiting forget alike, so
// each of them checks its own condition again.
constexpr std::size_t kKeptEnds = 256;
}

void Session::progress(int percent) { sessions_.progress(id_, percent); }
void Session::end(int value, std::string message) { sessions_.end(id_, value, std::move(message)); }
bool Session::live() const { return sessions_.live(id_); }
bool Session::pause(std::chrono::milliseconds time) const { return sessions_.pause(id_, time); }
void Session::limit(std::chrono::milliseconds time) { sessions_.limit(id_, time); }

Sessions& Sessions::instance() {
  static Sessions sessions;
  return sessions;
}

// Without its dispatcher no print can be told its end: a dispatcher the
// system refuses (after the retries) fails the print library's first use,
// with the reason, and the next use tries again.
Sessions::Sessions()
    : dispatcher_([this] {
        // The members this thread uses are built before it starts, because dispatcher_ is declared
        // last in the class.
        plat::ThreadStart started =
            plat::startThread([this] { dispatch(); }, "the print library's dispatcher");
        if (!started.started()) throw std::runtime_error(started.error);
        return std::move(started.thread);
      }()) {}

Sessions::~Sessions() {
  std::vector<Worker> workers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& [id, entry] : entries_) entry.stop.request_stop();
  }
  changed_.notify_all();
  // The dispatcher is joined before workers_ is emptied, as it also takes finished threads out of
  // that list.
  dispatcher_.join();
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  // No lock is held here, because a worker still needs mutex_ for its closing end and its done
  // flag.
  for (Worker& w : workers) w.thread.join();
}

int Sessions::start(void* context, ZR_PrnCallback callback, std::chrono::milliseconds timeLimit,
                    Work work) {
  std::lock_guard lock(mutex_);
  const int id = nextId_++;
  Entry& entry = entries_[id];
  entry.context = context;
  entry.callback = callback;
  entry.deadline = std::chrono::steady_clock::now() + timeLimit;
  // A std::thread cannot be asked whether it has finished, so the worker sets this shared flag,
  // under mutex_, as its last locked step.
  auto done = std::make_shared<bool>(false);
  plat::ThreadStart started = plat::startThread(
      [this, id, done, stop = entry.stop.get_token(), work = std::move(work)] {
        Session session(*this, id, stop);
        work(session);
        // A backend that returns without an end has failed the print.
        end(id, ZR_PRN_PRINT_FAILED, "the print stopped without a result");
        {
          std::lock_guard doneLock(mutex_);
          *done = true;
        }
        changed_.notify_all();
      },
      "a print");
  if (!started.started()) {
    // Refused by the system (after the retries): this print ends with the
    // reason, as a print that failed.
    endLocked(id, ZR_PRN_PRINT_FAILED, started.error);
    changed_.notify_all();
    return id;
  }
  workers_.push_back(Worker{std::move(started.thread), done});
  return id;
}

void Sessions::publish(int id) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(id); it != entries_.end()) it->second.published = true;
  }
  changed_.notify_all();
}

void Sessions::progress(int id, int percent) {
  {
    std::lock_guard lock(mutex_);
    if (!liveLocked(id)) return;
    // A percentage outside the range is cut, so 130 is reported as 100; the order of the values is
    // left to the backend.
    events_.push_back(Event{id, ZR_PRN_MSG_PROGRESS, std::clamp(percent, 0, 100)});
  }
  changed_.notify_all();
}

void Sessions::end(int id, int value, std::string message) {
  {
    std::lock_guard lock(mutex_);
    endLocked(id, value, std::move(message));
  }
  changed_.notify_all();
}

void Sessions::endLocked(int id, int value, std::string message) {
  const auto it = entries_.find(id);
  if (it == entries_.end() || it->second.ended) return;
  it->second.ended = true;
  // Callbacks registered on the stop token run inside this call, with mutex_ held, so none of them
  // may call back into Session or Sessions.
  it->second.stop.request_stop();
  events_.push_back(Event{id, ZR_PRN_MSG_END, value});
  ends_[id] = {value, std::move(message)};
  while (ends_.size() > kKeptEnds) ends_.erase(ends_.begin());
}

bool Sessions::liveLocked(int id) const {
  const auto it = entries_.find(id);
  return !stopping_ && it != entries_.end() && !it->second.ended;
}

bool Sessions::live(int id) const {
  std::lock_guard lock(mutex_);
  return liveLocked(id);
}

bool Sessions::pause(int id, std::chrono::milliseconds time) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, time, [&] { return !liveLocked(id); });
  return liveLocked(id);
}

void Sessions::limit(int id, std::chrono::milliseconds time) {
  {
    std::lock_guard lock(mutex_);
    // This check also keeps entries_[id] below from making an empty entry for a session already
    // gone.
    if (!liveLocked(id)) return;
    entries_[id].deadline = std::chrono::steady_clock::now() + time;
  }
  changed_.notify_all();  // the dispatcher wakes for the new deadline
}

void Sessions::cancel(int id) { end(id, ZR_PRN_CANCELED, "the print was canceled by its caller"); }

void Sessions::forget(void* context) {
  std::unique_lock lock(mutex_);
  for (auto& [id, entry] : entries_)
    if (entry.context == context) entry.callback = nullptr;
  // Called from inside a callback, waiting for the delivery to finish would be waiting for itself.
  if (std::this_thread::get_id() == dispatcher_.get_id()) return;
  // The entry is erased before its end callback runs, so the loop above can miss it; delivering_
  // still shows that callback.
  changed_.wait(lock, [&] { return delivering_ != context; });
}

int Sessions::endMessage(int id, std::string* text) const {
  std::lock_guard lock(mutex_);
  const auto it = ends_.find(id);
  if (it == ends_.end()) {
    if (text) text->clear();
    return 0;
  }
  if (text) *text = it->second.second;
  return it->second.first;
}

void Sessions::expireLocked() {
  const auto now = std::chrono::steady_clock::now();
  for (auto& [id, entry] : entries_)
    if (!entry.ended && entry.deadline <= now)
      endLocked(id, ZR_PRN_CANCELED, "the printer did not finish within the time limit");
}

void Sessions::reapLocked(std::vector<std::thread>& finished) {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (*it->done) {
      finished.push_back(std::move(it->thread));
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

bool Sessions::deliverOne(std::unique_lock<std::mutex>& lock) {
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    const auto entry = entries_.find(it->id);
    // Held-back events are skipped rather than dropped, so one session waiting for its publish
    // does not hold up the others.
    if (entry != entries_.end() && !entry->second.published) continue;
    const Event event = *it;
    events_.erase(it);
    if (entry == entries_.end()) return true;
    void* context = entry->second.context;
    const ZR_PrnCallback callback = entry->second.callback;
    if (event.message == ZR_PRN_MSG_END) entries_.erase(entry);
    if (callback) {
      // Set before the unlock, so a forget that gets the lock during the callback sees it; the
      // unlock lets the callback itself call the library.
      delivering_ = context;
      lock.unlock();
      callback(context, event.id, event.message, event.value);
      lock.lock();
      delivering_ = nullptr;
      changed_.notify_all();
    }
    return true;
  }
  return false;
}

void Sessions::dispatch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    expireLocked();
    std::vector<std::thread> finished;
    reapLocked(finished);
    if (!finished.empty()) {
      lock.unlock();
      for (std::thread& t : finished) t.join();
      lock.lock();
      continue;
    }
    if (deliverOne(lock)) continue;
    // With nothing to do the dispatcher sleeps one second at most, or until the nearest deadline:
    // with a limit 300 ms away it wakes after 300 ms.
    auto wake = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (const auto& [id, entry] : entries_)
      if (!entry.ended) wake = std::min(wake, entry.deadline);
    changed_.wait_until(lock, wake);
  }
}

}  // namespace plib
