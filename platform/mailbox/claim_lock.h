// Internal to the mailbox library: the lock that says who owns a caption.
//
// The owner of a caption holds an exclusive flock on "<name>.lock" for its
// life. Anyone may ask whether a caption is owned without asking the owner:
// a shared flock, tried without waiting and dropped at once, can be had only
// while nobody owns the caption. So a claim that finds the lock taken looks
// again: when only such an asker holds it (shared), the claim waits a moment
// for it rather than calling the caption taken.
#pragma once

#include <string>

namespace plat::mailbox::lock {

inline constexpr const char* kSuffix = ".lock";

enum class Take { Owned, Taken, Error };

// Takes the owner's exclusive lock on the open lock file `fd`; Error leaves
// errno set.
Take takeOwnership(int fd);

// True when a process owns the caption whose socket name is `name` in the
// folder open as `folderFd`. A lock file that cannot be looked at counts as
// owned: only a caption known to be free is reported free.
bool isOwned(int folderFd, const std::string& name);

}  // namespace plat::mailbox::lock
