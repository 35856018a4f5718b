// The day-folder diagnostic log (see day_log.h).
#include "frame/day_log.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <system_error>

#include "frame/suite_folders.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace frame {
namespace {

// The one log state of the program. The mutex guards the three other fields, and WriteLogLineAt
// also holds it while it touches the log file.
struct LogState {
  std::mutex mutex;
  bool on = false;
  std::string fileName;
  fs::path folder;
};

// Built at the first call, and the language makes that first construction thread-safe, so a log
// call made during static initialisation finds the state ready.
LogState& state() {
  static LogState s;
  return s;
}

std::string twoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

}  // namespace

// The folder work and the registry read happen before the lock is taken. A folder that cannot be
// created is not reported here: ec is passed on and never looked at, and entries for it are
// dropped later when their file does not open.
bool InitLog(fs::path* logFolder) {
  const SuiteFolders folders = suiteFolders();
  std::error_code ec;
  fs::create_directories(folders.temp, ec);
  fs::create_directories(folders.log, ec);
  for (int day = 1; day <= 31; ++day) fs::create_directories(folders.log / twoDigits(day), ec);
  if (logFolder) *logFolder = folders.log;

  bool on = false;
  if (const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, kMakerKey))
    on = key->getDword("Debug").value_or(0) != 0;
  std::lock_guard lock(state().mutex);
  state().on = on;
  state().folder = folders.log;
  return on;
}

// localtime_r fills the caller's own tm, so threads logging at once do not share the static buffer
// of localtime.
void WriteLogLine(std::string_view message, std::string_view fileName) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  WriteLogLineAt(message, fileName, local);
}

void WriteLogLineAt(std::string_view message, std::string_view fileName, const std::tm& local) {
  LogState& s = state();
  // Held until the entry is written, so the header check and the append act as one step. The mutex
  // is not recursive: nothing called from here on may use LoggingOn, LogFileName or FrameLog.
  std::lock_guard lock(s.mutex);
  if (!s.on || fileName.empty()) return;
  // A log file name is a plain name inside the day folder.
  if (fileName.find('/') != std::string_view::npos || fileName == "." || fileName == "..") return;

  // tm_year counts from 1900 and tm_mon from 0, so tm_mon 2 with tm_mday 5 ends the header in
  // "0305".
  char header[32];
  std::snprintf(header, sizeof header, "Create:%d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  const fs::path path = s.folder / twoDigits(local.tm_mday) / std::string(fileName);

  bool fresh = true;
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::string first;
      std::getline(in, first);
      if (first.size() > kMaxLogLine) first.resize(kMaxLogLine);
      // A missing file keeps fresh true. Searching within the line, not comparing it whole, allows
      // for the '\r' that getline leaves at its end.
      fresh = first.find(header) == std::string::npos;
    }
  }
  std::ofstream out(path, std::ios::binary | (fresh ? std::ios::trunc : std::ios::app));
  if (!out) return;
  // Lines end with CR LF, as the suite's log files always have.
  if (fresh) out << header << "\r\n\r\n";
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%d-%02d-%02d %02d:%02d:%02d ", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string entry;
  for (char c : plat::cutUtf8(message, kMaxLogLine)) {
    // The stream is binary and translates nothing, so an inner "a\nb" is turned into "a\r\nb" by
    // hand.
    if (c == '\n') entry += '\r';
    entry += c;
  }
  out << stamp << entry << "\r\n";
}

bool LoggingOn() {
  std::lock_guard lock(state().mutex);
  return state().on;
}

void SetLoggingOn(bool on) {
  std::lock_guard lock(state().mutex);
  state().on = on;
  // Logging can be switched on without InitLog; the folder is then filled in here, since entry
  // paths are built on it.
  if (state().folder.empty()) state().folder = suiteFolders().log;
}

std::string LogFileName() {
  std::lock_guard lock(state().mutex);
  return state().fileName;
}

void SetLogFileName(std::string_view fileName) {
  std::lock_guard lock(state().mutex);
  state().fileName = std::string(fileName);
}

fs::path LogFolder() {
  std::lock_guard lock(state().mutex);
  return state().folder;
}

// LogFileName returns a copy and has released the mutex before WriteLogLine takes it again.
void FrameLog(std::string_view message) { WriteLogLine(message, LogFileName()); }

}  // namespace frame
