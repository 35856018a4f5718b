// Start-up and registration (see app_registration.h).
#include "frame/app_registration.h"

#include <unistd.h>

#include <cctype>
#include <fstream>
#include <system_error>

#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"

namespace fs = std::filesystem;

namespace frame {
namespace {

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

std::string appKeyPath(const suite::AppInfo& app) {
  return std::string(suite::kApplicationsKey) + "\\" + app.appKey;
}

// The program a version subkey names, when its file is an executable regular
// file.
std::optional<fs::path> versionProgram(const plat::RegistryKey& appKey,
                                       const std::string& version) {
  const auto sub = appKey.openSubkey(version);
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

bool hasInitArgument(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg == "INIT" || arg == "-INIT") return true;
  return false;
}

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

void RegisterVersionKey(const suite::AppInfo& app, const fs::path& programPath) {
  const std::string path = appKeyPath(app) + "\\" + app.version;
  if (const auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, path))
    key->setString({}, programPath.string());
}

void RegisterAppInfo(const suite::AppInfo& app, const fs::path& programPath) {
  const auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, appKeyPath(app));
  if (!key) return;  // a start never fails because of the registry
  key->setString({}, programPath.string());
  key->setString("Title", app.appKey);
  key->setString("Default Text", app.defaultText);
  key->setString("Type", app.type);
}

std::optional<fs::path> FindNewerVersion(const suite::AppInfo& app) {
  const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, appKeyPath(app));
  if (!key) return std::nullopt;
  std::optional<std::string> highest;
  fs::path program;
  for (const std::string& name : key->subkeyNames()) {
    if (highest && compareVersions(name, *highest) <= 0) continue;  // the first of equals wins
    if (const auto usable = versionProgram(*key, name)) {
      highest = name;
      program = *usable;
    }
  }
  if (!highest || compareVersions(*highest, app.version) <= 0) return std::nullopt;
  return program;
}

StartDecision startUp(const suite::AppInfo& app, const std::vector<std::string>& args,
                      const fs::path& programPath) {
  RegisterVersionKey(app, programPath);
  if (const auto newer = FindNewerVersion(app)) {
    std::error_code ec;
    const bool same = fs::equivalent(*newer, programPath, ec);
    std::ifstream probe(*newer, std::ios::binary);
    if (!same && probe) {
      const auto started = plat::startProgram(*newer, args, plat::Show::Normal);
      if (started.started) return StartDecision::HandedOver;
    }
  }
  RegisterAppInfo(app, programPath);
  if (hasInitArgument(args)) return StartDecision::Registered;
  return StartDecision::Run;
}

}  // namespace frame
