// The robots manager's registration keys (see registration.h).
#include "robots/engine/registration.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"

namespace robots {
namespace {

std::vector<long> versionParts(std::string_view text) {
  std::vector<long> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) dot = text.size();
    parts.push_back(plat::leadingNumber<long>(text.substr(start, dot - start), 0).value_or(0));
    start = dot + 1;
  }
  return parts;
}

// True when `candidate` is a newer version than `own`: the first differing
// part decides; parts beyond the own version's length do not count.
bool isNewer(std::string_view candidate, std::string_view own) {
  const auto c = versionParts(candidate);
  const auto o = versionParts(own);
  for (std::size_t i = 0; i < o.size() && i < c.size(); ++i) {
    if (c[i] < o[i]) return false;
    if (c[i] > o[i]) return true;
  }
  return false;
}

}  // namespace

void RegisterRobotManager(const std::filesystem::path& program) {
  const std::string path = program.string();
  if (auto versions = plat::RegistryKey::create(
          plat::RegRoot::CurrentUser,
          std::string(suite::kHarnelVersionKey) + "\\" + suite::kHarnelVersion)) {
    versions->setString("", path);
  }
  if (auto tree = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey)) {
    tree->setString("", path);
  }
}

std::optional<std::filesystem::path> FindNewerVersion() {
  auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kHarnelVersionKey);
  if (!key) return std::nullopt;
  for (const std::string& sub : key->subkeyNames()) {
    if (!isNewer(sub, suite::kHarnelVersion)) continue;
    auto version = key->openSubkey(sub);
    if (!version) continue;
    const std::string path = version->getString().value_or("");
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) return path;
  }
  return std::nullopt;
}

}  // namespace robots
