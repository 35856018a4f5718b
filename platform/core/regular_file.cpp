// The regular-file check of every reader of a named file.
#include "platform/core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {
namespace {

// What a file of this mode is, in a user's words.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

// Gives false in every case, so a caller can record the reason and fail in one return statement;
// with a null `why` the text is dropped.
bool refuse(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

bool checkMode(const std::filesystem::path& path, mode_t mode, std::string* why) {
  if (S_ISREG(mode)) return true;
  return refuse(why, path.string() + " is " + kindOf(mode) + ", not a regular file");
}

}  // namespace

bool isRegularFile(const std::filesystem::path& path, std::string* why) {
  // stat follows links, so a link is judged by its target, and one whose target is gone is
  // reported as not existing.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // Saved first, because building the message may itself change errno.
    const int err = errno;
    return refuse(why, path.string() + (err == ENOENT ? std::string(" does not exist")
                                                      : ": " + std::string(std::strerror(err))));
  }
  return checkMode(path, info.st_mode, why);
}

UniqueFd openRegularFile(const std::filesystem::path& path, std::string* why) {
  if (!isRegularFile(path, why)) return {};
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before the check on the
  // descriptor could refuse it.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) {
    refuse(why, "cannot open " + path.string() + ": " + std::strerror(errno));
    return {};
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    refuse(why, "cannot read " + path.string() + ": " + std::strerror(errno));
    return {};
  }
  if (!checkMode(path, info.st_mode, why)) return {};
  const int flags = ::fcntl(fd.get(), F_GETFL);
  // Skipped when F_GETFL failed: its -1 has every bit set and would be written back as flags.
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool isExecutableFile(const std::filesystem::path& path) {
  // The regular-file check is needed beside access(), which also grants X_OK on a folder that may
  // be searched.
  return !path.empty() && isRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace plat
