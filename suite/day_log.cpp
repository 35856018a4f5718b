// The day-folder diagnostic log (see day_log.h).
#include "suite/day_log.h"

#include <fstream>

#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "suite/suite_folders.h"

namespace fs = std::filesystem;

namespace suite {
namespace {

// The log state of the program (see "program-wide" in day_log.h).
struct ProgramState {
  std::mutex mutex;
  bool on = false;
  std::string fileName;
  fs::path folder;
};

ProgramState& program() {
  static ProgramState state;
  return state;
}

// Whether the file already starts with `header` (else it is started afresh).
bool startsWithHeader(const fs::path& path, const std::string& header) {
  std::ifstream in(path, std::ios::binary);
  std::string first;
  if (!in || !std::getline(in, first)) return false;
  if (first.size() > kMaxLogLine) first.resize(kMaxLogLine);
  return first.find(header) != std::string::npos;
}

}  // namespace

bool debugLoggingOn() {
  const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, kMakerKey);
  return key && key->getDword(kDebugValue).value_or(0) != 0;
}

void appendDayLogEntry(const fs::path& logFolder, std::string_view fileName,
                       std::string_view message, const std::tm& local) {
  if (fileName.empty() || fileName.find('/') != std::string_view::npos || fileName == "." ||
      fileName == "..") {
    return;
  }
  const std::string header =
      plat::format("Create:%d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  const fs::path path = logFolder / plat::format("%02d", local.tm_mday) / std::string(fileName);
  const bool fresh = !startsWithHeader(path, header);

  std::string entry = fresh ? header + "\r\n\r\n" : std::string();
  entry += plat::logTimeStamp(local);
  entry += ' ';
  for (char c : plat::cutUtf8(message, kMaxLogLine)) {
    if (c == '\n') entry += '\r';
    entry += c;
  }
  entry += "\r\n";
  std::ofstream out(path, std::ios::binary | (fresh ? std::ios::trunc : std::ios::app));
  out.write(entry.data(), static_cast<std::streamsize>(entry.size()));
}

DayLog::DayLog(fs::path logFolder, std::string fileName, bool on)
    : folder_(std::move(logFolder)), fileName_(std::move(fileName)), on_(on) {}

void DayLog::write(std::string_view message) { writeAt(message, plat::localNow()); }

void DayLog::writeAt(std::string_view message, const std::tm& local) {
  if (!on_) return;
  std::lock_guard lock(mutex_);
  appendDayLogEntry(folder_, fileName_, message, local);
}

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

void WriteLogLineAt(std::string_view message, std::string_view fileName, const std::tm& local) {
  ProgramState& s = program();
  std::lock_guard lock(s.mutex);
  if (s.on) appendDayLogEntry(s.folder, fileName, message, local);
}

bool LoggingOn() {
  std::lock_guard lock(program().mutex);
  return program().on;
}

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

void ProgramLog(std::string_view message) { WriteLogLine(message, LogFileName()); }

}  // namespace suite
