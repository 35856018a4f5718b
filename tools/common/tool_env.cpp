// Registration and library log names of the tools.
#include "tools/common/tool_env.h"

#include <cstdio>
#include <fstream>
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
    const auto path = folder / (std::string(prefix) + format("%03d.log", n));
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
