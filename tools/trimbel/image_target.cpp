// The data burner's image target (see image_target.h).
#include "tools/trimbel/image_target.h"

#include <unistd.h>

#include <filesystem>

#include "devices/burnlib/image/image.h"
#include "platform/core/files.h"

namespace trimbel {
namespace {

namespace fs = std::filesystem;

// Whether every source file of the tree is still there (a write that failed
// on a vanished source is the source's fault, not the target's).
bool sourcesStillThere(const DiscNode& node) {
  for (const auto& child : node.children) {
    std::error_code ec;
    if (!child->folder && !fs::is_regular_file(child->source, ec)) return false;
    if (child->folder && !sourcesStillThere(*child)) return false;
  }
  return true;
}

// The target's folder exists and takes a file of `size` bytes.
bool targetTakes(BurnerRun& run, const fs::path& target, std::uint64_t size) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec) || fs::is_directory(target, ec) ||
      ::access(folder.c_str(), W_OK) != 0) {
    run.trace("EXITing with failure!!!");
    run.log.write("CreateFile('" + run.line.target + "') failed");
    return false;
  }
  if (auto free = plat::freeSpace(folder); !free || *free < size) {
    run.log.write(std::to_string(size) + " bytes of image will not fit into the free space of '" +
                  folder.string() + "'");
    return false;
  }
  return true;
}

}  // namespace

Outcome writeImageTarget(BurnerRun& run) {
  run.trace("This job is target to write iso file");
  FileTree tree;
  if (!buildTree(run, tree)) return {false, "Source"};
  const fs::path target(run.line.target);
  if (!targetTakes(run, target, tree.image->size())) return {false, "Target"};

  run.reporter.stopProgress();
  run.reporter.send("Start", "");
  int last = -1;
  auto result = burn::image::writeImageFile(
      *tree.image, target, [&](std::uint64_t done, std::uint64_t total) {
        const int percent = total ? static_cast<int>(done * 100 / total) : 100;
        if (percent != last && percent != 100)
          run.reporter.send("Progress", std::to_string(percent));
        last = percent;
      });
  if (!result) {
    run.log.write("Writing the image file failed: " + result.message());
    return {false, sourcesStillThere(run.job.root) ? "Target" : "Source"};
  }
  if (run.job.fileSystem != kUdf) run.reporter.send("Progress", "100");
  return {true, "100"};
}

}  // namespace trimbel
