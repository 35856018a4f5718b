// The mailbox frame codec and socket helpers.
#include "platform/mailbox/wire.h"

#include <cstring>

namespace plat::mailbox::wire {
namespace {

void putU32(char* out, std::uint32_t value) {
  // Shifting makes the order independent of the host's: 388 is 0x184 and becomes 84 01 00 00.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::uint32_t decodeU32(std::string_view bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    // Without the unsigned char step a byte like 0x84 could be sign-extended and set all higher
    // bits. Widening before the shift keeps the top byte from overflowing an int.
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return value;
}

std::array<char, kHeaderSize> encodeHeader(const Header& h) {
  std::array<char, kHeaderSize> out{};
  putU32(out.data(), h.magic);
  putU32(out.data() + 4, h.op);
  putU32(out.data() + 8, h.kind);
  putU32(out.data() + 12, h.captionLength);
  putU32(out.data() + 16, h.payloadLength);
  return out;
}

// Only splits the bytes. Magic, op and lengths come back as received, so the caller must check
// them before use.
Header decodeHeader(std::string_view bytes) {
  Header h;
  h.magic = decodeU32(bytes.substr(0, 4));
  h.op = decodeU32(bytes.substr(4, 4));
  h.kind = decodeU32(bytes.substr(8, 4));
  h.captionLength = decodeU32(bytes.substr(12, 4));
  h.payloadLength = decodeU32(bytes.substr(16, 4));
  return h;
}

std::array<char, 4> encodeStatus(std::uint32_t status) {
  std::array<char, 4> out{};
  putU32(out.data(), status);
  return out;
}

std::optional<Address> makeAddress(const std::filesystem::path& folder, int folderFd,
                                   const std::string& name) {
  Address a;
  a.addr.sun_family = AF_UNIX;
  std::string path = (folder / name).string();
  // >= and not >, because the terminating zero needs a byte of sun_path too.
  if (path.size() >= sizeof a.addr.sun_path) {
    if (folderFd < 0) return std::nullopt;
    // This path has meaning only in this process and while folderFd stays open.
    path = "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
    if (path.size() >= sizeof a.addr.sun_path) return std::nullopt;
  }
  std::memcpy(a.addr.sun_path, path.data(), path.size());
  // Counts the terminator; addr starts zeroed, so the byte after the copied path is already 0.
  a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return a;
}

std::optional<ucred> peerCredentials(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return std::nullopt;
  if (length != sizeof cred) return std::nullopt;
  return cred;
}

bool peerIsSameUser(int fd) {
  const auto cred = peerCredentials(fd);
  // Unknown credentials count as a different user.
  return cred && cred->uid == ::getuid();
}

}  // namespace plat::mailbox::wire
