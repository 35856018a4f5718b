// Safe titles and exclusive names; see disc_names.h.
#include "frontends/common/disc_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace single {

namespace {

bool refusedCharacter(unsigned char c) {
  return c < 0x20 || c == 0x7f || std::strchr("\"*/:<>?\\|", c) != nullptr;
}

// Cuts `text` to at most `bytes` without splitting a UTF-8 sequence. A
// sequence is at most four bytes: continuation bytes that no lead byte
// starts within them are no character of UTF-8 (a title of other bytes) and
// are cut where the bound falls.
void cutOnCharacter(std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return;
  const auto continuation = [&](std::size_t at) {
    return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  };
  std::size_t end = bytes;
  while (end > 0 && bytes - end < 3 && continuation(end)) --end;
  if (continuation(end)) end = bytes;
  text.resize(end);
}

}  // namespace

bool SanitizeTitle(std::string& title) {
  if (title.empty()) {
    title = "Unnamed";
    return true;
  }
  bool changed = false;
  for (char& c : title) {
    if (refusedCharacter(static_cast<unsigned char>(c))) {
      c = '_';
      changed = true;
    }
  }
  if (changed || title == "." || title == "..") {
    title.insert(title.begin(), '_');
    changed = true;
  }
  if (title.size() > kMaxTitleBytes) {
    cutOnCharacter(title, kMaxTitleBytes);
    changed = true;
  }
  if (title.empty()) title = "Unnamed";  // whatever the bytes, the disc has a name
  return changed;
}

std::string numberedStem(const std::string& stem, int n) {
  return n == 0 ? stem : stem + "(" + std::to_string(n) + ")";
}

std::optional<std::filesystem::path> claimName(
    const std::filesystem::path& folder, const std::string& stem, const std::string& extension,
    ClaimKind kind, std::string* error,
    const std::function<bool(const std::string& stem)>& alsoTaken) {
  // A bound no folder reaches in use; it ends a loop on a folder that
  // refuses every name for a reason other than "exists".
  constexpr int kMaxNumber = 100000;
  for (int n = 0; n < kMaxNumber; ++n) {
    const std::string candidate = numberedStem(stem, n);
    if (alsoTaken && alsoTaken(candidate)) continue;
    const std::filesystem::path path = folder / (candidate + extension);
    int rc;
    if (kind == ClaimKind::Folder) {
      rc = ::mkdir(path.c_str(), 0777);
    } else {
      rc = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
      if (rc >= 0) rc = ::close(rc);
    }
    if (rc == 0) return path;
    if (errno != EEXIST) {
      if (error) *error = path.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
  }
  if (error) *error = folder.string() + ": no free name for " + stem;
  return std::nullopt;
}

}  // namespace single
