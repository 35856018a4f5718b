// The world lock, taken by every process that changes the world.
#pragma once

#include <chrono>
#include <filesystem>

namespace sim {

namespace fs = std::filesystem;

// The world lock: flock on world.lock, taken with a bounded wait (polling, so
// a stuck holder never hangs the caller). Released when destroyed, and by the
// kernel when the holder dies.
class WorldLock {
 public:
  enum class Mode { Shared, Exclusive };
  WorldLock(const fs::path& worldFolder, Mode mode,
            std::chrono::milliseconds timeout = std::chrono::seconds(20));
  ~WorldLock();
  WorldLock(const WorldLock&) = delete;
  WorldLock& operator=(const WorldLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace sim
