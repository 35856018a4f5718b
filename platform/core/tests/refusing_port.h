// A start port for tests: refuses the first process starts or thread
// starts with an error (EAGAIN unless told), then does what the system's
// port does. In place for the whole process while it lives.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/core/start_port.h"

namespace testenv {

class RefusingPort final : public plat::StartPort {
 public:
  enum class What { Processes, Threads };
  RefusingPort(What what, int refusals, int error = EAGAIN)
      : what_(what), refusals_(refusals), error_(error) {
    plat::setStartPort(this);
  }
  ~RefusingPort() override { plat::setStartPort(nullptr); }

  int spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
            const posix_spawnattr_t* attr, char* const argv[], char* const envp[]) override {
    ++spawnTries;
    if (what_ == What::Processes && refused()) return error_;
    return ::posix_spawn(pid, path, actions, attr, argv, envp);
  }
  int thread(std::thread& thread, const std::function<void()>& body) override {
    ++threadTries;
    if (what_ == What::Threads && refused()) return error_;
    thread = std::thread(body);
    return 0;
  }

  std::atomic<int> spawnTries{0};
  std::atomic<int> threadTries{0};

 private:
  bool refused() { return refusals_-- > 0; }
  What what_;
  std::atomic<int> refusals_;
  int error_;
};

// A time scale that makes the retries' limit short (50 ms), for the cases
// that wait it out; the scale before it comes back at its end.
struct ShortStartLimit {
  ShortStartLimit() { setenv("VELMORA_TIME_SCALE", "0.01", 1); }
  ~ShortStartLimit() {
    if (before.empty())
      unsetenv("VELMORA_TIME_SCALE");
    else
      setenv("VELMORA_TIME_SCALE", before.c_str(), 1);
  }
  std::string before = std::getenv("VELMORA_TIME_SCALE") ? std::getenv("VELMORA_TIME_SCALE") : "";
};

}  // namespace testenv
