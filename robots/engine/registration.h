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
// The program of the highest registered version, when it is newer than our
// own, its file is an executable program and it is not `program` (the
// running one) by any path: the rule of every redirect of the suite, one step
// to the highest version and never a loop.
std::optional<std::filesystem::path> FindNewerVersion(const std::filesystem::path& program);

}  // namespace robots
