// Finding the files that stored paths name.
#include "labels/render/engine/local_paths.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "labels/render/engine/drive_folder.h"
#include "platform/core/text.h"

namespace fs = std::filesystem;

namespace ulvic {
namespace {

// Resolves a stored path to a regular file on disk. The UTF-16 overload converts its text and
// calls the UTF-8 one, which chooses a starting folder from the form of the path and lets
// lookUpIgnoringCase walk down from there name by name. Nothing is remembered between calls, and a
// file system error counts as "not found".
bool isRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// `relative` below `base`, each missing name matched without regard to case.
std::optional<fs::path> lookUpIgnoringCase(const fs::path& base, const fs::path& relative) {
  fs::path found = base;
  for (const fs::path& part : relative) {
    const fs::path exact = found / part;
    std::error_code ec;
    // The spelling as stored wins over a match by case. "." and ".." are taken as they are,
    // because a directory listing leaves them out.
    if (fs::exists(exact, ec) || part == "." || part == "..") {
      found = exact;
      continue;
    }
    const std::string wanted = plat::foldCase(part.string());
    std::optional<fs::path> match;
    // If several names differ only in case, the first one listed is taken.
    for (fs::directory_iterator it(found, ec), end; !ec && it != end; it.increment(ec)) {
      if (plat::foldCase(it->path().filename().string()) == wanted) {
        match = it->path();
        break;
      }
    }
    if (!match) return std::nullopt;
    found = *match;
  }
  return isRegularFile(found) ? std::optional(found) : std::nullopt;
}

}  // namespace

std::optional<fs::path> findStoredFile(std::string_view storedPath, const fs::path& designFolder) {
  if (storedPath.empty()) return std::nullopt;
  std::string text(storedPath);
  // Tried before the backslashes are replaced, since a POSIX file name may contain one.
  if (text.front() == '/' && isRegularFile(text)) return fs::path(text);
  const bool driveLetter =
      text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
  std::replace(text.begin(), text.end(), '\\', '/');
  if (driveLetter) {
    const auto folder = driveLetterFolder(text[0]);
    if (!folder) return std::nullopt;
    // Without relative_path the leading "/" would restart the walk at the root:
    // "C:\Labels\logo.jpg" must become "Labels/logo.jpg" below the drive's folder.
    return lookUpIgnoringCase(*folder, fs::path(text.substr(2)).relative_path());
  }
  const fs::path path(text);
  if (path.is_absolute()) return lookUpIgnoringCase("/", path.relative_path());
  if (auto found = lookUpIgnoringCase(designFolder, path)) return found;
  std::error_code ec;
  return lookUpIgnoringCase(fs::current_path(ec), path);
}

std::optional<fs::path> findStoredFile(std::u16string_view storedPath,
                                       const fs::path& designFolder) {
  return findStoredFile(plat::utf16ToUtf8(storedPath), designFolder);
}

}  // namespace ulvic
