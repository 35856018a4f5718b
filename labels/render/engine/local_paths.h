// Finding the file a path stored in a design or in merge data names. Such
// paths were often written on Windows ("C:\Labels\logo.jpg"):
//  - a drive letter stands for the folder the drive map gives that letter,
//    and a backslash separates folders;
//  - a relative path is looked for beside the design, then from the
//    current folder;
//  - where a name does not exist as written, a name in the same folder that
//    differs only in letter case is taken, as Windows would.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace ulvic {

// The existing file, or nothing.
std::optional<std::filesystem::path> findStoredFile(std::string_view storedPath,
                                                    const std::filesystem::path& designFolder);
std::optional<std::filesystem::path> findStoredFile(std::u16string_view storedPath,
                                                    const std::filesystem::path& designFolder);

}  // namespace ulvic
