// The unload journal of a robot: the writers and printers whose finished
// disc has been counted into its job and whose unload has not been answered
// yet, and the burned discs of labelled jobs that wait for, or lie in, a
// printer. It lives beside the robot's jobs in the queue folder, one small
// file per device (".unloads.E" for a writer, ".unloads.printer-<name>" for
// a printer: the drive or printer name, the job's done discs with this
// disc, the job's state file name, and a mark for a disc still to print),
// written atomically before the job's count, so a queue manager that ends
// at any moment knows at its next start which disc in a device is a
// finished copy, whether that copy is already in the job's count, which
// burned disc still waits for its label, and which job a disc loaded into a
// writer was meant for. A printer's entry for a disc whose move into it has
// not been answered also names the writer the disc comes from, so the next
// start asks that writer's drive where the disc is.
// One file per writer keeps every change to one write: an entry is added
// without reading the others and removed by deleting its file.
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
  // "" a counted copy; kToPrint a burned disc of a labelled job, neither
  // printed nor counted yet; kPrinted a printed copy in a printer, counted,
  // whose label design has not moved on yet; kLoaded a disc loaded into a
  // writer for the job and not burned yet.
  std::string mark{};
  // A printer's disc to print whose move from this writer ("E:") has not
  // been answered; empty otherwise.
  std::string source{};
  static constexpr const char* kToPrint = "print";
  static constexpr const char* kPrinted = "printed";
  static constexpr const char* kLoaded = "loaded";
};

class UnloadJournal {
 public:
  // The file of a device's entry (a drive "E:" or a printer's name) in a
  // robot's queue folder.
  static std::filesystem::path pathFor(const std::filesystem::path& queueFolder,
                                       const std::string& drive);

  // Every entry of the queue folder; nothing when there is none. Files that
  // do not parse are skipped. The single journal file (".unloads") that
  // earlier versions kept for all writers is taken over into the writers'
  // files here.
  static std::vector<UnloadEntry> read(const std::filesystem::path& queueFolder);
  // Writes (or replaces) the device's entry; false when it could not be
  // written (or the name cannot be kept on a line).
  static bool add(const std::filesystem::path& queueFolder, const UnloadEntry& entry);
  // Removes the device's entry.
  static void remove(const std::filesystem::path& queueFolder, const std::string& drive);
};

}  // namespace kestrin
