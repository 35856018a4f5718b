// Internal to the mailbox library: the frame that travels on a mailbox socket,
// the acknowledgement codes, owned file descriptors and socket addresses.
//
// A sender writes one frame per connection:
//   header (20 bytes, little-endian u32 each): magic "VMB1", op, kind,
//   caption length, payload length; then the caption bytes, then the payload.
// The receiver answers with one little-endian u32 status and closes.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/unique_fd.h"

namespace plat::mailbox::wire {

inline constexpr std::uint32_t kMagic = 0x31424D56;  // "VMB1" in little-endian order
inline constexpr std::size_t kHeaderSize = 20;

enum Op : std::uint32_t { OpDeliver = 1, OpProbe = 2 };

enum Status : std::uint32_t {
  StatusQueued = 0,        // the message is in the receiver's queue (or the probe answered)
  StatusWrongCaption = 1,  // this socket belongs to another caption
  StatusRefused = 2,       // malformed frame or payload too large
  StatusBusy = 3,          // the receiver's queue is full
  StatusClosing = 4,       // the owner is closing: it takes no more messages
};

struct Header {
  std::uint32_t magic = kMagic;
  std::uint32_t op = OpDeliver;
  std::uint32_t kind = 0;
  std::uint32_t captionLength = 0;
  std::uint32_t payloadLength = 0;
};

std::array<char, kHeaderSize> encodeHeader(const Header& header);
Header decodeHeader(std::string_view bytes);  // bytes.size() >= kHeaderSize
std::array<char, 4> encodeStatus(std::uint32_t status);
std::uint32_t decodeU32(std::string_view bytes);  // bytes.size() >= 4

// An owned file descriptor, closed on destruction.
using UniqueFd = plat::UniqueFd;

// The address of `name` in `folder`. When the full path does not fit a socket
// address, the folder is reached through its open descriptor `folderFd`
// (/proc/self/fd/N/name), so the folder's own length never matters.
struct Address {
  sockaddr_un addr{};
  socklen_t length = 0;
};
std::optional<Address> makeAddress(const std::filesystem::path& folder, int folderFd,
                                   const std::string& name);

// The process at the other end of a connected socket: for an accepted
// connection the sender, for a connection made to a listening socket the
// process that listens. Nothing when the system cannot tell.
std::optional<ucred> peerCredentials(int fd);

// True when the peer of a connected socket runs under this user id.
bool peerIsSameUser(int fd);

}  // namespace plat::mailbox::wire
