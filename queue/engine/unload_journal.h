// The unload journal of a robot: the writers and printers whose finished
// disc has been counted into its job and whose unload has not been answered
// yet, and the printers that hold a burned disc still to be printed. It lives
// beside the robot's jobs in the queue folder (".unloads", one line per
// device: the drive or printer name, the job's done discs with this disc,
// the job's state file name, and a mark for a disc in a printer) and
// is written atomically before the job's count, so a queue manager that ends
// at any moment knows at its next start which disc in a device is a finished
// copy, whether that copy is already in the job's count, and which burned
// disc waits in a printer for its label.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrin {

struct UnloadEntry {
  std::string drive;          // "E:", or a printer's name
  std::int32_t doneWith = 0;  // the job's done discs once this disc counts
  std::string stateFile;      // the job's state file name (no folder)
  // "" a counted copy; kToPrint a burned disc in a printer, neither printed
  // nor counted yet; kPrinted a printed copy, counted, whose label design
  // has not been advanced yet.
  std::string mark;
  static constexpr const char* kToPrint = "print";
  static constexpr const char* kPrinted = "printed";
};

class UnloadJournal {
 public:
  // The journal of a robot's queue folder.
  static std::filesystem::path pathFor(const std::filesystem::path& queueFolder);

  // Every entry; nothing for a missing or unreadable file. Lines that do not
  // parse are skipped.
  static std::vector<UnloadEntry> read(const std::filesystem::path& file);
  // Adds (or replaces) the drive's entry; false when it could not be written.
  static bool add(const std::filesystem::path& file, const UnloadEntry& entry);
  // Removes the drive's entry (the file goes with its last entry).
  static void remove(const std::filesystem::path& file, const std::string& drive);
};

}  // namespace kestrin
