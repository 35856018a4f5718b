// The copy of a disc's files and folders onto the hard disk, on a worker
// thread of its own. Only folders and regular files are copied: a link (to
// "/" or anywhere), a FIFO, a device or a socket on the disc is skipped and
// logged, never followed or opened. Holes of a sparse file stay holes. A
// file that cannot be copied is logged and the copy goes on; the copy then
// counts as failed. The copy stops at once when it is cancelled.
//
// Each file is written under a temporary name in its target folder and takes
// its own name only once it is whole, so a copy that fails (a read error, a
// full disk, the disc gone, a cancel) leaves a file it was to replace as it
// was. A copy killed mid-file leaves its temporary, which the next run
// removes (RemoveCopiesOfEndedRuns, platform/core/temporary_notes.h). Copies carry the disc's
// permission bits without the set-user-id, set-group-id and sticky bits and without write for group
// and others.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace brenlo {

struct TreeCopy {
  std::filesystem::path source, target;
  bool failIfExists = true;  // an existing target file is a failed file; else it is replaced
  const std::atomic<bool>* cancelled = nullptr;
  // Every byte copied so far, added here (read by the main thread).
  std::atomic<std::uint64_t>* copiedBytes = nullptr;
  // A line for the log ("File Copy Error :<path>", a skipped entry); called
  // on the copying thread.
  std::function<void(const std::string&)> log;
};

// Copies the tree; true when every file arrived and nothing was cancelled.
bool CopyTree(const TreeCopy& copy);

// Removes the temporaries that copies of runs no longer running left (a
// process killed mid-copy); returns them.
std::vector<std::filesystem::path> RemoveCopiesOfEndedRuns();

// Removes a folder with everything in it, read-only entries included,
// without following links out of it.
void DeleteDiscFolder(const std::filesystem::path& folder);

// The percent of `total` bytes that `copied` is, 0 to 100; a disc of no
// bytes is 100 once its copy ended.
int copyPercent(std::uint64_t copied, std::uint64_t total);

}  // namespace brenlo
