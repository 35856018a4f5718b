// Process and thread starts tried again while the system refuses them (see
// start_port.h).
#include "platform/core/start_port.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/core/timescale.h"

namespace plat {
namespace {

class SystemStartPort final : public StartPort {
 public:
  int spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
            const posix_spawnattr_t* attr, char* const argv[], char* const envp[]) override {
    return ::posix_spawn(pid, path, actions, attr, argv, envp);
  }
  int thread(std::thread& thread, const std::function<void()>& body) override {
    try {
      // `body` is copied into the thread, so a refused start leaves the caller's function intact
      // for the next try.
      thread = std::thread(body);
      return 0;
    } catch (const std::system_error& e) {
      // An exception carrying code 0 would read as success, so it becomes EAGAIN, which
      // retryWhileRefused tries again.
      return e.code().value() != 0 ? e.code().value() : EAGAIN;
    }
  }
};

SystemStartPort& systemPort() {
  static SystemStartPort port;
  return port;
}

// Null stands for the system's port; the pointer is not owned, so a port put here must outlive its
// use.
std::atomic<StartPort*>& current() {
  static std::atomic<StartPort*> port{nullptr};
  return port;
}

}  // namespace

StartPort& startPort() {
  StartPort* port = current().load();
  return port ? *port : systemPort();
}

StartPort* setStartPort(StartPort* port) { return current().exchange(port); }

int retryWhileRefused(const std::function<int()>& attempt) {
  using Clock = std::chrono::steady_clock;
  const auto giveUp = Clock::now() + scaled(kStartRetryLimitMs);
  auto pause = std::chrono::milliseconds(5);
  for (;;) {
    const int rc = attempt();
    if (rc != EAGAIN) return rc;
    const auto now = Clock::now();
    // Tested after the attempt, so even a limit of zero gives one try.
    if (now >= giveUp) return rc;
    // The wait is cut to the time left, so a last try comes at the deadline. With a 5000 ms limit
    // and instant attempts, waits of 5 to 320 ms add up to 635, eight of 500 reach 4635, and the
    // next is cut to 365.
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, giveUp - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(500));
  }
}

ThreadStart startThreadFunction(std::function<void()> body, const std::string& what) {
  ThreadStart start;
  const int rc = retryWhileRefused([&] { return startPort().thread(start.thread, body); });
  if (rc != 0) {
    // An empty thread is not joinable, so started() is false whenever `error` is set here.
    start.thread = std::thread();
    start.error = what + ": no thread could be started: " + std::strerror(rc);
  }
  return start;
}

}  // namespace plat
