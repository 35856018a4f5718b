// Names the robot-drive programs give the files and folders they make from a
// disc's title: the title made safe for a file name (SanitizeTitle), and a
// name in a folder that no other writer, and no other program, can get too
// (claimName: "VOL1.iso", else "VOL1(1).iso", "VOL1(2).iso", ...). A name
// is claimed by creating it exclusively, so two claims never share one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace single {

// Makes `title` safe as a file name, in place; true when it changed it. An
// empty title becomes "Unnamed". Each of " * / : < > ? \ | becomes '_', and
// when any was replaced an '_' is put in front of the whole name ("A:B"
// becomes "_A_B"). Control characters count as such characters too, the
// names "." and ".." (which would name a folder, not a new file) get the
// '_' in front, and a title longer than kMaxTitleBytes is cut on a
// character boundary.
inline constexpr std::size_t kMaxTitleBytes = 200;
bool SanitizeTitle(std::string& title);

// What claimName makes in the folder: an empty file or a new folder.
enum class ClaimKind { File, Folder };

// Claims `<stem><extension>` in `folder`, or, when that name exists (as a
// file, folder or link), `<stem>(n)<extension>` for n = 1, 2, ...: the first
// name that is free is created (an empty file with O_EXCL, or a folder with
// mkdir), so it is this caller's alone. `alsoTaken`, when set, names a
// further reason a stem is taken (other files a program makes from one
// stem). Nothing when the folder cannot take a new name (`error` says why).
std::optional<std::filesystem::path> claimName(
    const std::filesystem::path& folder, const std::string& stem, const std::string& extension,
    ClaimKind kind, std::string* error = nullptr,
    const std::function<bool(const std::string& stem)>& alsoTaken = {});

// The numbered stem claimName tries for n (n = 0: the stem itself).
std::string numberedStem(const std::string& stem, int n);

}  // namespace single
