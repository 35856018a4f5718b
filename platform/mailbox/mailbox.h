// Mailboxes: how the suite's programs find each other by an exact caption and
// hand each other messages (a kind and up to 64 KiB of bytes).
//
// A mailbox is a Unix-domain stream socket in <runtimeFolder()>/mbox/ (mode
// 0700). Its file name is the caption percent-encoded (every byte outside
// A-Za-z0-9._-, and a leading '.', becomes %XX); a name longer than
// kMaxPlainName is replaced by "%H" and the SHA-256 of the caption in hex.
// The caption also travels with every message, so a receiver answers only to
// its own exact caption.
//
// Owning a caption: claim() takes an exclusive flock on "<name>.lock" and
// holds it for the life of the returned Claim, then binds the socket (a stale
// socket file left by a killed program is replaced). Whoever holds the lock
// owns the caption; the lock is released by the kernel when the owner dies,
// so a caption is free again at once after a crash.
//
// Sending: send() connects, writes one frame, and waits for the receiver's
// acknowledgement, which comes as soon as the message is in the receiver's
// queue (not after it was handled), so two programs that send to each other
// at once never wait on each other's main thread. Every send is bounded by
// its time-out. Senders need no event loop and no Qt objects.
//
// Receiving is the Receiver of receiver.h (a library of its own, on Qt Core):
// this side needs no Qt, so a program that only sends or hands over loads
// none.
//
// Settings: VELMORA_SEND_TIMEOUT_MS sets the default send time-out in real
// milliseconds (default 5000; not multiplied by the time scale, because it
// guards against a dead peer rather than pacing the programs).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat::mailbox {

inline constexpr std::size_t kMaxPayload = 64 * 1024;
inline constexpr std::size_t kMaxCaption = 4096;
inline constexpr std::size_t kMaxPlainName = 96;

// Closing: the owner is closing and took nothing; its caption is free soon.
enum class SendResult { Delivered, NoSuchMailbox, Failed, Closing };
const char* toString(SendResult result);

// VELMORA_SEND_TIMEOUT_MS, else 5000 ms.
std::chrono::milliseconds defaultSendTimeout();

// The folder of the mailboxes, created with mode 0700 (empty when it cannot
// be made safely).
std::filesystem::path mailboxFolder();

// The file name of a caption's socket (its lock is this name plus ".lock").
// Empty for a caption that cannot be a mailbox (empty, or over kMaxCaption).
std::string socketName(std::string_view caption);

// A claimed caption: the held lock and the bound, listening socket. Move-only;
// the destructor removes the socket file and releases the lock.
class Claim {
 public:
  Claim(Claim&& other) noexcept;
  Claim& operator=(Claim&& other) noexcept;
  Claim(const Claim&) = delete;
  Claim& operator=(const Claim&) = delete;
  ~Claim();

  const std::string& caption() const { return caption_; }
  int listenFd() const { return listenFd_; }

 private:
  friend struct ClaimAccess;
  Claim() = default;
  void release() noexcept;

  std::string caption_;
  std::filesystem::path socketPath_;
  int lockFd_ = -1;
  int listenFd_ = -1;
  int folderFd_ = -1;
};

struct ClaimError {
  enum Reason { Taken, BadCaption, System } reason = System;
  std::string message;
};

// Claims `caption`, or nothing (and `error` says why, Taken when another
// process owns it). Until a Receiver takes the claim over, senders to it wait
// for their time-out.
std::optional<Claim> claim(std::string_view caption, ClaimError* error = nullptr);

// True when a mailbox with exactly this caption is claimed and answers
// within `timeout`.
bool exists(std::string_view caption, std::chrono::milliseconds timeout = defaultSendTimeout());

// How the mailbox of this caption stands: Delivered when its owner answers
// within `timeout`; NoSuchMailbox only when no process owns the caption (its
// claim's lock tells that without asking the owner); Failed when a process
// owns it but does not answer (stopped, too busy, or not listening yet).
SendResult probe(std::string_view caption,
                 std::chrono::milliseconds timeout = defaultSendTimeout());

// Sends one message and waits for its acknowledgement. NoSuchMailbox when no
// program owns the caption; Closing when its owner is closing and refused the
// message; Failed when the message was refused, the peer did not answer
// within `timeout`, or the payload is over kMaxPayload.
SendResult send(std::string_view caption, std::uint32_t kind, std::string_view bytes,
                std::chrono::milliseconds timeout = defaultSendTimeout(),
                std::string* error = nullptr);

// True when the process `pid` owns the mailbox `caption` now (it is the
// process that listens on the caption's socket).
bool ownedByProcess(std::string_view caption, pid_t pid);

}  // namespace plat::mailbox
