// Start-up and registration (see app_registration.h).
#include "frame/app_registration.h"

#include <fstream>
#include <system_error>

#include "platform/core/process.h"
#include "platform/registry/registry.h"
#include "suite/newer_version.h"
#include "suite/registry_keys.h"

namespace fs = std::filesystem;

namespace frame {
namespace {

// Base path of the program's keys: the registration functions write at or below it, and the search
// for newer versions starts from it.
std::string appKeyPath(const suite::AppInfo& app) {
  return std::string(suite::kApplicationsKey) + "\\" + app.appKey;
}

}  // namespace

// The comparison is exact and case-sensitive, so "-init" does not count.
bool hasInitArgument(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg == "INIT" || arg == "-INIT") return true;
  return false;
}

void RegisterVersionKey(const suite::AppInfo& app, const fs::path& programPath) {
  const std::string path = appKeyPath(app) + "\\" + app.version;
  // The empty name addresses the key's default value. If the key cannot be created, the step is
  // skipped silently.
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
  return suite::findNewerVersion(appKeyPath(app), app.version);
}

StartDecision startUp(const suite::AppInfo& app, const std::vector<std::string>& args,
                      const fs::path& programPath) {
  RegisterVersionKey(app, programPath);
  if (const auto newer = FindNewerVersion(app)) {
    std::error_code ec;
    // With the error code, a failed comparison gives false instead of throwing; the probe below
    // then decides whether the file can be opened.
    const bool same = fs::equivalent(*newer, programPath, ec);
    std::ifstream probe(*newer, std::ios::binary);
    if (!same && probe) {
      const auto started = plat::startProgram(*newer, args, plat::Show::Normal);
      // If the newer program does not start, control falls through and this version carries on.
      if (started.started) return StartDecision::HandedOver;
    }
  }
  // Reached only without a hand-over, so an older version that hands over leaves the Applications
  // entry untouched. INIT is tested afterwards because an installation run must register first.
  RegisterAppInfo(app, programPath);
  if (hasInitArgument(args)) return StartDecision::Registered;
  return StartDecision::Run;
}

}  // namespace frame
