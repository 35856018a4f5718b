// The burn result files beside queued jobs (see burn_result.h).
#include "suite/burn_result.h"

#include <algorithm>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "suite/suite_folders.h"

namespace fs = std::filesystem;

namespace suite {

namespace {

constexpr std::string_view kSuffix = ".result";

// Accepts "E:", "e:\" and "E:/", but no longer path such as "E:\x". The size is tested first
// because the indexing here, and drive[0] in driveTail, rely on it.
bool isDrive(std::string_view drive) {
  return drive.size() >= 2 && drive[1] == ':' &&
         ((drive[0] >= 'A' && drive[0] <= 'Z') || (drive[0] >= 'a' && drive[0] <= 'z')) &&
         (drive.size() == 2 || (drive.size() == 3 && (drive[2] == '\\' || drive[2] == '/')));
}

// The job file's robot folder when it lies directly in one.
std::optional<fs::path> robotFolderOf(const fs::path& jobFile) {
  std::error_code ec;
  if (jobFile.empty() || !jobFile.is_absolute()) return std::nullopt;
  // Both paths are resolved before they are compared, so a link or ".." in either does not change
  // the outcome.
  const fs::path folder = fs::weakly_canonical(jobFile, ec).parent_path();
  const fs::path queue = fs::weakly_canonical(suiteFolders().queue, ec);
  // The folder must be a direct child of the queue: a job file in the queue folder itself or two
  // levels down is refused.
  if (ec || folder.parent_path() != queue) return std::nullopt;
  const std::string name = folder.filename().string();
  if (name.empty() || name == "History") return std::nullopt;
  return folder;
}

// The upper-case letter makes "e:" and "E:\" lead to the same file, ending ".E.result". Callers
// must have passed the drive through isDrive.
std::string driveTail(std::string_view drive) {
  return std::string(".") + plat::upperAscii(drive[0]) + std::string(kSuffix);
}

std::vector<fs::path> filesEnding(const fs::path& folder, const std::string& prefix,
                                  const std::string& ending) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The strict size test demands at least one character between prefix and ending and keeps the
    // two from overlapping: ".E.result" alone does not match prefix "." with ending ".E.result".
    if (name.size() > prefix.size() + ending.size() && name.rfind(prefix, 0) == 0 &&
        name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
      files.push_back(it->path());
  }
  // A directory is listed in no fixed order; sorting gives callers the same order each time.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

fs::path burnResultFile(const fs::path& jobFile, std::string_view drive) {
  if (!isDrive(drive)) return {};
  const auto folder = robotFolderOf(jobFile);
  if (!folder) return {};
  return *folder / ("." + jobFile.filename().string() + driveTail(drive));
}

std::vector<fs::path> burnResultFilesOf(const fs::path& queueFolder, std::string_view drive) {
  if (!isDrive(drive)) return {};
  return filesEnding(queueFolder, ".", driveTail(drive));
}

std::vector<fs::path> burnResultFilesOfJob(const fs::path& jobFile) {
  const auto folder = robotFolderOf(jobFile);
  if (!folder) return {};
  std::vector<fs::path> files;
  for (const fs::path& file :
       filesEnding(*folder, "." + jobFile.filename().string() + ".", std::string(kSuffix))) {
    // ".<name>.<letter>.result": exactly one letter between the two parts.
    const std::string name = file.filename().string();
    // The prefix also matches a job whose name continues this one. For "a.x", ".a.x.E.result" has
    // the expected 13 characters, while ".a.x.b.E.result", which belongs to "a.x.b", has 15 and is
    // left out.
    if (name.size() == jobFile.filename().string().size() + 2 + 1 + kSuffix.size())
      files.push_back(file);
  }
  return files;
}

bool writeBurnResult(const fs::path& file, const BurnResult& r) {
  // The file holds one field per line and the reader lets a later key overwrite an earlier one, so
  // a line break inside the info could otherwise pass for a new "result=" line.
  std::string info = r.info;
  std::replace(info.begin(), info.end(), '\n', ' ');
  std::replace(info.begin(), info.end(), '\r', ' ');
  const std::string text = "pid=" + std::to_string(r.pid) + "\nsender=" + r.sender +
                           "\naction=" + r.action + "\nresult=" + r.result + "\ninfo=" + info +
                           "\n";
  return plat::atomicReplace(file, text);
}

std::optional<BurnResult> readBurnResult(const fs::path& file) {
  const auto text = plat::readFile(file, 4096);
  if (!text) return std::nullopt;
  BurnResult r;
  bool hasPid = false, hasResult = false;
  for (const std::string_view line : plat::splitLines(*text)) {
    // Only the first '=' separates, so "info=speed=8" keeps "speed=8" as its value. Lines without
    // '=' and unknown keys are passed over.
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key(line.substr(0, eq)), value(line.substr(eq + 1));
    if (key == "pid") {
      const auto pid = plat::parseNumber<long>(value, 0);
      hasPid = pid.has_value();
      r.pid = pid.value_or(0);
    } else if (key == "sender") {
      r.sender = value;
    } else if (key == "action") {
      r.action = value;
    } else if (key == "result") {
      r.result = value;
      // An empty word counts as no result at all.
      hasResult = !value.empty();
    } else if (key == "info") {
      r.info = value;
    }
  }
  // Process and result are required; a missing sender, action or info merely stays empty.
  if (!hasPid || !hasResult) return std::nullopt;
  return r;
}

}  // namespace suite
