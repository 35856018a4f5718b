// Sending to a mailbox: connect, write one frame, wait for the receiver's
// acknowledgement, all within one deadline. No event loop is needed.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/mailbox/claim_lock.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/wire.h"

namespace plat::mailbox {
namespace {

using Clock = std::chrono::steady_clock;
using wire::UniqueFd;

struct Outcome {
  SendResult result = SendResult::Failed;
  std::string error;
};

int msLeft(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// Waits for `events` on `fd` until the deadline; false on time-out.
bool waitFd(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int n = ::poll(&p, 1, msLeft(deadline));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

// Reads the 4-byte status; nothing when the peer closed or time ran out. The
// answer cannot be there the moment the frame is written, so it waits first.
std::optional<std::uint32_t> readStatus(int fd, Clock::time_point deadline) {
  char buffer[4];
  std::size_t got = 0;
  if (!waitFd(fd, POLLIN, deadline)) return std::nullopt;
  while (got < sizeof buffer) {
    ssize_t n = ::recv(fd, buffer + got, sizeof buffer - got, MSG_DONTWAIT);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return std::nullopt;
    } else if (errno == EAGAIN || errno == EINTR) {
      if (!waitFd(fd, POLLIN, deadline)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return wire::decodeU32(std::string_view(buffer, sizeof buffer));
}

// The mailbox folder as a sender finds it: checked once a thread for each
// runtime folder the environment names, then taken as it is (a folder that
// has gone since holds no mailbox: the connect says so, and every peer is
// checked on its own connection).
std::filesystem::path sendFolder() {
  thread_local std::string checkedFor;
  thread_local std::filesystem::path checked;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string key = runtime ? runtime : "";
  if (checked.empty() || key != checkedFor) {
    checked = mailboxFolder();
    checkedFor = key;
  }
  return checked;
}

// A socket connected to the mailbox file `name`, or none with `failure` set.
// A receiver whose backlog is full is tried again until the deadline.
UniqueFd connectTo(const std::string& name, std::string_view caption, Clock::time_point deadline,
                   Outcome& failure) {
  const std::filesystem::path folder = sendFolder();
  if (folder.empty()) {
    failure = {SendResult::Failed, "the mailbox folder cannot be used safely"};
    return {};
  }
  UniqueFd folderFd;
  std::optional<wire::Address> address = wire::makeAddress(folder, -1, name);
  if (!address) {
    folderFd.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    address = wire::makeAddress(folder, folderFd.get(), name);
    if (!address) {
      failure = {SendResult::Failed, "the mailbox path is too long"};
      return {};
    }
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) {
    failure = {SendResult::Failed, std::string("socket: ") + std::strerror(errno)};
    return {};
  }
  for (;;) {
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address->addr), address->length) ==
        0) {
      return fd;
    }
    if (errno == ENOENT || errno == ECONNREFUSED) {
      failure = {SendResult::NoSuchMailbox, "no mailbox \"" + std::string(caption) + "\""};
      return {};
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) {
      failure = {SendResult::Failed, std::string("connect: ") + std::strerror(errno)};
      return {};
    }
    // The receiver's backlog is full: try again until the deadline.
    if (msLeft(deadline) == 0) {
      failure = {SendResult::Failed, "the mailbox did not accept in time"};
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

Outcome exchange(std::string_view caption, wire::Op op, std::uint32_t kind, std::string_view bytes,
                 std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  const std::string name = socketName(caption);
  if (name.empty()) {
    return {SendResult::NoSuchMailbox,
            caption.empty() ? "empty mailbox caption" : "mailbox caption too long"};
  }
  if (bytes.size() > kMaxPayload) {
    return {SendResult::Failed, "message of " + std::to_string(bytes.size()) +
                                    " bytes exceeds the mailbox limit of " +
                                    std::to_string(kMaxPayload)};
  }
  Outcome failure;
  UniqueFd fd = connectTo(name, caption, deadline, failure);
  if (!fd) return failure;
  if (!wire::peerIsSameUser(fd.get())) {
    return {SendResult::Failed, "the mailbox belongs to another user"};
  }

  wire::Header header;
  header.op = op;
  header.kind = kind;
  header.captionLength = static_cast<std::uint32_t>(caption.size());
  header.payloadLength = static_cast<std::uint32_t>(bytes.size());
  std::string frame;
  frame.reserve(wire::kHeaderSize + caption.size() + bytes.size());
  const auto head = wire::encodeHeader(header);
  frame.append(head.data(), head.size());
  frame.append(caption);
  frame.append(bytes);

  std::size_t sent = 0;
  bool writeFailed = false;
  while (sent < frame.size()) {
    ssize_t n =
        ::send(fd.get(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!waitFd(fd.get(), POLLOUT, deadline)) {
        return {SendResult::Failed, "the mailbox did not take the message in time"};
      }
    } else {
      // The receiver closed early; its status, when it sent one, says why.
      writeFailed = true;
      break;
    }
  }

  std::optional<std::uint32_t> status = readStatus(fd.get(), deadline);
  if (!status) {
    if (writeFailed) return {SendResult::Failed, "the mailbox closed the connection"};
    return {SendResult::Failed, msLeft(deadline) == 0 ? "the mailbox did not answer in time"
                                                      : "the mailbox closed without an answer"};
  }
  switch (*status) {
    case wire::StatusQueued:
      return {SendResult::Delivered, {}};
    case wire::StatusWrongCaption:
      return {SendResult::NoSuchMailbox, "no mailbox \"" + std::string(caption) + "\""};
    case wire::StatusBusy:
      return {SendResult::Failed, "the mailbox's queue is full"};
    case wire::StatusClosing:
      return {SendResult::Closing, "the mailbox's owner is closing"};
    default:
      return {SendResult::Failed, "the mailbox refused the message"};
  }
}

// True unless the caption is known to be free: its lock is not held.
bool claimHeld(std::string_view caption) {
  const std::string name = socketName(caption);
  if (name.empty()) return false;
  const std::filesystem::path folder = mailboxFolder();
  if (folder.empty()) return true;
  UniqueFd folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return !folderFd || lock::isOwned(folderFd.get(), name);
}

}  // namespace

SendResult send(std::string_view caption, std::uint32_t kind, std::string_view bytes,
                std::chrono::milliseconds timeout, std::string* error) {
  Outcome o = exchange(caption, wire::OpDeliver, kind, bytes, timeout);
  if (error) *error = o.error;
  return o.result;
}

SendResult probe(std::string_view caption, std::chrono::milliseconds timeout) {
  const SendResult result = exchange(caption, wire::OpProbe, 0, {}, timeout).result;
  if (result != SendResult::NoSuchMailbox) return result;
  // Nothing listens under the caption: it is gone, unless an owner holds its
  // claim and is not listening yet.
  return claimHeld(caption) ? SendResult::Failed : SendResult::NoSuchMailbox;
}

bool exists(std::string_view caption, std::chrono::milliseconds timeout) {
  return exchange(caption, wire::OpProbe, 0, {}, timeout).result == SendResult::Delivered;
}

bool ownedByProcess(std::string_view caption, pid_t pid) {
  const std::string name = socketName(caption);
  if (name.empty() || pid <= 0) return false;
  // Connecting is enough: the kernel names the process that listens. The
  // owner's listener sees a connection that ends without a frame. No retry:
  // a full backlog answers "not known".
  Outcome failure;
  UniqueFd fd = connectTo(name, caption, Clock::now(), failure);
  if (!fd) return false;
  const auto owner = wire::peerCredentials(fd.get());
  return owner && owner->pid == pid && owner->uid == ::getuid();
}

}  // namespace plat::mailbox
