// Dotted versions, and the redirect of a start to a newer installed version
// of the same program. Every start that redirects asks the same question of
// the same registry: a key whose subkeys are named by version, each with the
// path of that version's program as its default value.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace suite {

// Compares dotted versions part by part, each part read as its leading
// decimal number ("14 Beta" is 14); missing parts count as 0.
// Negative, 0 or positive like strcmp.
int compareVersions(std::string_view a, std::string_view b);

// The program of the highest version registered under `keyPath` whose file is
// an executable regular file, when that version is newer than `ownVersion`.
// The highest usable version is taken in one step, whatever order the
// versions are listed in: the program it names finds itself, so a redirect
// can never loop.
std::optional<std::filesystem::path> findNewerVersion(const std::string& keyPath,
                                                      std::string_view ownVersion);

}  // namespace suite
