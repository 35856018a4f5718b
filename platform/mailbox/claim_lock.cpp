// The owner's lock of a caption (see claim_lock.h).
#include "platform/mailbox/claim_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/mailbox/wire.h"

namespace plat::mailbox::lock {
namespace {

// An asker holds its shared lock for a few system calls, but on a loaded
// machine it may lose the processor in between for a long moment. A claim
// waits for askers this long (by the clock, not by tries) before it calls
// the caption taken; it goes on as soon as they let go.
constexpr std::chrono::milliseconds kAskerWaitLimit{3000};
constexpr std::chrono::milliseconds kAskerPause{1};

}  // namespace

Take takeOwnership(int fd) {
  const auto giveUp = std::chrono::steady_clock::now() + kAskerWaitLimit;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Take::Owned;
    if (errno != EWOULDBLOCK) return Take::Error;
    // An owner holds it exclusively; askers only ever share it.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
      return errno == EWOULDBLOCK ? Take::Taken : Take::Error;
    ::flock(fd, LOCK_UN);
    if (std::chrono::steady_clock::now() >= giveUp) return Take::Taken;
    std::this_thread::sleep_for(kAskerPause);
  }
}

bool isOwned(int folderFd, const std::string& name) {
  const std::string lockName = name + kSuffix;
  wire::UniqueFd fd(::openat(folderFd, lockName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) return errno != ENOENT;  // never claimed: free
  if (::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) {
    ::flock(fd.get(), LOCK_UN);
    return false;
  }
  return true;
}

}  // namespace plat::mailbox::lock
