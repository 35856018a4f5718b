// The folder a Windows drive letter in a stored path stands for here: the
// one place where the label renderer asks the drive map.
#pragma once

#include <filesystem>
#include <optional>

namespace ulvic {

std::optional<std::filesystem::path> driveLetterFolder(char letter);

}  // namespace ulvic
