// The data burner's job: the settings of a data job file and the disc tree its
// DATA and FILE lines describe.
//
// Reading follows the job file codec (the value is everything after the
// first '=', leading blanks dropped); a line with an empty value is skipped,
// never the end of the job. Every entry that cannot go on the disc is
// reported: a missing source fails the load (or, with "IGNORE MISSING FILE",
// is left out and listed in `skipped`); a FIFO, device file or socket, a
// name that a disc cannot hold, and a file where a folder must be fail the
// load with a message naming the entry.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "suite/jobfile.h"

namespace trimbel {

struct DiscNode {
  bool folder = true;
  std::u16string name;
  std::string source;  // files only (a plain string: a path object costs more)
  std::vector<std::unique_ptr<DiscNode>> children;
};

// File-system codes of the "FILESYSTEM" values.
enum FileSystemCode { kIsoLevel1 = 0, kIsoLevel2 = 1, kJoliet = 2, kUdf = 3 };

struct DataJob {
  std::u16string label = u"My disc";
  int discClass = 255;  // "CD" 0, "DVD" 1, "DVD DL" 2, "BD" 3, "BD DL" 4, "BD XL" 5
  std::string discText;
  std::string speed;  // the job file's SPEED, kept and not used
  bool ignoreMissing = false;
  bool testWrite = false;
  bool realWrite = true;
  bool verify = false;
  int fileSystem = kUdf;
  DiscNode root;
  // Trace lines ("File: ...") as they come; none are kept, since a job may
  // name a million files.
  std::function<void(const std::string&)> trace;
  std::vector<std::string> skipped;  // sources left out with IGNORE MISSING FILE
};

struct LoadResult {
  bool ok = false;
  std::string error;  // what failed, for the log
};

// Applies the lines of a job file to `job`.
LoadResult loadContent(const std::vector<jobfile::Line>& lines, DataJob& job);
// Reads the job file and applies it.
LoadResult loadContentFromFile(const std::filesystem::path& path, DataJob& job);

// Whether UTF-16 name `a` sorts before `b` (upper-cased code units; a name
// that starts the other sorts first).
bool sortsBefore(std::u16string_view a, std::u16string_view b);

// The files and folders below the root (not counting the root).
std::size_t countEntries(const DiscNode& node);

}  // namespace trimbel
