// The robots manager's own keys: its version key, the robot tree's default
// value (both the program's path), and the search for a newer installed
// version. Used by the start before any window or robot exists.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace robots {

// The version key and the tree's default value, both the program's path.
void RegisterRobotManager(const std::filesystem::path& program);
// A registered version newer than our own whose program file exists.
std::optional<std::filesystem::path> FindNewerVersion();

}  // namespace robots
