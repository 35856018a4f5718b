// The robots manager's registry tree as the tests read it: the report it
// publishes and the ids of the robots it lists. Header-only: a test that
// includes it links the registry library (plat_registry).
#pragma once

#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "suite/registry_keys.h"

namespace testenv {

// The "Robot Report" value ("Ready" once every robot is set up), or "".
inline std::string robotReport() {
  auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  return key ? key->getString("Robot Report").value_or("") : "";
}

// The ids of the robots in the tree, as its subkeys list them.
inline std::vector<std::string> robotIds() {
  auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  return key ? key->subkeyNames() : std::vector<std::string>{};
}

}  // namespace testenv
