// The tree copy; see tree_copy.h.
#include "frontends/single/brenlo/tree_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/core/unique_fd.h"

namespace brenlo {

namespace fs = std::filesystem;

namespace {

bool stopped(const TreeCopy& copy) { return copy.cancelled && copy.cancelled->load(); }

void log(const TreeCopy& copy, const std::string& line) {
  if (copy.log) copy.log(line);
}

// Copies the data segments of a regular file (holes stay holes).
bool copyFile(const TreeCopy& copy, const fs::path& from, const fs::path& to, mode_t mode) {
  plat::UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!in) return false;
  struct stat st {};
  if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (copy.failIfExists ? O_EXCL : O_TRUNC);
  plat::UniqueFd out(::open(to.c_str(), flags, 0600));
  if (!out) return false;
  std::vector<char> buffer(1 << 20);
  off_t at = 0;
  const off_t size = st.st_size;
  while (at < size) {
    if (stopped(copy)) return false;
    off_t data = ::lseek(in.get(), at, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;  // only a hole is left
      data = at;                  // no hole support: read on
    }
    off_t hole = ::lseek(in.get(), data, SEEK_HOLE);
    if (hole < 0) hole = size;
    for (off_t pos = data; pos < hole;) {
      if (stopped(copy)) return false;
      const std::size_t want = static_cast<std::size_t>(std::min<off_t>(hole - pos, off_t(buffer.size())));
      const ssize_t got = ::pread(in.get(), buffer.data(), want, pos);
      if (got <= 0) return false;
      for (ssize_t done = 0; done < got;) {
        const ssize_t put = ::pwrite(out.get(), buffer.data() + done, std::size_t(got - done), pos + done);
        if (put <= 0) return false;
        done += put;
      }
      pos += got;
      if (copy.copiedBytes) *copy.copiedBytes += static_cast<std::uint64_t>(got);
    }
    at = hole;
  }
  if (::ftruncate(out.get(), size) != 0) return false;
  ::fchmod(out.get(), mode & 07777);
  return ::close(out.release()) == 0;
}

bool copyFolder(const TreeCopy& copy, const fs::path& from, const fs::path& to,
                const struct stat& targetTop) {
  bool ok = true;
  std::error_code ec;
  fs::directory_iterator it(from, ec);
  if (ec) {
    log(copy, "File Copy Error :" + from.string());
    return false;
  }
  for (const fs::directory_entry& entry : it) {
    if (stopped(copy)) return false;
    const fs::path source = entry.path();
    const fs::path target = to / source.filename();
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) {
      log(copy, "File Copy Error :" + source.string());
      ok = false;
    } else if (S_ISDIR(st.st_mode) && st.st_dev == targetTop.st_dev &&
               st.st_ino == targetTop.st_ino) {
      // The copy's own target inside the tree: copying it would never end.
      log(copy, "Skipped (the copy itself): " + source.string());
    } else if (S_ISDIR(st.st_mode)) {
      if (::mkdir(target.c_str(), 0755) != 0 && errno != EEXIST) {
        log(copy, "File Copy Error :" + source.string());
        ok = false;
        continue;
      }
      ok = copyFolder(copy, source, target, targetTop) && ok;
      ::chmod(target.c_str(), (st.st_mode & 07777) | S_IWUSR | S_IXUSR);
    } else if (S_ISREG(st.st_mode)) {
      if (!copyFile(copy, source, target, st.st_mode)) {
        if (stopped(copy)) return false;
        log(copy, "File Copy Error :" + source.string());
        ok = false;
      }
    } else {
      log(copy, "Skipped (not a file or folder): " + source.string());
    }
  }
  return ok;
}

}  // namespace

bool CopyTree(const TreeCopy& copy) {
  struct stat targetTop {};
  if (::stat(copy.target.c_str(), &targetTop) != 0) {
    log(copy, "File Copy Error :" + copy.target.string());
    return false;
  }
  return copyFolder(copy, copy.source, copy.target, targetTop) && !stopped(copy);
}

void DeleteDiscFolder(const fs::path& folder) {
  std::error_code ec;
  // Writable again from the top, so that read-only folders can be emptied;
  // links are removed, never followed.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_symlink(ec)) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0700);
  }
  ::chmod(folder.c_str(), 0700);
  fs::remove_all(folder, ec);
}

int copyPercent(std::uint64_t copied, std::uint64_t total) {
  if (total == 0) return 0;
  return static_cast<int>(std::min<std::uint64_t>(copied * 100 / total, 100));
}

}  // namespace brenlo
