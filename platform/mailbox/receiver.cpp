// The receiving side of a mailbox: a listener thread that accepts, checks and
// queues messages and acknowledges each once it is queued, and a Receiver on
// the owner's thread that hands the queued messages out one at a time.
//
// The listener never waits on the owner's thread, so an owner that is busy
// (or itself blocked in a send) never holds up a sender for longer than it
// takes to queue the message. Nor does it wait on any one peer: every
// connection is read as its bytes arrive, the listener keeps accepting while
// connections are open (when kMaxConnections are, the one that has been
// silent longest makes room), and a connection that brings nothing for the
// read time-out is closed.
#include "platform/mailbox/receiver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QMetaObject>
#include <algorithm>
#include <cerrno>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/start_port.h"
#include "platform/mailbox/wire.h"

namespace plat::mailbox {
namespace {

using Clock = std::chrono::steady_clock;
using wire::UniqueFd;

// Connections kept open at once (each holds a descriptor).
constexpr std::size_t kMaxConnections = 256;
// Bounds on what waits for the owner: beyond these, senders are told "busy".
constexpr std::size_t kMaxQueuedMessages = 100000;
constexpr std::size_t kMaxQueuedBytes = 64u << 20;

struct Message {
  quint32 kind;
  QByteArray bytes;
  bool fromCheckedSender;
};

struct Connection {
  UniqueFd fd;
  pid_t peer = 0;  // the sending process
  std::string buffer;
  std::size_t need = wire::kHeaderSize;
  bool haveHeader = false;
  wire::Header header;
  Clock::time_point deadline;  // the read time-out after the last bytes arrived
};

}  // namespace

struct Receiver::Listener {
  Listener(Claim c, SenderCheck check, Receiver* owner)
      : claim(std::move(c)),
        senderCheck(std::move(check)),
        receiver(owner),
        readTimeout(defaultSendTimeout()) {
    wake.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    int flags = ::fcntl(claim.listenFd(), F_GETFL);
    ::fcntl(claim.listenFd(), F_SETFL, flags | O_NONBLOCK);
    // Without its thread the mailbox takes nothing: the mailbox fails, with
    // the reason, once the retries of a refused thread start are over.
    ThreadStart started = startThread([this] { run(); }, "the mailbox receiver");
    if (!started.started()) throw std::runtime_error(started.error);
    thread = std::move(started.thread);
  }

  ~Listener() {
    const std::uint64_t one = 1;
    if (wake) {
      [[maybe_unused]] auto n = ::write(wake.get(), &one, sizeof one);
    }
    if (thread.joinable()) thread.join();
  }

  std::optional<Message> pop() {
    std::lock_guard lock(mutex);
    if (queue.empty()) return std::nullopt;
    Message m = std::move(queue.front());
    queue.pop_front();
    queuedBytes -= static_cast<std::size_t>(m.bytes.size());
    return m;
  }

  std::size_t size() const {
    std::lock_guard lock(mutex);
    return queue.size();
  }

  void run() {
    std::vector<Connection> connections;
    std::vector<pollfd> fds;
    for (;;) {
      fds.clear();
      fds.push_back({wake.get(), POLLIN, 0});
      fds.push_back({claim.listenFd(), POLLIN, 0});
      int timeoutMs = -1;
      const auto now = Clock::now();
      for (const Connection& c : connections) {
        fds.push_back({c.fd.get(), POLLIN, 0});
        auto left = std::chrono::ceil<std::chrono::milliseconds>(c.deadline - now).count();
        int ms = left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
        if (timeoutMs < 0 || ms < timeoutMs) timeoutMs = ms;
      }
      int n = ::poll(fds.data(), fds.size(), timeoutMs);
      if (n < 0 && errno != EINTR) return;
      if (fds[0].revents) return;

      // Serve the connections that have data, drop the finished and the stale.
      const auto later = Clock::now();
      std::vector<Connection> kept;
      kept.reserve(connections.size());
      for (std::size_t i = 0; i < connections.size(); ++i) {
        Connection& c = connections[i];
        bool open = true;
        if (fds[i + 2].revents) open = serve(c, later);
        if (open && later >= c.deadline) open = false;
        if (open) kept.push_back(std::move(c));
      }
      connections = std::move(kept);

      if (fds[1].revents) acceptOne(connections, later);
    }
  }

  // Takes one waiting connection (the listening socket stays readable while
  // more wait, so the next round takes the next) and serves at once what it
  // has brought: a sender usually has its whole frame there by now.
  void acceptOne(std::vector<Connection>& connections, Clock::time_point now) {
    UniqueFd fd(::accept4(claim.listenFd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) return;  // a peer that left before it was accepted
    const auto peer = wire::peerCredentials(fd.get());
    if (!peer || peer->uid != ::getuid()) return;  // refused: closed at once
    Connection c;
    c.fd = std::move(fd);
    c.peer = peer->pid;
    c.deadline = now + readTimeout;
    if (!serve(c, now)) return;
    if (connections.size() >= kMaxConnections) connections.erase(mostSilent(connections));
    connections.push_back(std::move(c));
  }

  // The connection whose last bytes came longest ago.
  static std::vector<Connection>::iterator mostSilent(std::vector<Connection>& connections) {
    return std::min_element(
        connections.begin(), connections.end(),
        [](const Connection& a, const Connection& b) { return a.deadline < b.deadline; });
  }

  // Reads what is there; false once the connection is finished or broken.
  bool serve(Connection& c, Clock::time_point now) {
    for (;;) {
      // Up to the whole frame at once, its header included: a connection
      // carries one frame, so nothing read here belongs to another.
      char chunk[16384];
      const std::size_t want =
          c.haveHeader ? std::min(sizeof chunk, c.need - c.buffer.size()) : sizeof chunk;
      ssize_t n = ::recv(c.fd.get(), chunk, want, MSG_DONTWAIT);
      if (n == 0) return false;  // the peer left before its frame was whole
      if (n < 0) return errno == EAGAIN || errno == EINTR;
      c.deadline = now + readTimeout;
      c.buffer.append(chunk, static_cast<std::size_t>(n));
      if (c.buffer.size() < c.need) continue;
      if (!c.haveHeader) {
        c.header = wire::decodeHeader(c.buffer);
        const wire::Header& h = c.header;
        const bool valid =
            h.magic == wire::kMagic && (h.op == wire::OpDeliver || h.op == wire::OpProbe) &&
            h.captionLength >= 1 && h.captionLength <= kMaxCaption &&
            h.payloadLength <= kMaxPayload && (h.op == wire::OpDeliver || h.payloadLength == 0);
        if (!valid) {
          answer(c, wire::StatusRefused);
          return false;
        }
        c.haveHeader = true;
        c.need = wire::kHeaderSize + h.captionLength + h.payloadLength;
        if (c.buffer.size() < c.need) continue;
      }
      // The sender has its acknowledgement before the owner's main thread can
      // see the message: a message that makes the owner close (a "Terminate")
      // must never look undelivered to its sender.
      bool firstInQueue = false;
      answer(c, complete(c, firstInQueue));
      if (firstInQueue) {
        QMetaObject::invokeMethod(
            receiver, [r = receiver] { r->drain(); }, Qt::QueuedConnection);
      }
      return false;
    }
  }

  // Queues a whole frame; `firstInQueue` tells whether the main thread must be
  // woken for it.
  std::uint32_t complete(const Connection& c, bool& firstInQueue) {
    const std::string_view frame(c.buffer);
    const std::string_view caption = frame.substr(wire::kHeaderSize, c.header.captionLength);
    if (caption != claim.caption()) return wire::StatusWrongCaption;
    if (c.header.op == wire::OpProbe) return wire::StatusQueued;
    const std::string_view payload =
        frame.substr(wire::kHeaderSize + c.header.captionLength, c.header.payloadLength);
    const bool fromCheckedSender = checkSender(c, payload);
    std::lock_guard lock(mutex);
    if (closing) {
      ++refused;
      return wire::StatusClosing;
    }
    if (queue.size() >= kMaxQueuedMessages || queuedBytes + payload.size() > kMaxQueuedBytes) {
      return wire::StatusBusy;
    }
    firstInQueue = queue.empty();
    queue.push_back({c.header.kind,
                     QByteArray(payload.data(), static_cast<qsizetype>(payload.size())),
                     fromCheckedSender});
    queuedBytes += payload.size();
    return wire::StatusQueued;
  }

  // Asked while the sender still waits for its acknowledgement, so it still
  // owns whatever it owned when it sent.
  bool checkSender(const Connection& c, std::string_view payload) const {
    if (senderCheck.caption.empty() || !senderCheck.applies) return false;
    if (!senderCheck.applies(c.header.kind, payload)) return false;
    return ownedByProcess(senderCheck.caption, c.peer);
  }

  static void answer(const Connection& c, std::uint32_t status) {
    const auto bytes = wire::encodeStatus(status);
    // Four bytes into an idle socket's buffer: never blocks; a peer that is
    // gone simply misses its answer.
    [[maybe_unused]] auto n =
        ::send(c.fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }

  Claim claim;
  const SenderCheck senderCheck;
  Receiver* receiver;
  const std::chrono::milliseconds readTimeout;
  UniqueFd wake;
  mutable std::mutex mutex;
  bool closing = false;     // stopTaking() was called
  std::size_t refused = 0;  // messages refused since then
  std::deque<Message> queue;
  std::size_t queuedBytes = 0;
  std::thread thread;
};

Receiver::Receiver(Claim claim, QObject* parent)
    : Receiver(std::move(claim), SenderCheck{}, parent) {}

Receiver::Receiver(Claim claim, SenderCheck check, QObject* parent)
    : QObject(parent),
      listener_(std::make_unique<Listener>(std::move(claim), std::move(check), this)) {}

// The listener stops (and the socket goes) before the QObject part dies;
// drains posted for this object are then discarded by Qt.
Receiver::~Receiver() { listener_.reset(); }

const std::string& Receiver::caption() const { return listener_->claim.caption(); }

std::size_t Receiver::pending() const { return listener_->size(); }

std::size_t Receiver::refusedWhileClosing() const {
  std::lock_guard lock(listener_->mutex);
  return listener_->refused;
}

void Receiver::stopTaking() {
  std::lock_guard lock(listener_->mutex);
  listener_->closing = true;
}

void Receiver::deliverPending() {
  while (std::optional<Message> message = listener_->pop()) {
    emit received(message->kind, message->bytes, message->fromCheckedSender);
  }
}

void Receiver::drain() {
  // A slot that runs a nested event loop may bring another drain here; the
  // outer one hands out the next message once the slot has returned.
  if (delivering_) return;
  std::optional<Message> message = listener_->pop();
  if (!message) return;
  delivering_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{delivering_};
  emit received(message->kind, message->bytes, message->fromCheckedSender);
  if (listener_->size() > 0) {
    QMetaObject::invokeMethod(
        this, [this] { drain(); }, Qt::QueuedConnection);
  }
}

}  // namespace plat::mailbox
