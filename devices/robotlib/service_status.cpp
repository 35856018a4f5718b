// The robot library's status file (see service_status.h).
#include "devices/robotlib/service_status.h"

#include "platform/core/files.h"
#include "platform/core/ini.h"

namespace robotlib {
namespace {
constexpr const char* kFile = "robotlib-status.ini";

std::string oneLine(std::string_view text) {
  std::string line(text);
  for (char& ch : line) {
    if (ch == '\n' || ch == '\r') ch = ' ';
  }
  return line;
}
}  // namespace

void writeServiceStatus(const std::filesystem::path& world, std::string_view model,
                        std::string_view command, std::string_view status) {
  const std::string text = "[Service]\nModel=" + oneLine(model) + "\nCommand=" + oneLine(command) +
                           "\nStatus=" + oneLine(status) + "\n";
  // A status of the move in progress: no move waits for the disk to take it.
  plat::atomicReplace(world / kFile, text, nullptr, plat::Durability::InMemory);
}

ServiceStatus readServiceStatus(const std::filesystem::path& world) {
  const auto ini = plat::IniFile::load(world / kFile);
  return {ini.get("Service", "Model"), ini.get("Service", "Command"), ini.get("Service", "Status")};
}

}  // namespace robotlib
