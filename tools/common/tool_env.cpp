// Registration, suite folders, day log and library log names of the tools.
#include "tools/common/tool_env.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"

namespace tools {
namespace {

using plat::format;
using plat::localNow;
using plat::logTimeStamp;

std::filesystem::path dayFolder(const std::filesystem::path& logFolder, const std::tm& tm) {
  char day[8];
  std::snprintf(day, sizeof day, "%02d", tm.tm_mday);
  return logFolder / day;
}

}  // namespace

bool registerProgramPath(std::string_view keyName) {
  auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                       std::string(kMakerKey) + "\\" + std::string(keyName));
  if (!key) return false;
  const auto current = key->getString();
  if (current && !current->empty()) return true;
  return key->setString({}, plat::programPath().string());
}

std::filesystem::path createSuiteFolders() {
  std::error_code ec;
  const auto maker = plat::documentsFolder() / "Velmora Systems";
  std::filesystem::create_directories(maker / "Temp", ec);
  const auto logFolder = maker / "ZRLOG";
  for (int day = 1; day <= 31; ++day) {
    char name[8];
    std::snprintf(name, sizeof name, "%02d", day);
    std::filesystem::create_directories(logFolder / name, ec);
  }
  return logFolder;
}

bool debugLoggingOn() {
  auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, kMakerKey);
  if (!key) return false;
  const auto debug = key->getDword("Debug");
  return debug && *debug != 0;
}

DayLog::DayLog(std::filesystem::path logFolder, std::string fileName, bool on)
    : folder_(std::move(logFolder)), fileName_(std::move(fileName)), on_(on) {}

void DayLog::write(std::string_view message) {
  if (!on_ || fileName_.empty()) return;
  std::lock_guard lock(mutex_);
  const std::tm tm = localNow();
  const auto path = dayFolder(folder_, tm) / fileName_;
  const std::string header =
      format("Create:%d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  bool append = false;
  {
    std::ifstream in(path, std::ios::binary);
    std::string first;
    if (in && std::getline(in, first)) append = first.find(header) != std::string::npos;
  }
  std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  if (!out) return;
  if (!append) out << header << "\r\n\r\n";
  // Entries are kept to one line buffer's worth, as the other programs' logs.
  out << logTimeStamp(tm) << ' ' << message.substr(0, 2000) << "\r\n";
}

std::filesystem::path startToolLibraryLog(const std::filesystem::path& logFolder,
                                          std::string_view prefix, bool on) {
  if (!on) return {};
  const std::tm tm = localNow();
  const auto path =
      dayFolder(logFolder, tm) /
      (std::string(prefix) + format("_%02d%02d%02d.log", tm.tm_hour, tm.tm_min, tm.tm_sec));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << logTimeStamp(tm) << "\n";
  return out ? path : std::filesystem::path{};
}

std::filesystem::path startNumberedLibraryLog(const std::filesystem::path& logFolder,
                                              std::string_view prefix, bool on) {
  if (!on) return {};
  const std::tm tm = localNow();
  const std::string today = format("%d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  const auto folder = dayFolder(logFolder, tm);
  for (int n = 1; n < 1000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%03d.log", n);
    const auto path = folder / (std::string(prefix) + name);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      std::ifstream in(path, std::ios::binary);
      char head[32] = {};
      in.read(head, sizeof head);
      if (std::string(head, static_cast<std::size_t>(in.gcount())).find(today) !=
          std::string::npos) {
        continue;
      }
      std::filesystem::remove(path, ec);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << logTimeStamp(tm) << "\n";
    return out ? path : std::filesystem::path{};
  }
  return {};
}

void debugPause() {
  std::printf("\nPress any key to exit ...");
  std::fflush(stdout);
  (void)std::getchar();
}

}  // namespace tools
