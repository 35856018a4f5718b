// Dotted versions and the newer installed version (see newer_version.h).
#include "suite/newer_version.h"

#include <unistd.h>

#include <cctype>
#include <system_error>
#include <vector>

#include "platform/core/text.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace suite {
namespace {

// Splits dotted versions into numbers, compares them part by part, and searches a registry key's
// version subkeys for the highest one whose program can be run. The search skips names not above
// the best so far, checks the program of each remaining one, and compares the winner with the
// caller's own version last. Nothing is kept between calls.
std::vector<unsigned long long> versionParts(std::string_view version) {
  std::vector<unsigned long long> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = version.find('.', start);
    const std::string_view part =
        version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    unsigned long long value = 0;
    std::size_t i = 0;
    while (i < part.size() && part[i] == ' ') ++i;
    for (; i < part.size() && std::isdigit(static_cast<unsigned char>(part[i])); ++i)
      value = value < 1000000000000ull ? value * 10 + (part[i] - '0') : value;
    parts.push_back(value);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

// The program a version subkey names, when its file is an executable regular
// file (a path is at most 259 bytes, as the registry's readers keep it).
std::optional<fs::path> versionProgram(const plat::RegistryKey& key, const std::string& version) {
  const auto sub = key.openSubkey(version);
  if (!sub) return std::nullopt;
  const auto value = sub->getString();
  if (!value || value->empty()) return std::nullopt;
  const fs::path candidate(std::string(plat::cutUtf8(*value, 259)));
  std::error_code ec;
  if (!fs::is_regular_file(candidate, ec) || ::access(candidate.c_str(), X_OK) != 0)
    return std::nullopt;
  return candidate;
}

}  // namespace

int compareVersions(std::string_view a, std::string_view b) {
  const auto pa = versionParts(a);
  const auto pb = versionParts(b);
  for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    const auto x = i < pa.size() ? pa[i] : 0;
    const auto y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::optional<fs::path> findNewerVersion(const std::string& keyPath, std::string_view ownVersion) {
  const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, keyPath);
  if (!key) return std::nullopt;
  std::optional<std::string> highest;
  fs::path program;
  for (const std::string& name : key->subkeyNames()) {
    // Comparing first spares the registry and file checks for names that cannot win. An unusable
    // higher version never becomes `highest`, so a lower usable one still can.
    if (highest && compareVersions(name, *highest) <= 0) continue;  // the first of equals wins
    if (const auto usable = versionProgram(*key, name)) {
      highest = name;
      program = *usable;
    }
  }
  if (!highest || compareVersions(*highest, ownVersion) <= 0) return std::nullopt;
  return program;
}

}  // namespace suite
