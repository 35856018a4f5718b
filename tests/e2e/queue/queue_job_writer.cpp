// queue-job-writer: writes a "Burn Data" job of a folder into a robot's
// queue folder through the job file library, as a front end does, and prints
// the job file's path. Used by the demo and the end-to-end tests until the
// data front end exists.
//
//   queue-job-writer <copies> <source folder> [job title] [robot id] [disc]
//
// Without a robot id (or with an empty one), the first robot of the robot
// tree is taken; the disc type is "DVD" unless given.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "queue/model/queue_folder.h"
#include "suite/job.h"
#include "suite/registry_keys.h"

namespace fs = std::filesystem;

namespace {

// Every file and empty folder below `root`, with its path on the disc.
void collect(const fs::path& root, const fs::path& folder, std::vector<jobfile::DataEntry>& out) {
  std::vector<fs::directory_entry> entries(fs::directory_iterator(folder), {});
  std::sort(entries.begin(), entries.end());
  if (entries.empty() && folder != root)
    out.push_back({fs::relative(folder, root).generic_string(), ""});
  for (const auto& e : entries) {
    if (e.is_directory())
      collect(root, e.path(), out);
    else if (e.is_regular_file())
      out.push_back({fs::relative(e.path(), root).generic_string(), e.path().string()});
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <copies> <source folder> [job title] [robot id] [disc]\n",
                 argv[0]);
    return 2;
  }
  const auto copies = plat::parseNumber<int>(argv[1], 1);
  if (!copies) {
    std::fprintf(stderr, "copies [%s] is not a number of 1 or more\n", argv[1]);
    return 2;
  }
  const fs::path source = fs::absolute(argv[2]);
  const std::string title = argc > 3 ? argv[3] : source.filename().string();
  std::string robotId = argc > 4 ? argv[4] : "";
  if (robotId.empty()) {
    const auto tree = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
    const auto ids = tree ? tree->subkeyNames() : std::vector<std::string>{};
    if (ids.empty()) {
      std::fprintf(stderr, "no robot in the robot tree: is the robots manager running?\n");
      return 1;
    }
    robotId = ids.front();
  }
  std::error_code ec;
  if (!fs::is_directory(source, ec)) {
    std::fprintf(stderr, "%s is not a folder\n", source.c_str());
    return 1;
  }
  jobfile::Job job;
  job.autoloader = robotId;
  job.jobTitle = title;
  job.disc = argc > 5 ? argv[5] : "DVD";
  job.fileSystem = "ISO9660 JOLIET";
  job.copies = *copies;
  job.label = "DEMO";
  job.speed = "MAX";
  collect(source, source, job.data);

  const fs::path folder = kestrin::QueueFolder::ensure(robotId);
  if (folder.empty()) {
    std::fprintf(stderr, "cannot make the queue folder of %s\n", robotId.c_str());
    return 1;
  }
  const fs::path path = folder / (title + ".ovj");
  std::string error;
  if (!jobfile::writeJob(path, job, jobfile::JobKind::BurnData, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", path.c_str());
  return 0;
}
