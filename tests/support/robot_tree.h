// The robots manager's registry tree as the tests read it: the report it
// publishes and the ids of the robots it lists. Header-only: a test that
// includes it links the registry library (plat_registry).
#pragma once

#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "tests/support/test_env.h"

namespace testenv {

// The "Robot Report" value ("Ready" once every robot is set up), or "".
inline std::string robotReport() {
  auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  return key ? key->getString("Robot Report").value_or("") : "";
}

// Clears the report before a start of the robots manager, so that a wait
// for "Ready" waits for that start: a killed one leaves its "Ready" behind.
inline void clearRobotReport() {
  plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey)
      ->setString("Robot Report", "");
}

// The ids of the robots in the tree, as its subkeys list them.
inline std::vector<std::string> robotIds() {
  auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  return key ? key->subkeyNames() : std::vector<std::string>{};
}

// Registers the built worker tools, the disc grabber and the audio burner
// under their keys, as an installation does, so that a program running
// inside a test (whose program folder is not the tools') finds them.
inline void registerToolPaths() {
  const std::pair<const char*, const char*> tools[] = {
      {suite::toolkeys::kTestrel, "Testrel"}, {suite::toolkeys::kEraser, "Eraser"},
      {suite::toolkeys::kGrevik, "Grevik"},   {suite::toolkeys::kCorvath, "Corvath"},
      {suite::toolkeys::kSundral, "Sundral"}, {suite::toolkeys::kTrimbel, "Trimbel"}};
  for (const auto& [key, program] : tools)
    plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::makerSubkey(key))
        ->setString({}, testenv::program(program).string());
}

}  // namespace testenv
