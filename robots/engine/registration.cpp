// The robots manager's registration keys (see registration.h).
#include "robots/engine/registration.h"

#include <string>
#include <system_error>

#include "platform/registry/registry.h"
#include "suite/newer_version.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"

namespace robots {

// The two keys are written independently: when one cannot be created it is skipped without a
// report, and the other is still tried.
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

std::optional<std::filesystem::path> FindNewerVersion(const std::filesystem::path& program) {
  const std::string versions(suite::kHarnelVersionKey);
  // Creates the versions key when it is absent; if that fails, the search ends with no result.
  if (!plat::RegistryKey::create(plat::RegRoot::CurrentUser, versions)) return std::nullopt;
  const auto newer = suite::findNewerVersion(versions, suite::kHarnelVersion);
  std::error_code ec;
  // The empty result is ruled out before it is dereferenced. The equivalence test catches the same
  // file under a different path, and with the error code a failed comparison counts as different
  // instead of throwing.
  if (!newer || *newer == program || std::filesystem::equivalent(*newer, program, ec)) {
    return std::nullopt;
  }
  return newer;
}

}  // namespace robots
