// The tree copy; see tree_copy.h.
#include "frontends/single/brenlo/tree_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>  // renameat2
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/temporary_notes.h"
#include "platform/core/unique_fd.h"

namespace brenlo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "Brenlo";
constexpr const char* kTemporaryStem = "brenlo-copy";

bool stopped(const TreeCopy& copy) { return copy.cancelled && copy.cancelled->load(); }

void log(const TreeCopy& copy, const std::string& line) {
  if (copy.log) copy.log(line);
}

// The permission bits a copy carries: the disc's, without set-user-id,
// set-group-id and sticky bits and without write for group and others.
mode_t copiedMode(mode_t mode) { return mode & 0755; }

// A copy's temporary file in the target folder, removed unless kept: the
// target's name is taken only by a whole copy. Its name carries this
// process's id, and the copy's note names its folder before it is made, so
// the next run removes one that a killed run left.
class TemporaryCopy {
 public:
  TemporaryCopy(const fs::path& folder, plat::TemporaryNote& note) {
    note.writesIn(folder, kTemporaryStem);
    std::string name =
        (folder / (plat::temporaryPrefix(kTemporaryStem, ::getpid()) + "XXXXXX")).string();
    fd_ = plat::UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd_) path_ = name;
  }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;
  ~TemporaryCopy() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  int fd() const { return fd_.get(); }
  explicit operator bool() const { return static_cast<bool>(fd_); }

  // Closes the file (its last write errors show here) and gives it the
  // target's name: over an old file when `replace`, else only where no entry
  // has the name.
  bool placeAs(const fs::path& target, bool replace) {
    if (::close(fd_.release()) != 0) return false;
    if (replace) {
      if (::rename(path_.c_str(), target.c_str()) != 0) return false;
    } else if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) !=
               0) {
      // A file system without RENAME_NOREPLACE: a hard link fails on an
      // existing name just the same.
      if (errno != EINVAL || ::link(path_.c_str(), target.c_str()) != 0) return false;
      ::unlink(path_.c_str());
    }
    path_.clear();
    return true;
  }

 private:
  plat::UniqueFd fd_;
  std::string path_;
};

// Copies the data segments of a regular file (holes stay holes) into a
// temporary file beside the target, which takes the target's name only when
// the copy is whole: a copy that fails (a read error, a full disk, a cancel)
// leaves an old file of that name as it was.
bool copyFile(const TreeCopy& copy, plat::TemporaryNote& note, const fs::path& from,
              const fs::path& to, mode_t mode) {
  plat::UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!in) return false;
  struct stat st {};
  if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  struct stat existing {};
  if (copy.failIfExists && ::lstat(to.c_str(), &existing) == 0) return false;
  TemporaryCopy temporary(to.parent_path(), note);
  if (!temporary) return false;
  const int out = temporary.fd();
  const off_t size = st.st_size;
  // A file system that shares extents takes the file whole, holes and all.
  if (::ioctl(out, FICLONE, in.get()) == 0) {
    if (copy.copiedBytes) *copy.copiedBytes += static_cast<std::uint64_t>(size);
    if (::fchmod(out, copiedMode(mode)) != 0) return false;
    return temporary.placeAs(to, !copy.failIfExists);
  }
  off_t at = 0;
  while (at < size) {
    if (stopped(copy)) return false;
    off_t data = ::lseek(in.get(), at, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;  // only a hole is left
      data = at;                  // no hole support: read on
    }
    off_t hole = ::lseek(in.get(), data, SEEK_HOLE);
    if (hole < 0) hole = size;
    off_t pos = data;
    // In the kernel where it can (no copy through this process), in steps
    // that let a cancel in.
    while (pos < hole && !stopped(copy)) {
      loff_t from = pos, to = pos;
      const ssize_t moved = ::copy_file_range(
          in.get(), &from, out, &to, std::size_t(std::min<off_t>(hole - pos, 64 << 20)), 0);
      if (moved <= 0) break;
      pos += moved;
      if (copy.copiedBytes) *copy.copiedBytes += static_cast<std::uint64_t>(moved);
    }
    // Where the kernel cannot: through a buffer of this thread's.
    thread_local std::vector<char> buffer;
    if (pos < hole && buffer.empty()) buffer.resize(1 << 20);
    for (; pos < hole;) {
      if (stopped(copy)) return false;
      const std::size_t want =
          static_cast<std::size_t>(std::min<off_t>(hole - pos, off_t(buffer.size())));
      const ssize_t got = ::pread(in.get(), buffer.data(), want, pos);
      if (got <= 0) return false;
      for (ssize_t done = 0; done < got;) {
        const ssize_t put =
            ::pwrite(out, buffer.data() + done, std::size_t(got - done), pos + done);
        if (put <= 0) return false;
        done += put;
      }
      pos += got;
      if (copy.copiedBytes) *copy.copiedBytes += static_cast<std::uint64_t>(got);
    }
    at = hole;
  }
  if (stopped(copy)) return false;
  if (::ftruncate(out, size) != 0) return false;
  if (::fchmod(out, copiedMode(mode)) != 0) return false;
  return temporary.placeAs(to, !copy.failIfExists);
}

bool copyFolder(const TreeCopy& copy, plat::TemporaryNote& note, const fs::path& from,
                const fs::path& to, const struct stat& targetTop) {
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
      ok = copyFolder(copy, note, source, target, targetTop) && ok;
      ::chmod(target.c_str(), copiedMode(st.st_mode) | S_IWUSR | S_IXUSR);
    } else if (S_ISREG(st.st_mode)) {
      if (!copyFile(copy, note, source, target, st.st_mode)) {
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
  plat::TemporaryNote note(kProgram);
  return copyFolder(copy, note, copy.source, copy.target, targetTop) && !stopped(copy);
}

std::vector<fs::path> RemoveCopiesOfEndedRuns() {
  return plat::removeTemporariesOfEndedRuns(kProgram);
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
