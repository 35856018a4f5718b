// Where mailboxes live and how a caption becomes a file name; the send
// time-out setting.
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"

namespace plat::mailbox {
namespace {

bool plainByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

constexpr std::string_view kLockSuffix = ".lock";

}  // namespace

const char* toString(SendResult result) {
  switch (result) {
    case SendResult::Delivered:
      return "delivered";
    case SendResult::NoSuchMailbox:
      return "no such mailbox";
    case SendResult::Failed:
      return "failed";
    case SendResult::Closing:
      return "closing";
  }
  return "failed";
}

std::chrono::milliseconds defaultSendTimeout() {
  constexpr long long kDefaultMs = 5000;
  const char* text = std::getenv("VELMORA_SEND_TIMEOUT_MS");
  if (!text || !*text) return std::chrono::milliseconds(kDefaultMs);
  const auto ms = plat::parseNumber<long long>(text, 1);
  return std::chrono::milliseconds(ms.value_or(kDefaultMs));
}

std::filesystem::path mailboxFolder() {
  std::filesystem::path runtime = plat::runtimeFolder();
  if (runtime.empty()) return {};
  std::filesystem::path folder = runtime / "mbox";
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {  // made when missing; one look when there
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    if (::lstat(folder.c_str(), &st) != 0) return {};
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return {};
  return folder;
}

// Percent-encodes every byte outside A-Za-z0-9._-, and also a leading '.'
// (so no name is "." or ".." or hidden) and the '.' of a trailing ".lock"
// (so no socket name can equal another caption's lock file name). A name too
// long for a socket address becomes "%H" and the caption's SHA-256, which no
// encoding can produce.
std::string socketName(std::string_view caption) {
  if (caption.empty() || caption.size() > kMaxCaption) return {};
  const bool lockTail = caption.size() >= kLockSuffix.size() &&
                        caption.substr(caption.size() - kLockSuffix.size()) == kLockSuffix;
  const std::size_t lockDot = lockTail ? caption.size() - kLockSuffix.size() : std::string::npos;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  for (std::size_t i = 0; i < caption.size() && name.size() <= kMaxPlainName; ++i) {
    const auto c = static_cast<unsigned char>(caption[i]);
    if (plainByte(c) && !(c == '.' && (i == 0 || i == lockDot))) {
      name += static_cast<char>(c);
    } else {
      name += '%';
      name += kHex[c >> 4];
      name += kHex[c & 0xF];
    }
  }
  if (name.size() <= kMaxPlainName) return name;
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, caption.size(), reinterpret_cast<const std::uint8_t*>(caption.data()));
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  static constexpr char kLowerHex[] = "0123456789abcdef";
  name = "%H";
  for (const std::uint8_t byte : digest) {
    name += kLowerHex[byte >> 4];
    name += kLowerHex[byte & 0xF];
  }
  return name;
}

}  // namespace plat::mailbox
