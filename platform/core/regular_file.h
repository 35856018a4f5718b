// Regular files only: every reader of a path that a user, a job or another
// program names takes a regular file (a link to one counts) and refuses a
// FIFO, a device, a socket or a folder before it opens the path for reading,
// so that a named pipe never holds a reader for ever and a device file is
// never opened at all.
#pragma once

#include <filesystem>
#include <string>

#include "platform/core/unique_fd.h"

namespace plat {

// True when `path` names a regular file, checked with stat alone (nothing is
// opened). On false, `why` (when given) says what the path is instead:
// "<path> is a FIFO, not a regular file", "<path> does not exist", ...
bool isRegularFile(const std::filesystem::path& path, std::string* why = nullptr);

// Opens `path` read-only when it names a regular file: checked with stat
// first, then opened without blocking and without becoming a controlling
// terminal, and checked again on the open descriptor, so a FIFO put in the
// file's place between the two steps is refused too. The descriptor returned
// blocks as usual. An empty descriptor, with `why`, when the path is refused
// or cannot be opened.
UniqueFd openRegularFile(const std::filesystem::path& path, std::string* why = nullptr);

// True for a regular file (a link to one counts) that this user may run: the
// only kind of path a program start from outside input (a registry value)
// may name.
bool isExecutableFile(const std::filesystem::path& path);

}  // namespace plat
