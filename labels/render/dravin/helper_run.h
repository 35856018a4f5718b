// One run of the render helper: registration of its path and version, and
// the cutting of the source picture into a disc-shaped BMP at the target.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "labels/render/dravin/helper_arguments.h"

namespace dravin {

inline constexpr const char* kHelperKey = "SOFTWARE\\Velmora Systems\\ZRDravin";
inline constexpr const char* kHelperVersion = "3.0.2.1";

// The version key "<helper key>\3.0.2.1" with this program's path.
void registerVersion(const std::filesystem::path& program);
// The helper key's default value: this program's path.
void registerPath(const std::filesystem::path& program);
// The program of a registered version newer than this one, when its file
// is an executable other than this program.
std::optional<std::filesystem::path> newerVersion(const std::filesystem::path& program);

using Log = std::function<void(const std::string&)>;

// Loads the source (BMP or JPEG, told by its first bytes), cuts it and
// writes it to the target (through "<target>~", renamed into place).
// False, with the reason logged, when there is no output.
bool renderDiscShape(const HelperArguments& arguments, const Log& log);

}  // namespace dravin
