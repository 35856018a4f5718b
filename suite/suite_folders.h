// The suite's fixed folders under the user's documents folder.
#pragma once

#include <filesystem>

namespace suite {

struct SuiteFolders {
  std::filesystem::path documents;  // the user's documents folder
  std::filesystem::path maker;      // <Documents>/Velmora Systems
  std::filesystem::path temp;       // <Documents>/Velmora Systems/Temp
  std::filesystem::path log;        // <Documents>/Velmora Systems/ZRLOG
  std::filesystem::path myJobs;     // <Documents>/Velmora Systems/Orvane Pro 3/My Jobs
  std::filesystem::path queue;      // <Documents>/Velmora Systems/Temp/Orvane Pro 3/Queue
  std::filesystem::path history;    // the queue folder's "History"
};

// The folders, computed from the documents folder; nothing is created.
SuiteFolders suiteFolders();

// Creates the temporary folder and returns it.
std::filesystem::path makeTempFolder();

// The suite's work folder on another file system (`root`, a fixed drive's
// folder), for work files the temporary folder has no room for: the same
// two names as the temporary folder's, "<root>/Velmora Systems/Temp". Not
// created.
std::filesystem::path workFolderOn(const std::filesystem::path& root);
// Whether `file` lies directly in the temporary folder or in a work folder
// on another file system: a file there is the suite's own, which the
// program that finished with it may remove.
bool inWorkFolder(const std::filesystem::path& file);

// Creates "Velmora Systems", its "Temp", the log folder "ZRLOG" and the day
// folders "01" to "31" of the day logs; returns the log folder. Failures are
// ignored: a log then simply finds no folder.
std::filesystem::path createLogFolders();

}  // namespace suite
