// Claiming a caption: an exclusive flock on "<name>.lock", held for the life
// of the Claim, then the bound and listening socket.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/mailbox/claim_lock.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/wire.h"

namespace plat::mailbox {

using wire::UniqueFd;

// Makes one process the owner of a caption and gives it a listening socket. claim opens the
// mailbox folder, takes the lock, clears a leftover socket file, then binds and listens; that
// order matters, because only the lock's holder may remove or create the socket file. ClaimAccess
// then moves the three descriptors into a Claim, which keeps the lock until release, called on
// destruction or before taking over another Claim.
struct ClaimAccess {
  static Claim make() { return Claim(); }
  static void fill(Claim& c, std::string caption, std::filesystem::path socketPath, int lockFd,
                   int listenFd, int folderFd) {
    c.caption_ = std::move(caption);
    c.socketPath_ = std::move(socketPath);
    c.lockFd_ = lockFd;
    c.listenFd_ = listenFd;
    c.folderFd_ = folderFd;
  }
};

namespace {

// Lets claim report and leave in one statement; a null error just drops the reason.
std::optional<Claim> fail(ClaimError* error, ClaimError::Reason reason, std::string message) {
  if (error) *error = ClaimError{reason, std::move(message)};
  return std::nullopt;
}

std::string systemText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

Claim::Claim(Claim&& other) noexcept { *this = std::move(other); }

Claim& Claim::operator=(Claim&& other) noexcept {
  if (this != &other) {
    release();
    caption_ = std::move(other.caption_);
    socketPath_ = std::move(other.socketPath_);
    // The source is left with -1, so its own release neither closes these descriptors nor unlinks
    // the socket file.
    lockFd_ = std::exchange(other.lockFd_, -1);
    listenFd_ = std::exchange(other.listenFd_, -1);
    folderFd_ = std::exchange(other.folderFd_, -1);
  }
  return *this;
}

Claim::~Claim() { release(); }

void Claim::release() noexcept {
  // The socket file goes while the lock is still held, so no new owner's
  // socket is ever removed.
  if (folderFd_ >= 0 && listenFd_ >= 0) {
    ::unlinkat(folderFd_, socketPath_.filename().c_str(), 0);
  }
  // The -1 left behind makes a second release do nothing.
  for (int* fd : {&listenFd_, &lockFd_, &folderFd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

std::optional<Claim> claim(std::string_view caption, ClaimError* error) {
  const std::string name = socketName(caption);
  if (name.empty()) {
    return fail(error, ClaimError::BadCaption,
                caption.empty() ? "a mailbox caption must not be empty"
                                : "a mailbox caption must not exceed " +
                                      std::to_string(kMaxCaption) + " bytes");
  }
  const std::filesystem::path folder = mailboxFolder();
  if (folder.empty()) {
    return fail(error, ClaimError::System, "the mailbox folder cannot be made safely");
  }
  // O_PATH gives a handle for the later *at calls, which keep to this same folder even if its path
  // is renamed meanwhile.
  UniqueFd folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folderFd) return fail(error, ClaimError::System, systemText("open mailbox folder"));

  const std::string lockName = name + lock::kSuffix;
  // O_NOFOLLOW makes the open fail if the lock name is a symbolic link. The lock file is created
  // when absent and stays in place after release.
  UniqueFd lockFd(
      ::openat(folderFd.get(), lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lockFd) return fail(error, ClaimError::System, systemText("open mailbox lock"));
  switch (lock::takeOwnership(lockFd.get())) {
    case lock::Take::Owned:
      break;
    case lock::Take::Taken:
      return fail(error, ClaimError::Taken,
                  "the mailbox \"" + std::string(caption) + "\" is owned by another program");
    case lock::Take::Error:
      return fail(error, ClaimError::System, systemText("lock mailbox"));
  }

  // We own the caption: a socket file still there was left by an owner that
  // died. Anything else under that name is not ours to remove.
  struct stat st {};
  // A symbolic link is examined itself rather than its target, so it fails the socket test below
  // and is left alone.
  if (::fstatat(folderFd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      return fail(error, ClaimError::System,
                  "the mailbox name is taken by a file that is not a mailbox");
    }
    if (::unlinkat(folderFd.get(), name.c_str(), 0) != 0) {
      return fail(error, ClaimError::System, systemText("remove stale mailbox"));
    }
  }

  UniqueFd listenFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listenFd) return fail(error, ClaimError::System, systemText("mailbox socket"));
  auto address = wire::makeAddress(folder, folderFd.get(), name);
  if (!address) return fail(error, ClaimError::System, "the mailbox path is too long");
  // bind creates the socket file and fails if the name exists, which is why a stale one has to be
  // gone by now.
  if (::bind(listenFd.get(), reinterpret_cast<const sockaddr*>(&address->addr), address->length) !=
      0) {
    return fail(error, ClaimError::System, systemText("bind mailbox"));
  }
  if (::listen(listenFd.get(), SOMAXCONN) != 0) {
    ::unlinkat(folderFd.get(), name.c_str(), 0);
    // The text is built before the UniqueFd destructors run, so their close calls cannot change
    // errno first.
    return fail(error, ClaimError::System, systemText("listen on mailbox"));
  }

  Claim c = ClaimAccess::make();
  // Until here an early return closes the descriptors through UniqueFd. release() gives them up,
  // so that the Claim alone closes them.
  ClaimAccess::fill(c, std::string(caption), folder / name, lockFd.release(), listenFd.release(),
                    folderFd.release());
  return c;
}

}  // namespace plat::mailbox
