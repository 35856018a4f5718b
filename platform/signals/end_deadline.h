// A bound on the end of a program: once it has decided to end and has
// written what it keeps (job states, settings), what remains of its end
// (worker threads joined as their owners go) may take a grace time at most.
// Past it the process ends where it stands, with a given status, after a
// last word (a log line); a thread stuck in an outside file or a device then
// no longer holds the program. Nothing happens when the object goes first:
// the end came in time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace plat {

class EndDeadline {
 public:
  EndDeadline() = default;
  EndDeadline(const EndDeadline&) = delete;
  EndDeadline& operator=(const EndDeadline&) = delete;
  // Disarms the watch and waits for its thread, which returns at once.
  ~EndDeadline();

  // Starts the watch: `grace` from now, `lastWord` runs (when given) and
  // the process ends with `status`. Once only; a later call changes
  // nothing. False when the system made no thread for it.
  bool arm(std::chrono::milliseconds grace, int status, std::function<void()> lastWord = {});
  bool armed() const { return watcher_.joinable(); }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool inTime_ = false;
  std::thread watcher_;
};

}  // namespace plat
