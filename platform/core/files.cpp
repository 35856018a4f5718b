// The suite's folders and the file operations that must never leave a
// half-written or overwritten file behind.
#include "platform/core/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/regular_file.h"
#include "platform/core/unique_fd.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

void setError(std::string* error, const std::string& what, int err) {
  if (error) *error = what + ": " + std::strerror(err);
}

std::string envOr(const char* name) {
  const char* value = std::getenv(name);
  return (value && *value) ? std::string(value) : std::string();
}

fs::path homeFolder() {
  const std::string home = envOr("HOME");
  return home.empty() ? fs::path("/") : fs::path(home);
}

fs::path xdgPath(const char* variable, const char* fallbackBelowHome) {
  const std::string value = envOr(variable);
  const fs::path base = value.empty() ? homeFolder() / fallbackBelowHome : fs::path(value);
  return base / "velmora";
}

fs::path xdgFolder(const char* variable, const char* fallbackBelowHome) {
  fs::path folder = xdgPath(variable, fallbackBelowHome);
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return folder;
}

void syncFolder(const fs::path& folder) {
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.get());
}

std::string randomSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 10; ++i) suffix.push_back(kDigits[generator() % 36]);
  return suffix;
}

// Links `from` to `to` without replacing an existing `to`: renameat2 with
// RENAME_NOREPLACE where the file system supports it, else link + unlink.
// Returns 0 or the errno (EEXIST when `to` is taken).
int renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int err = errno;
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// Moves a regular file across file systems: copies it to `to` (which must not
// exist yet), flushes the copy, then removes `from`. Returns 0 or the errno.
int copyNoReplace(const fs::path& from, const fs::path& to, const struct stat& info) {
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) return errno;
  UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777));
  if (!out) return errno;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (n > 0 && !writeAll(out.get(), std::string_view(buffer, n)))) {
      const int err = errno;
      out.close();
      ::unlink(to.c_str());
      return err;
    }
    if (n == 0) break;
  }
  if (::fsync(out.get()) != 0 || !out.close()) {
    const int err = errno;
    ::unlink(to.c_str());
    return err;
  }
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

fs::path documentsFolder() {
  const std::string value = envOr("XDG_DOCUMENTS_DIR");
  return value.empty() ? homeFolder() / "Documents" : fs::path(value);
}

fs::path configFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

fs::path configFolderPath() { return xdgPath("XDG_CONFIG_HOME", ".config"); }

fs::path dataFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

fs::path runtimeFolder() {
  const std::string runtime = envOr("XDG_RUNTIME_DIR");
  const fs::path folder = runtime.empty()
                              ? fs::path("/tmp") / ("velmora-" + std::to_string(::getuid()))
                              : fs::path(runtime) / "velmora";
  // Made when missing (every mailbox send asks, so a folder that is there
  // costs one look).
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    if (::mkdir(folder.c_str(), 0700) == 0) {
      ::chmod(folder.c_str(), 0700);  // whatever the umask took away
    } else if (errno != EEXIST) {
      return {};
    }
    if (::lstat(folder.c_str(), &info) != 0) return {};
  }
  // Refuse a folder that someone else made for us, or that others may enter:
  // mailboxes live here and must be reachable by this user only.
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return {};
  if ((info.st_mode & 0077) != 0) return {};
  return folder;
}

fs::path programPath() {
  std::error_code ec;
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : path;
}

fs::path programFolder() { return programPath().parent_path(); }

AtomicFileWriter::AtomicFileWriter(fs::path target) : target_(std::move(target)) {
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  temp_ = folder / ("." + target_.filename().string() + "." + randomSuffix() + ".tmp");
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    setError(&error_, "cannot create " + temp_.string(), errno);
    return;
  }
  // Keep the mode of the file being replaced, so a replace never widens or
  // narrows who may read it.
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0) ::fchmod(fd_, old.st_mode & 07777);
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
}

int removeUnfinishedWrites(const fs::path& target) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = "." + target.filename().string() + ".";
  constexpr std::size_t kSuffix = 10;  // randomSuffix()
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + kSuffix + 4 || !name.starts_with(prefix) ||
        !name.ends_with(".tmp") || !it->is_regular_file(ec))
      continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

bool AtomicFileWriter::write(std::string_view bytes) {
  if (fd_ < 0) return false;
  if (writeAll(fd_, bytes)) return true;
  setError(&error_, "cannot write " + temp_.string(), errno);
  discard();
  return false;
}

bool AtomicFileWriter::commit(Durability durability) {
  if (fd_ < 0) return false;
  const auto fail = [&](const std::string& what, int err) {
    setError(&error_, what, err);
    discard();
    return false;
  };
  if (durability == Durability::ToDisk && ::fsync(fd_) != 0)
    return fail("cannot flush " + temp_.string(), errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp_.c_str());
    setError(&error_, "cannot close " + temp_.string(), err);
    return false;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp_.c_str());
    setError(&error_, "cannot replace " + target_.string(), err);
    return false;
  }
  if (durability == Durability::ToDisk)
    syncFolder(target_.has_parent_path() ? target_.parent_path() : fs::path("."));
  return true;
}

bool atomicReplace(const fs::path& target, std::string_view bytes, std::string* error,
                   Durability durability) {
  AtomicFileWriter writer(target);
  if (writer.write(bytes) && writer.commit(durability)) return true;
  if (error) *error = writer.error();
  return false;
}

// The file systems of the folders flushed once each: the data of every
// temporary before the renames, the renames after.
namespace {
bool syncFileSystems(const std::vector<fs::path>& folders) {
  for (const fs::path& folder : folders) {
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir || ::syncfs(dir.get()) != 0) return false;
  }
  return true;
}
}  // namespace

std::vector<std::size_t> atomicReplaceAll(const std::vector<FileBytes>& files,
                                          std::vector<std::string>* errors) {
  std::vector<std::size_t> failed;
  const auto fail = [&](std::size_t i, const std::string& why) {
    failed.push_back(i);
    if (errors) errors->push_back(why);
  };
  std::vector<std::unique_ptr<AtomicFileWriter>> writers(files.size());
  std::vector<fs::path> folders;
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto writer = std::make_unique<AtomicFileWriter>(files[i].target);
    if (!writer->write(files[i].bytes)) {
      fail(i, writer->error());
      continue;
    }
    const fs::path folder =
        files[i].target.has_parent_path() ? files[i].target.parent_path() : fs::path(".");
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
    writers[i] = std::move(writer);
  }
  // Where the file system cannot be flushed as a whole, each file is.
  const Durability each = syncFileSystems(folders) ? Durability::InMemory : Durability::ToDisk;
  for (std::size_t i = 0; i < writers.size(); ++i)
    if (writers[i] && !writers[i]->commit(each)) fail(i, writers[i]->error());
  if (each == Durability::InMemory)
    for (const fs::path& folder : folders) syncFolder(folder);
  std::sort(failed.begin(), failed.end());
  return failed;
}

bool exclusiveCreate(const fs::path& target, std::string_view bytes, std::string* error) {
  UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!fd) {
    setError(error, "cannot create " + target.string(), errno);
    return false;
  }
  if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
    setError(error, "cannot write " + target.string(), errno);
    fd.close();
    ::unlink(target.c_str());
    return false;
  }
  if (!fd.close()) {
    setError(error, "cannot close " + target.string(), errno);
    ::unlink(target.c_str());
    return false;
  }
  return true;
}

std::optional<fs::path> moveToFolderUnique(const fs::path& file, const fs::path& folder,
                                           std::string* error) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) {
    setError(error, "cannot move " + file.string(), errno);
    return std::nullopt;
  }
  std::error_code ec;
  if (fs::equivalent(file.parent_path().empty() ? fs::path(".") : file.parent_path(), folder, ec)) {
    return file;  // already there under its own name
  }
  const fs::path name = file.filename();
  const std::string stem = name.stem().string();
  const std::string ext = name.extension().string();
  for (int n = 1; n < 100000; ++n) {
    const fs::path candidate =
        folder / (n == 1 ? name.string() : stem + " (" + std::to_string(n) + ")" + ext);
    int err = renameNoReplace(file, candidate);
    if (err == EXDEV && S_ISREG(info.st_mode)) err = copyNoReplace(file, candidate, info);
    if (err == 0) {
      syncFolder(folder);
      return candidate;
    }
    if (err != EEXIST) {
      setError(error, "cannot move " + file.string() + " to " + folder.string(), err);
      return std::nullopt;
    }
  }
  if (error) *error = "no free name for " + name.string() + " in " + folder.string();
  return std::nullopt;
}

bool writeKeepingHoles(int fd, std::string_view bytes) {
  constexpr std::size_t kBlock = 4096;
  const off_t start = ::lseek(fd, 0, SEEK_CUR);
  if (start < 0) return writeAll(fd, bytes);  // a pipe: no holes to keep
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Up to the next block boundary of the file, so holes stay aligned.
    const auto at = static_cast<std::uint64_t>(start) + done;
    const std::size_t n =
        std::min(bytes.size() - done, kBlock - static_cast<std::size_t>(at % kBlock));
    const std::string_view block = bytes.substr(done, n);
    const bool zeros = n == kBlock && block.find_first_not_of('\0') == std::string_view::npos;
    if (zeros) {
      if (::lseek(fd, static_cast<off_t>(n), SEEK_CUR) < 0) return false;
    } else if (!writeAll(fd, block)) {
      return false;
    }
    done += n;
  }
  return true;
}

std::optional<std::uint64_t> freeSpace(const fs::path& path) {
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

bool readFileInChunks(const fs::path& path, const std::function<bool(std::string_view)>& take,
                      std::string* error) {
  std::string why;
  const UniqueFd fd = openRegularFile(path, &why);
  if (!fd) {
    if (error) *error = why;
    return false;
  }
  // Chunks of 256 KB; a smaller file gets a buffer of its own size (at
  // least a page), uncleared: a start that reads thousands of small files
  // makes no 256 KB buffer, faulted in and cleared, for each.
  constexpr std::size_t kChunk = 256 * 1024;
  std::size_t size = kChunk;
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && info.st_size >= 0 &&
      static_cast<std::uintmax_t>(info.st_size) < kChunk)
    size = std::max<std::size_t>(static_cast<std::size_t>(info.st_size) + 1, 4096);
  const auto buffer = std::make_unique_for_overwrite<char[]>(size);
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.get(), size);
    if (n < 0) {
      if (errno == EINTR) continue;
      setError(error, "cannot read " + path.string(), errno);
      return false;
    }
    if (n == 0) return true;
    if (!take({buffer.get(), static_cast<std::size_t>(n)})) return false;
  }
}

std::optional<std::string> readFile(const fs::path& path, std::uintmax_t maxBytes,
                                    std::string* error) {
  // Read until end of file rather than trusting the size: the file may grow
  // (or be a /proc file that reports no size); the limit still holds.
  std::string bytes;
  const auto tooLarge = [&] {
    if (error) *error = path.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
  };
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (!ec && size > maxBytes) {
    tooLarge();
    return std::nullopt;
  }
  if (!ec) bytes.reserve(static_cast<std::size_t>(size));
  bool large = false;
  const bool read = readFileInChunks(
      path,
      [&](std::string_view chunk) {
        large = bytes.size() + chunk.size() > maxBytes;
        if (!large) bytes.append(chunk);
        return !large;
      },
      error);
  if (large) tooLarge();
  if (!read) return std::nullopt;
  return bytes;
}

}  // namespace plat
