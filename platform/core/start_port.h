// Making processes and threads when the system briefly refuses them.
//
// A machine that is out of processes or threads for a moment answers a
// process start (posix_spawn) or a thread start (pthread_create) with EAGAIN.
// Such a start is tried again after a growing wait (5 ms, doubled, at most
// 500 ms apart) for at most kStartRetryLimit (scaled); then only that one
// start fails, with its reason, and whoever asked for it goes on: a program
// never ends because a start was refused, and a thread start never throws.
//
// The two system calls go through a StartPort, which a test replaces to make
// them fail (see tests/support or platform/core/tests).
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace plat {

// The longest time one start is tried (5 s, times the time scale).
inline constexpr long long kStartRetryLimitMs = 5000;

class StartPort {
 public:
  virtual ~StartPort() = default;
  // posix_spawn: 0, or the error number.
  virtual int spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                    const posix_spawnattr_t* attr, char* const argv[], char* const envp[]) = 0;
  // A new thread running `body`: 0 with `thread` running it, or the error
  // number (then `body` is still whole, for another try).
  virtual int thread(std::thread& thread, const std::function<void()>& body) = 0;
};

// The port in use: the system's unless a test put another in place.
StartPort& startPort();
// Puts `port` in place for the whole process (nullptr: the system's again);
// returns the one it replaces.
StartPort* setStartPort(StartPort* port);

// Runs `attempt` (which returns 0 or an error number) until it gives
// something other than EAGAIN or the retry limit has passed, waiting 5 ms,
// 10 ms, 20 ms ... (at most 500 ms) between tries. Returns the last result.
int retryWhileRefused(const std::function<int()>& attempt);

// A thread made by startThread: running (`thread` joinable), or not made and
// `error` says why.
struct ThreadStart {
  std::thread thread;
  std::string error;
  bool started() const { return thread.joinable(); }
};

// Starts `body` on a new thread through the port, tried again while the
// system refuses it. `what` names the thread in the error text ("the job
// file writer: ...").
ThreadStart startThreadFunction(std::function<void()> body, const std::string& what);

// The same for any callable, move-only ones included: it is kept once and
// shared by the tries, never copied.
template <typename Body>
ThreadStart startThread(Body&& body, const std::string& what) {
  auto kept = std::make_shared<std::decay_t<Body>>(std::forward<Body>(body));
  return startThreadFunction([kept] { (*kept)(); }, what);
}

}  // namespace plat
