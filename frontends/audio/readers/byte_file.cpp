// Bounded reads of one regular file; see byte_file.h.
#include "frontends/audio/readers/byte_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/regular_file.h"

namespace audioreaders {

// Gives bounded reads of one regular file. The size is taken once when the file is opened, and
// later reads are cut at that stored size. Reads of up to 16 KiB are served from a window kept in
// mutable members, larger ones go straight to pread. Since const reads move that window, threads
// sharing one object need a lock.
std::optional<ByteFile> ByteFile::open(const std::filesystem::path& path, std::string* why) {
  plat::UniqueFd fd = plat::openRegularFile(path, why);
  if (!fd) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || info.st_size < 0) {
    if (why) *why = path.string() + " cannot be read";
    return std::nullopt;
  }
  return ByteFile(std::move(fd), static_cast<std::uint64_t>(info.st_size));
}

namespace {
constexpr std::size_t kWindow = 64 * 1024;
constexpr std::size_t kSmallRead = 16 * 1024;
}  // namespace

// pread may return less than asked, so it is repeated until the count is met. An error and the end
// of the file both show only as a smaller count.
std::size_t ByteFile::readFile(std::uint64_t offset, void* into, std::size_t count) const {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_.get(), static_cast<char*>(into) + done, count - done,
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::size_t ByteFile::readAt(std::uint64_t offset, void* into, std::size_t count) const {
  if (offset >= size_) return 0;
  // The test above keeps this subtraction from wrapping.
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  if (count > kSmallRead) return readFile(offset, into, count);
  const bool inWindow = offset >= windowStart_ && offset + count <= windowStart_ + window_.size();
  if (!inWindow) {
    // Offset 5000 gives a window from 4096; a 16384-byte read then ends 17288 bytes into the
    // 65536.
    windowStart_ = offset & ~std::uint64_t(4095);
    window_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, size_ - windowStart_)));
    // The second resize drops bytes that did not arrive, so the window test counts only real ones.
    window_.resize(readFile(windowStart_, window_.data(), window_.size()));
    if (offset + count > windowStart_ + window_.size()) {
      // The file changed under the reader: only what is there.
      count = offset < windowStart_ + window_.size()
                  ? static_cast<std::size_t>(windowStart_ + window_.size() - offset)
                  : 0;
    }
  }
  if (count > 0) std::memcpy(into, window_.data() + (offset - windowStart_), count);
  return count;
}

std::string ByteFile::bytesAt(std::uint64_t offset, std::size_t count) const {
  std::string out(static_cast<std::size_t>(
                      std::min<std::uint64_t>(count, offset < size_ ? size_ - offset : 0)),
                  '\0');
  out.resize(readAt(offset, out.data(), out.size()));
  return out;
}

}  // namespace audioreaders
