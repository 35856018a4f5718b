// The queue folders: one folder per robot, named by the robot id (the
// robot's key name under "SOFTWARE\Velmora Systems\ZRRoboter"), inside
// <Documents>/Velmora Systems/Temp/Orvane Pro 3/Queue, and the "History"
// folder beside them. A job belongs to the robot whose folder holds its file.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

inline constexpr const char* kHistoryName = "History";

struct QueueFolder {
  // The "Queue" folder and the history folder (not created).
  static std::filesystem::path root();
  static std::filesystem::path history();
  // The folder of a robot id (not created); empty for an id that cannot be a
  // folder name (see isUsableRobotId).
  static std::filesystem::path forRobot(std::string_view robotId);
  // Non-empty, not "." or "..", no '/', no NUL, not "History".
  static bool isUsableRobotId(std::string_view robotId);

  // Creates "Orvane Pro 3", "Queue" and the named folder one level at a time;
  // folders that exist stay. Returns the folder, empty on failure.
  static std::filesystem::path ensure(std::string_view robotIdOrHistory);

  // The robot id of a job file that lies directly in a robot's queue folder
  // (links resolved, so a path that only looks like it is refused); nothing
  // for a file anywhere else, the history folder included.
  static std::optional<std::string> robotIdOfJobFile(const std::filesystem::path& jobFile,
                                                     std::string* error = nullptr);

  // Removes every entry of the queue folder, other than names beginning with
  // '.' and "History", that is a folder holding nothing but names beginning
  // with '.'. A queue folder that cannot be listed is left alone. The folders
  // named in `keep` (the robots of the robot tree, whose queues are made at
  // once anyway) stay: a front end may be writing its first job into one of
  // them right now, and removing it under the front end would lose the job.
  static void removeEmptyRobotFolders(const std::vector<std::string>& keep = {});

  // Removes the temporary files a killed run left in the robots' queue
  // folders and the history folder (a file written atomically is first a
  // "." + name + "." + 10 characters + ".tmp" beside it): those of job state
  // files and of the unload journal, which only the queue manager writes,
  // and those of burn result files older than `resultAge` (a burner that
  // still runs may be writing one). Nothing else is touched. Returns the
  // files removed.
  static std::vector<std::filesystem::path> removeLeftoverTemporaries(
      std::chrono::seconds resultAge = std::chrono::seconds(10));

  // The job files of a robot's folder that have no state file beside them,
  // sorted by name (the front ends name them by time): regular files named
  // "*.ovj", not beginning with '.'. A front end writes a job file whole
  // under a temporary name beginning with '.' and then gives it its name, so
  // every file listed here is complete: a job handed over whose reading the
  // queue manager did not live to do, or one a front end is about to hand
  // over.
  static std::vector<std::filesystem::path> jobFilesWithoutState(
      const std::filesystem::path& folder);
  // Whether a job file reached the history already: the history holds the
  // state file of its name, and that state file names this job file (a job
  // file is removed just before its state file moves, so only a file of an
  // earlier version can be left so).
  static bool jobFileInHistory(const std::filesystem::path& jobFile);

  // The state files of a folder (isStateFileName), sorted by name so the
  // order is the same at every start.
  static std::vector<std::filesystem::path> stateFiles(const std::filesystem::path& folder);
  // The names of the state files of a folder, the last written first (a job's state file
  // is written last when it moves to the history); by name, last first, when
  // alike. One look at each file: the history folder holds thousands.
  static std::vector<std::string> stateFileNamesNewestFirst(const std::filesystem::path& folder);
};

}  // namespace kestrin
