// The day-folder diagnostic log (see day_log.h).
#include "suite/day_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "suite/suite_folders.h"

namespace fs = std::filesystem;

namespace suite {
namespace {

// The log state of the program (see "program-wide" in day_log.h).
struct ProgramState {
  // Guards the three fields below. It is not recursive, so a function that holds it must not call
  // another one that locks it, such as LogFileName() or LoggingOn().
  std::mutex mutex;
  bool on = false;
  std::string fileName;
  fs::path folder;
};

// The state is built on the first call, which C++ makes thread-safe, so a log call made while
// other statics are still being initialised finds it ready.
ProgramState& program() {
  static ProgramState state;
  return state;
}

// Whether the open file already starts with `header` (else it is started
// afresh).
bool startsWithHeader(int fd, const std::string& header) {
  // One read of 2,049 bytes is enough for the first line, since the header is far shorter. When
  // there is no line feed, find() gives npos and min() keeps all the bytes read.
  std::string first(kMaxLogLine + 2, '\0');
  // pread leaves the file offset alone. An empty file gives 0 and a failed read -1; both count as
  // "no header", so a newly created file takes the same path as an outdated one.
  const ssize_t n = ::pread(fd, first.data(), first.size(), 0);
  if (n <= 0) return false;
  first.resize(static_cast<std::size_t>(n));
  first.resize(std::min(first.find('\n'), first.size()));
  return first.find(header) != std::string::npos;
}

// Holds an exclusive lock on an open log file: programs that log to the same
// file at once take turns, so the header check, a restart of the file and
// each entry are never mixed with another program's.
class LockedLog {
 public:
  // O_APPEND puts each write at the current end, also after the file was cut to zero. O_CREAT
  // makes the file but not its folder, so a missing day folder leaves fd_ at -1, which the caller
  // must test.
  explicit LockedLog(const fs::path& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~LockedLog() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
  }
  // A copy would close the same descriptor twice and drop the lock while the other object still
  // relies on it.
  LockedLog(const LockedLog&) = delete;
  LockedLog& operator=(const LockedLog&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// write() may take only part of the bytes, so the loop goes on from `done`. An interrupted call is
// repeated; any other error abandons the rest silently, as logging reports nothing to its callers.
void writeWhole(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

// A missing key and a missing value both read as off. The registry is asked on each call; InitLog
// keeps the answer for the program-wide log.
bool debugLoggingOn() {
  const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, kMakerKey);
  return key && key->getDword(kDebugValue).value_or(0) != 0;
}

void appendDayLogEntry(const fs::path& logFolder, std::string_view fileName,
                       std::string_view message, const std::tm& local) {
  // The name becomes the last part of the path, so a separator or a dot name could lead out of the
  // day folder.
  if (fileName.empty() || fileName.find('/') != std::string_view::npos || fileName == "." ||
      fileName == "..") {
    return;
  }
  // tm_year counts from 1900 and tm_mon from 0: 100 and 0 give "2000" and "01".
  const std::string header =
      plat::format("Create:%d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  const fs::path path = logFolder / plat::format("%02d", local.tm_mday) / std::string(fileName);
  const LockedLog log(path);
  if (log.fd() < 0) return;
  const bool fresh = !startsWithHeader(log.fd(), header);
  // When the cut fails, the entry is dropped, since appending it would file it under another day's
  // header.
  if (fresh && ::ftruncate(log.fd(), 0) != 0) return;

  // Header and entry are joined first, so that they go out in one write under the lock.
  std::string entry = fresh ? header + "\r\n\r\n" : std::string();
  entry += plat::logTimeStamp(local);
  entry += ' ';
  // The limit applies to the message before its line feeds grow to CR LF, so the stored text can
  // exceed kMaxLogLine by one byte per line feed.
  for (char c : plat::cutUtf8(message, kMaxLogLine)) {
    if (c == '\n') entry += '\r';
    entry += c;
  }
  entry += "\r\n";
  writeWhole(log.fd(), entry);
}

DayLog::DayLog(fs::path logFolder, std::string fileName, bool on)
    : folder_(std::move(logFolder)), fileName_(std::move(fileName)), on_(on) {}

void DayLog::write(std::string_view message) { writeAt(message, plat::localNow()); }

// on_ can be read without the mutex because only construction sets it.
void DayLog::writeAt(std::string_view message, const std::tm& local) {
  if (!on_) return;
  std::lock_guard lock(mutex_);
  appendDayLogEntry(folder_, fileName_, message, local);
}

// The folders are created even when logging is off, so SetLoggingOn(true) can follow later. Disk
// and registry work is done before the mutex is taken.
bool InitLog(fs::path* logFolder) {
  const fs::path folder = createLogFolders();
  if (logFolder) *logFolder = folder;
  const bool on = debugLoggingOn();
  std::lock_guard lock(program().mutex);
  program().on = on;
  program().folder = folder;
  return on;
}

void WriteLogLine(std::string_view message, std::string_view fileName) {
  WriteLogLineAt(message, fileName, plat::localNow());
}

// The mutex is held until the entry is written, so a thread that calls SetLoggingOn(false) waits
// for an entry in progress.
void WriteLogLineAt(std::string_view message, std::string_view fileName, const std::tm& local) {
  ProgramState& s = program();
  std::lock_guard lock(s.mutex);
  if (s.on) appendDayLogEntry(s.folder, fileName, message, local);
}

bool LoggingOn() {
  std::lock_guard lock(program().mutex);
  return program().on;
}

// A folder stored by InitLog is kept; only a program that has none yet gets the default one here.
void SetLoggingOn(bool on) {
  std::lock_guard lock(program().mutex);
  program().on = on;
  if (program().folder.empty()) program().folder = suiteFolders().log;
}

std::string LogFileName() {
  std::lock_guard lock(program().mutex);
  return program().fileName;
}

void SetLogFileName(std::string_view fileName) {
  std::lock_guard lock(program().mutex);
  program().fileName = std::string(fileName);
}

fs::path LogFolder() {
  std::lock_guard lock(program().mutex);
  return program().folder;
}

// LogFileName() returns a copy and releases the mutex before WriteLogLine takes it again. Until
// SetLogFileName has been called the name is empty, and appendDayLogEntry drops the message.
void ProgramLog(std::string_view message) { WriteLogLine(message, LogFileName()); }

}  // namespace suite
