// The real-drive backend of the device layer, on libburn: a drive opened by
// its device path, either an optical drive ("/dev/sr0") or a libburn stdio
// pseudo-drive ("stdio:/path/to/file"), with the facts, writes, verify, blank
// and events the simulated backend gives, under the same Result codes.
//
// What a drive reports:
// - An optical drive: its disc's type by its profile (CD-R "CD-R", DVD+RW
//   "DVD+RW", ...), blank state, table of contents and free space as libburn
//   reads them. Overwritable discs (DVD+RW, DVD-RAM, formatted DVD-RW, BD-RE)
//   count as written when a volume starts at sector 16.
// - A stdio pseudo-drive stands for a DVD+RW in the drive: blank while its
//   file is missing or empty, otherwise written with one track as long as the
//   file; its free space is the file system's, at most a DVD's 2,295,104
//   sectors; its speeds are a DVD drive's 16x. Blanking empties the file.
//
// Writes are closed when they end (a later close session has nothing left to
// do); a disc that holds data takes no further track (NotBlank). A test write
// runs the whole write without recording. Progress events come from a
// library thread: write begin (40), write progress (12), write end (41);
// read progress (11) while verifying; write progress (12) while blanking.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "devices/burnlib/burn.h"

namespace burn {

// Opens the drive at `devicePath`; `letter` is the drive letter it answers
// to. NoDevice (with libburn's reason) when there is no such drive or it
// cannot be taken. `log` (may be empty) gets libburn's messages.
std::unique_ptr<Device> openLibburnDrive(const std::string& devicePath, char letter,
                                         EventCallback callback,
                                         std::function<void(std::string_view)> log, Result* result);

}  // namespace burn
