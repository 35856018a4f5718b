// The unload journal of a robot: the writers whose finished disc has been
// counted into its job and whose unload has not been answered yet. It lives
// beside the robot's jobs in the queue folder, one small file per writer
// (".unloads.E": drive, the job's done discs with this disc, the job's state
// file name), written atomically before the job's count, so a queue manager
// that ends at any moment knows at its next start which disc in a writer is
// a finished copy, and whether that copy is already in the job's count.
// One file per writer keeps every change to one write: an entry is added
// without reading the others and removed by deleting its file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrin {

struct UnloadEntry {
  std::string drive;          // "E:"
  std::int32_t doneWith = 0;  // the job's done discs once this disc counts
  std::string stateFile;      // the job's state file name (no folder)
};

class UnloadJournal {
 public:
  // The file of a drive's entry in a robot's queue folder.
  static std::filesystem::path pathFor(const std::filesystem::path& queueFolder,
                                       const std::string& drive);

  // Every entry of the queue folder; nothing when there is none. Files that
  // do not parse are skipped. The single journal file (".unloads") that
  // earlier versions kept for all writers is taken over into the writers'
  // files here.
  static std::vector<UnloadEntry> read(const std::filesystem::path& queueFolder);
  // Writes (or replaces) the drive's entry; false when it could not be written.
  static bool add(const std::filesystem::path& queueFolder, const UnloadEntry& entry);
  // Removes the drive's entry.
  static void remove(const std::filesystem::path& queueFolder, const std::string& drive);
};

}  // namespace kestrin
