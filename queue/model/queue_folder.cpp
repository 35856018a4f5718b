// Queue folders by robot id, and the check that a job file lies in one.
#include "queue/model/queue_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <system_error>

#include "platform/core/text.h"
#include "queue/model/job_state_file.h"
#include "suite/suite_folders.h"

namespace fs = std::filesystem;

namespace kestrin {

// Maps robot ids to folders one level below the queue root and back, and lists or cleans what lies
// in them. No state is kept between calls: the suite is asked for the root and the disk is read
// anew, so a result holds only for the moment it was made. isUsableRobotId is the gate for names
// on their way to or from a path, which keeps an id from leading out of the root or being taken
// for the history. File system errors land in error codes and reach the caller as an empty path, a
// shorter list or no value.
fs::path QueueFolder::root() { return suite::suiteFolders().queue; }
fs::path QueueFolder::history() { return root() / kHistoryName; }

bool QueueFolder::isUsableRobotId(std::string_view id) {
  return !id.empty() && id != "." && id != ".." && id != kHistoryName &&
         id.find('/') == std::string_view::npos && id.find('\0') == std::string_view::npos;
}

fs::path QueueFolder::forRobot(std::string_view robotId) {
  if (!isUsableRobotId(robotId)) return {};
  return root() / std::string(robotId);
}

// The history name is let through first because isUsableRobotId refuses it.
fs::path QueueFolder::ensure(std::string_view name) {
  if (name != kHistoryName && !isUsableRobotId(name)) return {};
  std::error_code ec;
  const fs::path queue = root();
  fs::create_directories(queue, ec);
  const fs::path folder = queue / std::string(name);
  fs::create_directory(folder, ec);
  // The errors of the two create calls are not looked at; this test decides. A folder that was
  // there already passes, and a plain file of that name gives the empty path.
  return fs::is_directory(folder, ec) ? folder : fs::path{};
}

std::optional<std::string> QueueFolder::robotIdOfJobFile(const fs::path& jobFile,
                                                         std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::error_code ec;
  // A relative path would be resolved against the current directory of this process, which need
  // not be the sender's.
  if (jobFile.empty() || !jobFile.is_absolute()) return fail("not a full path");
  // The weak form accepts a file that does not exist, so a missing job file still yields its robot
  // id and the failure shows when it is opened.
  const fs::path file = fs::weakly_canonical(jobFile, ec);
  if (ec) return fail("cannot be resolved");
  // The root is resolved too, since a link above it would otherwise make the comparison fail for
  // every job file.
  const fs::path queue = fs::weakly_canonical(root(), ec);
  if (ec) return fail("no queue folder");
  const fs::path folder = file.parent_path();
  // With the root /q, /q/7/a.ovj has the folder /q/7 and passes, while /q/7/sub/a.ovj has
  // /q/7/sub, whose parent is /q/7, and is refused.
  if (folder.parent_path() != queue) return fail("not in a robot's queue folder");
  const std::string id = folder.filename().string();
  // A file in the history folder passes the level test above and is stopped here.
  if (!isUsableRobotId(id)) return fail("not in a robot's queue folder");
  return id;
}

void QueueFolder::removeEmptyRobotFolders(const std::vector<std::string>& keep) {
  std::error_code ec;
  fs::directory_iterator it(root(), ec), end;
  if (ec) return;
  // Folders are collected first and removed after the walk, so the listing does not change while
  // it is read.
  std::vector<fs::path> empty;
  for (; it != end; it.increment(ec)) {
    if (ec) return;
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || name == kHistoryName) continue;
    if (std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
    // is_directory follows links, so a link to a folder needs its own test to be passed over.
    if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
    bool onlyHidden = true;
    fs::directory_iterator inner(it->path(), ec);
    if (ec) continue;
    for (; inner != end; inner.increment(ec)) {
      if (ec) break;
      const std::string n = inner->path().filename().string();
      if (n.empty() || n[0] != '.') {
        onlyHidden = false;
        break;
      }
    }
    // A listing that broke off says nothing about the names not yet seen, so an error keeps the
    // folder.
    if (onlyHidden && !ec) empty.push_back(it->path());
  }
  // Only a truly empty folder goes: a hidden file may be another program's.
  for (const auto& folder : empty) fs::remove(folder, ec);
}

namespace {

// The name of the file a temporary of an atomic write stands for, or empty
// when `name` is no such temporary.
std::string targetOfTemporary(const std::string& name) {
  constexpr std::size_t kRandom = 10;
  const std::string tail = ".tmp";
  // The shortest match has 17 characters: a dot, one character of target, a dot, ten characters
  // and ".tmp". This keeps the subtractions below from wrapping and the target from being empty.
  if (name.size() < 1 + 1 + kRandom + tail.size() + 1 || name[0] != '.' ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return {};
  // ".Job.jif.abcdefghij.tmp" has 23 characters, so dot is 23 - 4 - 10 - 1 = 8 and the target is
  // the 7 characters from index 1, "Job.jif".
  const std::size_t dot = name.size() - tail.size() - kRandom - 1;
  if (name[dot] != '.') return {};
  return name.substr(1, dot - 1);
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::vector<fs::path> QueueFolder::removeLeftoverTemporaries(std::chrono::seconds resultAge) {
  std::vector<fs::path> removed;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator folders(root(), ec), end; !ec && folders != end;
       folders.increment(ec)) {
    const std::string folderName = folders->path().filename().string();
    if (folderName != kHistoryName && !isUsableRobotId(folderName)) continue;
    if (!folders->is_directory(ec) || folders->is_symlink(ec)) continue;
    // Each folder has its own error code, so trouble inside one does not end the walk over the
    // others.
    std::error_code inner;
    for (fs::directory_iterator it(folders->path(), inner); !inner && it != end;
         it.increment(inner)) {
      const std::string target = targetOfTemporary(it->path().filename().string());
      if (target.empty() || !it->is_regular_file(inner)) continue;
      const bool ours = JobStateFile::isStateFileName(target) || target.rfind(".unloads", 0) == 0;
      const bool result = target[0] == '.' && endsWith(target, ".result");
      // The age counts for result files alone. One written after `now` was taken has a negative
      // age and stays.
      if (!ours && !(result && now - it->last_write_time(inner) >= resultAge)) continue;
      if (fs::remove(it->path(), inner)) removed.push_back(it->path());
    }
  }
  return removed;
}

namespace {

// The regular files of `folder` whose entry `wanted` takes, in name order.
std::vector<fs::path> regularFilesOf(
    const fs::path& folder, const std::function<bool(const fs::directory_entry&)>& wanted) {
  std::vector<fs::path> files;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  // The caller cannot tell a folder that cannot be listed from an empty one.
  if (ec) return files;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code kind;
    if (it->is_regular_file(kind) && wanted(*it)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::vector<fs::path> QueueFolder::stateFiles(const fs::path& folder) {
  return regularFilesOf(folder, [](const fs::directory_entry& entry) {
    return JobStateFile::isStateFileName(entry.path().filename().string());
  });
}

std::vector<fs::path> QueueFolder::jobFilesWithoutState(const fs::path& folder) {
  return regularFilesOf(folder, [](const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || !endsWith(name, ".ovj")) return false;
    std::error_code link, state;
    if (entry.is_symlink(link)) return false;
    // If the look for the state file fails, the job is left out, as it may have been read already.
    return !fs::exists(JobStateFile::pathForJob(entry.path()), state) && !state;
  });
}

bool QueueFolder::jobFileInHistory(const fs::path& jobFile) {
  const fs::path state = history() / JobStateFile::pathForJob(jobFile).filename();
  const auto record = JobStateFile::read(state);
  // Robots can have job files of the same name, so the stored path must match as well. Both paths
  // are compared as text, without looking for the job file on disk.
  return record && fs::path(plat::fieldText(record->szJobFile)).lexically_normal() ==
                       jobFile.lexically_normal();
}

std::vector<std::string> QueueFolder::stateFileNamesNewestFirst(const fs::path& folder) {
  struct Entry {
    timespec written;
    std::string name;
  };
  std::vector<Entry> entries;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  while (const dirent* item = ::readdir(dir)) {
    // The name is copied because the next readdir may overwrite the entry.
    const std::string name = item->d_name;
    if (!JobStateFile::isStateFileName(name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), item->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    entries.push_back({st.st_mtim, name});
  }
  ::closedir(dir);
  // The times were read before sorting, so a file written meanwhile cannot upset the order. The
  // name settles equal times, which makes the result the same on each call.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.written.tv_sec != b.written.tv_sec) return a.written.tv_sec > b.written.tv_sec;
    if (a.written.tv_nsec != b.written.tv_nsec) return a.written.tv_nsec > b.written.tv_nsec;
    return a.name > b.name;
  });
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (Entry& entry : entries) names.push_back(std::move(entry.name));
  return names;
}

}  // namespace kestrin
