// Writes a whole image into a file: a temporary file beside the target,
// renamed over it only once every byte is written and flushed, so a failed
// build never leaves a truncated image under the target's name. Blocks of
// zeros become holes, so images of sparse sources stay sparse (see
// Image::writeTo for how the bytes get there).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "devices/burnlib/image/image.h"
#include "platform/core/temporary_notes.h"

namespace burn::image {

namespace fs = std::filesystem;

Result writeImageFile(Image& image, const fs::path& target,
                      const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  const std::string leaf = plat::temporaryPrefix(target.filename().string(), ::getpid()) + "XXXXXX";
  const std::string pattern =
      (target.parent_path().empty() ? fs::path(".") : target.parent_path()) / leaf;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0)
    return Result::failure("image file '" + target.string() +
                           "' cannot be created: " + std::strerror(errno));
  const fs::path temporary(name.data());
  auto fail = [&](Result r) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return r;
  };
  ::fchmod(fd, 0644);
  if (Result r = image.writeTo(fd, progress); !r) return fail(r);
  const std::uint64_t total = image.size();
  if (::ftruncate(fd, static_cast<off_t>(total)) != 0 || ::fsync(fd) != 0)
    return fail(Result::failure("image file '" + target.string() +
                                "' cannot be completed: " + std::strerror(errno)));
  if (::close(fd) != 0) {
    ::unlink(temporary.c_str());
    return Result::failure("image file '" + target.string() + "' cannot be closed");
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    return Result::failure("image file '" + target.string() +
                           "' cannot be replaced: " + std::strerror(err));
  }
  return Result::success();
}

}  // namespace burn::image
