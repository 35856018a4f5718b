// File pseudo-drives: a file that stands for a rewritable DVD always in the
// drive, blank while the file is missing or empty (see drives.h).
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// The kernel's own file systems: their files tell the kernel's state, and
// reading or writing them is no disc.
std::string kernelFileSystem(const fs::path& path) {
  struct statfs info {};
  if (::statfs(path.c_str(), &info) != 0) return {};
  switch (static_cast<unsigned long>(info.f_type)) {
    case PROC_SUPER_MAGIC:
      return "/proc";
    case SYSFS_MAGIC:
      return "/sys";
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
      return "a kernel file system";
    default:
      return {};
  }
}

std::string kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a folder";
  return "not a regular file";
}

}  // namespace

MediaState fileMediaState(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_directory(file.parent_path(), ec)) return MediaState::NoDevice;
  return fileDriveProblem(file).empty() ? MediaState::DiscPresent : MediaState::NoDevice;
}

std::optional<std::string> fileVolumeLabel(const fs::path& file) {
  if (fileMediaState(file) != MediaState::DiscPresent) return std::nullopt;
  if (fileSize(file) == 0) return std::string();  // a blank disc has no label
  // Without waiting, and checked again on the descriptor: a FIFO put in the
  // file's place after the check is not read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> label;
  if (::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)))
    label = isoVolumeLabel(fd);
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

namespace drives {

std::string fileDriveProblem(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  const std::string name = file.string();
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    if (errno != ENOENT) return name + " cannot be examined: " + std::strerror(errno);
    std::error_code ec;
    if (!fs::is_directory(file.parent_path(), ec))
      return "the folder of " + name + " does not exist";
    if (const std::string kernel = detail::kernelFileSystem(file.parent_path()); !kernel.empty())
      return name + " lies in " + kernel + ", not on a disk";
    return {};  // the first burn makes it
  }
  if (S_ISBLK(st.st_mode)) return {};
  if (!S_ISREG(st.st_mode)) return name + " is " + detail::kindOf(st.st_mode) + ", not a disc file";
  if (const std::string kernel = detail::kernelFileSystem(file); !kernel.empty())
    return name + " is a file of " + kernel + ", not a disc file";
  return {};
}

}  // namespace drives
