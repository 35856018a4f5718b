// The world lock: every process that changes the world takes it, so moves and
// edits of world.ini never interleave. flock is released by the kernel when
// its holder dies, so a crashed process never leaves the world locked.
#include "devices/sim/world_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/core/files.h"

namespace sim {

WorldLock::WorldLock(const fs::path& worldFolder, Mode mode, std::chrono::milliseconds timeout) {
  const int fd = ::open((worldFolder / "world.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const int op = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  const auto end = std::chrono::steady_clock::now() + timeout;
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    if (::flock(fd, op) == 0) {
      fd_ = fd;
      // world.ini is only written under the exclusive lock: a temporary of
      // it found now was left by a writer killed midway.
      if (mode == Mode::Exclusive) plat::removeUnfinishedWrites(worldFolder / "world.ini");
      return;
    }
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(5000));
  }
  ::close(fd);
}

WorldLock::~WorldLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the flock
}

}  // namespace sim
