// The robots manager's registration keys (see registration.h).
#include "robots/engine/registration.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

namespace robots {
namespace {

std::vector<long> versionParts(std::string_view text) {
  std::vector<long> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) dot = text.size();
    long n = 0;
    for (std::size_t i = start; i < dot && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      n = std::min(n * 10 + (text[i] - '0'), 1000000L);
    }
    parts.push_back(n);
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
          std::string(kHarnelVersionKey) + "\\" + std::string(kHarnelVersion))) {
    versions->setString("", path);
  }
  if (auto tree = plat::RegistryKey::create(plat::RegRoot::CurrentUser, kRobotRegistry)) {
    tree->setString("", path);
  }
}

std::optional<std::filesystem::path> FindNewerVersion() {
  auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, kHarnelVersionKey);
  if (!key) return std::nullopt;
  for (const std::string& sub : key->subkeyNames()) {
    if (!isNewer(sub, kHarnelVersion)) continue;
    auto version = key->openSubkey(sub);
    if (!version) continue;
    const std::string path = version->getString().value_or("");
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) return path;
  }
  return std::nullopt;
}

}  // namespace robots
