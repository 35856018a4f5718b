// File pseudo-drives: a file that stands for a rewritable DVD always in the
// drive, blank while the file is missing or empty (see drives.h).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "devices/drives/backends.h"
#include "platform/core/files.h"

namespace drives::detail {
namespace {

namespace fs = std::filesystem;

// The file's size; 0 when it is missing.
std::uint64_t fileSize(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  return ec ? 0 : size;
}

}  // namespace

MediaState fileMediaState(const fs::path& file) {
  std::error_code ec;
  return fs::is_directory(file.parent_path(), ec) ? MediaState::DiscPresent : MediaState::NoDevice;
}

std::optional<std::string> fileVolumeLabel(const fs::path& file) {
  if (fileMediaState(file) != MediaState::DiscPresent) return std::nullopt;
  if (fileSize(file) == 0) return std::string();  // a blank disc has no label
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const auto label = isoVolumeLabel(fd);
  ::close(fd);
  return label;
}

std::optional<std::uint64_t> fileFreeBytes(const fs::path& file) {
  if (fileMediaState(file) != MediaState::DiscPresent) return std::nullopt;
  if (fileSize(file) > 0) return 0;  // written: the disc takes no more
  const auto free = plat::freeSpace(file.parent_path());
  if (!free) return std::nullopt;
  return std::min(*free, kFileDriveMaxSectors * 2048) / 2048 * 2048;
}

}  // namespace drives::detail
