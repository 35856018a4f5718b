// Registration and library log names of the tools.
#include "tools/common/tool_env.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"

namespace tools {
namespace {

using plat::format;
using plat::localNow;
using plat::logTimeStamp;

std::filesystem::path dayFolder(const std::filesystem::path& logFolder, const std::tm& tm) {
  return logFolder / format("%02d", tm.tm_mday);
}

enum class Created { Yes, Taken, Failed };

// The first 32 bytes of a file (empty when it cannot be read).
std::string headOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[32] = {};
  in.read(head, sizeof head);
  return std::string(head, static_cast<std::size_t>(in.gcount()));
}

// Puts the written file `temporary` in place as `path` unless a file of that
// name exists (EEXIST); on a file system without hard links `line` is
// written into an exclusively created `path` instead. 0 or the error.
int placeExclusively(const std::string& temporary, const std::filesystem::path& path,
                     const std::string& line) {
  if (::link(temporary.c_str(), path.c_str()) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return written ? 0 : EIO;
}

// Creates `path` holding the line `stamp`, in one step (a file of its own
// linked into place), so two tools starting at once never share or truncate
// each other's log. A file already there is Taken when `inUse` holds for its
// head, else it is stale and replaced.
Created createLogFile(const std::filesystem::path& path, const std::string& stamp,
                      const std::function<bool(const std::string&)>& inUse) {
  std::string pattern = path.string() + ".XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return Created::Failed;
  const std::string line = stamp + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::fchmod(fd, 0644);
  ::close(fd);
  Created result = Created::Failed;
  for (int attempt = 0; written && attempt < 3 && result == Created::Failed; ++attempt) {
    const int placed = placeExclusively(pattern, path, line);
    if (placed == 0) {
      result = Created::Yes;
    } else if (placed != EEXIST) {
      break;
    } else if (inUse(headOf(path))) {
      result = Created::Taken;
    } else {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  }
  ::unlink(pattern.c_str());
  return result;
}

// Creates the first of the logs `nameFor(1)`, `nameFor(2)`, ... that is free
// (see createLogFile); empty when none can be made.
std::filesystem::path createFirstFree(const std::function<std::filesystem::path(int)>& nameFor,
                                      const std::string& stamp,
                                      const std::function<bool(const std::string&)>& inUse) {
  for (int n = 1; n < 1000; ++n) {
    const std::filesystem::path path = nameFor(n);
    switch (createLogFile(path, stamp, inUse)) {
      case Created::Yes:
        return path;
      case Created::Taken:
        continue;
      case Created::Failed:
        return {};
    }
  }
  return {};
}

}  // namespace

bool registerProgramPath(std::string_view keyName) {
  auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::makerSubkey(keyName));
  if (!key) return false;
  const auto current = key->getString();
  if (current && !current->empty()) return true;
  return key->setString({}, plat::programPath().string());
}

std::filesystem::path startToolLibraryLog(const std::filesystem::path& logFolder,
                                          std::string_view prefix, bool on) {
  if (!on) return {};
  const std::tm tm = localNow();
  const std::string stem =
      std::string(prefix) + format("_%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  const std::string stamp = logTimeStamp(tm);
  return createFirstFree(
      [&](int n) {
        return dayFolder(logFolder, tm) / (n == 1 ? stem + ".log" : stem + format("-%d.log", n));
      },
      stamp,
      // A file of this very second belongs to another run: take the next
      // name. An older one (a month ago) is replaced.
      [&](const std::string& head) { return head.rfind(stamp, 0) == 0; });
}

std::filesystem::path startNumberedLibraryLog(const std::filesystem::path& logFolder,
                                              std::string_view prefix, bool on) {
  if (!on) return {};
  const std::tm tm = localNow();
  const std::string today = format("%d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return createFirstFree(
      [&](int n) {
        return dayFolder(logFolder, tm) / (std::string(prefix) + format("%03d.log", n));
      },
      logTimeStamp(tm),
      [&](const std::string& head) { return head.find(today) != std::string::npos; });
}

void debugPause() {
  std::printf("\nPress any key to exit ...");
  std::fflush(stdout);
  // Without a terminal nobody can press a key (a caller's pipe may stay open
  // for ever): the run ends at once.
  if (!::isatty(STDIN_FILENO)) {
    std::printf("\n");
    return;
  }
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) {
    (void)std::getchar();
    return;
  }
  // One key, without waiting for the line's end and without echo.
  termios oneKey = saved;
  oneKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  oneKey.c_cc[VMIN] = 1;
  oneKey.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &oneKey);
  char key = 0;
  [[maybe_unused]] const ssize_t n = ::read(STDIN_FILENO, &key, 1);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  std::printf("\n");
}

}  // namespace tools
