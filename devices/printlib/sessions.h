// The print sessions of the printer library: numbering, the one thread that
// calls the callbacks, the one end per session, the time limit, and the
// threads that carry out the prints.
//
// A backend reports through a Session handle; whatever it reports after the
// session's end (its own late end, progress after the time limit ended it)
// is dropped here, so no caller ever sees a message after an end. A
// session's stop token is set at its end, whatever ends it (the time limit,
// its caller canceling it, the library stopping): long work of the backend
// (reading the label picture) takes the token and ends with it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "devices/printlib/printlib.h"

namespace plib {

class Sessions;

// What a backend sees of its session.
class Session {
 public:
  Session(Sessions& sessions, int id, std::stop_token stop)
      : sessions_(sessions), id_(id), stop_(std::move(stop)) {}
  int id() const { return id_; }
  // Set once the session no longer runs.
  const std::stop_token& stopToken() const { return stop_; }
  void progress(int percent);
  // The session's end; only the first end of a session counts.
  void end(int value, std::string message);
  // Whether the session still runs (not ended, library not stopping).
  bool live() const;
  // Waits `time` while the session runs; false when it stopped running.
  bool pause(std::chrono::milliseconds time) const;
  // The time limit runs again, from now, for `time`: a backend whose steps
  // take time on different clocks (the library's own work in real time, a
  // simulated printer's in the world's scaled time) limits each by its own.
  void limit(std::chrono::milliseconds time);

 private:
  Sessions& sessions_;
  int id_;
  std::stop_token stop_;
};

class Sessions {
 public:
  using Work = std::function<void(Session&)>;

  // The library's one table (stopped, with every thread joined, at exit).
  static Sessions& instance();

  Sessions();
  ~Sessions();
  Sessions(const Sessions&) = delete;
  Sessions& operator=(const Sessions&) = delete;

  // Opens a session and runs `work` for it on a thread of its own; its
  // messages are held back until the returned number is published. A session
  // that has not ended after `timeLimit` ends canceled.
  int start(void* context, ZR_PrnCallback callback, std::chrono::milliseconds timeLimit, Work work);
  void publish(int id);

  void progress(int id, int percent);
  void end(int id, int value, std::string message);
  bool live(int id) const;
  bool pause(int id, std::chrono::milliseconds time) const;
  void limit(int id, std::chrono::milliseconds time);

  // Ends a running session canceled; its work stops.
  void cancel(int id);
  void forget(void* context);
  int endMessage(int id, std::string* text) const;

 private:
  struct Entry {
    void* context = nullptr;
    ZR_PrnCallback callback = nullptr;
    bool published = false;
    bool ended = false;
    std::chrono::steady_clock::time_point deadline;
    std::stop_source stop;  // set at the end
  };
  struct Event {
    int id;
    int message;
    int value;
  };
  struct Worker {
    std::thread thread;
    std::shared_ptr<bool> done;
  };

  void dispatch();
  bool deliverOne(std::unique_lock<std::mutex>& lock);
  void endLocked(int id, int value, std::string message);
  void expireLocked();
  void reapLocked(std::vector<std::thread>& finished);
  bool liveLocked(int id) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<int, Entry> entries_;
  std::deque<Event> events_;
  std::map<int, std::pair<int, std::string>> ends_;  // last ended sessions: value, text
  std::vector<Worker> workers_;
  int nextId_ = 1;
  bool stopping_ = false;
  void* delivering_ = nullptr;  // the context whose callback runs now
  std::thread dispatcher_;
};

}  // namespace plib
