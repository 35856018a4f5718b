// The suite's registry key names and its fixed folders under the user's
// documents folder.
#pragma once

#include <filesystem>
#include <string>

namespace frame {

inline constexpr const char* kMakerKey = "SOFTWARE\\Velmora Systems";
inline constexpr const char* kProductKey = "SOFTWARE\\Velmora Systems\\Orvane Pro3";
inline constexpr const char* kApplicationsKey =
    "SOFTWARE\\Velmora Systems\\Orvane Pro3\\Applications";
inline constexpr const char* kRobotTreeKey = "SOFTWARE\\Velmora Systems\\ZRRoboter";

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

// Creates the temporary folder (the only suite folder the frame makes besides
// the log folders) and returns it.
std::filesystem::path makeTempFolder();

}  // namespace frame
