// The bytes of one audio file as the tag readers take them: a regular file
// only (a FIFO, a device or a folder is refused before it is opened, so a
// dropped named pipe never holds a reader), read at 64-bit offsets, every
// read cut at the end of the file. A reader that asks for bytes past the end
// simply does not get them; nothing is ever read into a buffer it does not
// fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/unique_fd.h"

namespace audioreaders {

class ByteFile {
 public:
  // Nothing, with `why`, when the path is no regular file or cannot be read.
  static std::optional<ByteFile> open(const std::filesystem::path& path, std::string* why = nullptr);

  std::uint64_t size() const { return size_; }
  // Up to `count` bytes from `offset`; the number read (fewer at the end).
  std::size_t readAt(std::uint64_t offset, void* into, std::size_t count) const;
  // Exactly `count` bytes from `offset`, or false.
  bool readExact(std::uint64_t offset, void* into, std::size_t count) const {
    return readAt(offset, into, count) == count;
  }
  // Up to `count` bytes from `offset` as a string (fewer at the end).
  std::string bytesAt(std::uint64_t offset, std::size_t count) const;

 private:
  ByteFile(plat::UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}
  std::size_t readFile(std::uint64_t offset, void* into, std::size_t count) const;

  plat::UniqueFd fd_;
  std::uint64_t size_ = 0;
  // The window of the file the last small read came from.
  mutable std::vector<char> window_;
  mutable std::uint64_t windowStart_ = 0;
};

// Numbers in the byte orders the formats use.
inline std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
inline std::uint32_t be24(const unsigned char* p) {
  return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}
inline std::uint32_t le16(const unsigned char* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
inline std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
inline std::uint64_t le64(const unsigned char* p) {
  return std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32;
}
// ID3v2's "syncsafe" number: the low 7 bits of each of 4 bytes, most
// significant first.
inline std::uint32_t syncsafe(const unsigned char* p) {
  return std::uint32_t(p[0] & 0x7F) << 21 | std::uint32_t(p[1] & 0x7F) << 14 |
         std::uint32_t(p[2] & 0x7F) << 7 | (p[3] & 0x7F);
}

}  // namespace audioreaders
