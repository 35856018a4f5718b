// The data burner's image target (see image_target.h).
#include "tools/trimbel/image_target.h"

#include <unistd.h>

#include <filesystem>

#include "devices/burnlib/image/image.h"
#include "platform/core/files.h"
#include "platform/core/temporary_notes.h"
#include "platform/core/text.h"

namespace trimbel {
namespace {

namespace fs = std::filesystem;

// The notes of this program's image temporaries.
constexpr const char* kProgram = "Trimbel";

// The deepest tree an ISO 9660 volume is meant to hold.
constexpr int kIsoMaxTreeLevel = 8;

std::string timeNow() { return plat::logTimeStamp(); }

// The folder the image goes into.
fs::path targetFolder(const fs::path& target) {
  // A bare name such as "out.iso" has an empty parent path, which the folder check would not take
  // for a directory, so "." stands for the current folder. "/srv/out.iso" gives "/srv".
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// The target's folder exists and can take a new file.
bool targetCreatable(BurnerRun& run, const fs::path& target) {
  const fs::path folder = targetFolder(target);
  std::error_code ec;
  // An existing file at the target passes, as the write replaces it; an existing folder does not.
  // Write access is asked of the folder, since the image first goes under a temporary name beside
  // the target. A query that fails counts as "not a directory" instead of throwing.
  if (!fs::is_directory(folder, ec) || fs::is_directory(target, ec) ||
      ::access(folder.c_str(), W_OK) != 0) {
    run.trace("EXITing with failure!!!");
    run.log.write("CreateFile('" + run.line.target + "') failed");
    return false;
  }
  return true;
}

// The target's file system has room for `size` bytes.
bool targetHasRoom(BurnerRun& run, const fs::path& target, std::uint64_t size, bool iso) {
  const fs::path folder = targetFolder(target);
  const auto free = plat::freeSpace(folder);
  if (!free) {
    run.trace("GetDiskFreeSpaceEx('" + folder.string() + "') failed!!!");
    return false;
  }
  if (iso) {
    run.trace(plat::format("Free %llu UCHARs in directory '%s'",
                           static_cast<unsigned long long>(*free), folder.c_str()));
  }
  // An image of exactly the free size still passes.
  if (*free < size) {
    const std::string text = plat::format(
        "%llu UCHARs of %s image will not fit into %llu UCHARs of free space in '%s'!!!",
        static_cast<unsigned long long>(size), iso ? "ISO9660/Joliet" : "UDF",
        static_cast<unsigned long long>(*free), folder.c_str());
    run.trace(text);
    run.log.write(text);
    return false;
  }
  return true;
}

// The traces before an ISO 9660 or Joliet image is stored: the tree's depth,
// with a warning when readers may not follow it.
void traceIsoTree(BurnerRun& run, const burn::image::Image& image) {
  run.trace(plat::format("Tree level %d", image.depth()));
  if (image.depth() > kIsoMaxTreeLevel)
    run.trace("Warning: Tree level exceeds allowed 8, image may be unusable!!!");
  run.trace(">>> Time before starting to create file system structures is " + timeNow());
}

}  // namespace

Outcome writeImageTarget(BurnerRun& run) {
  run.trace("This job is target to write iso file");
  FileTree tree;
  if (!buildTree(run, tree, true)) return {false, "Source"};
  const bool iso = run.job.fileSystem != kUdf;
  const std::uint64_t size = tree.image->size();
  const fs::path target(run.line.target);
  if (!iso) {
    run.trace("We write UDF2 here");
    run.trace(plat::format("UDF volume is %llu unsigned chars in size",
                           static_cast<unsigned long long>(size)));
  }
  // This check comes before "Start", so a missing folder gives the caller the closing error alone;
  // a lack of room is found only after "Start".
  if (!targetCreatable(run, target)) return {false, "Target"};

  // main started the periodic progress. It ends here so that, from "Start" on, progress comes from
  // the write's own callback.
  run.reporter.stopProgress();
  run.reporter.send("Start", "");
  if (iso) traceIsoTree(run, *tree.image);
  if (!targetHasRoom(run, target, size, iso)) return {false, "Target"};
  if (iso) {
    run.trace(plat::format("Storing %llu UCHARs of ISO9660/Joliet image to file '%s'",
                           static_cast<unsigned long long>(size), target.c_str()));
    run.trace(">>> Time before image content is started to be stored on the disk is " + timeNow());
  } else {
    run.trace("Storing UDF volume to the disk: ");
  }
  // The temporary's folder is noted before it is made.
  plat::TemporaryNote note(kProgram);
  // removeImagesOfEndedRuns looks under the same kProgram, which is how the next start finds what
  // a killed run left.
  note.writesIn(targetFolder(target), target.filename().string());
  // No percentage equals -1, so 0 is sent too.
  int last = -1;
  auto result = burn::image::writeImageFile(
      *tree.image, target, [&](std::uint64_t done, std::uint64_t total) {
        // The division rounds down: 1500 of 4000 bytes is 37. A total of zero counts as done,
        // which also avoids dividing by it.
        const int percent = total ? static_cast<int>(done * 100 / total) : 100;
        // Each percentage goes out once however often the callback runs. 100 is held back because
        // the write can still fail after the last byte; an ISO image sends it below, once the
        // result is known.
        if (percent != last && percent != 100)
          run.reporter.send("Progress", std::to_string(percent));
        last = percent;
      });
  if (!result) {
    run.log.write("Writing the image file failed: " + result.message());
    // A result that names a source means that reading this file failed, so the caller is told
    // which one. Any other failure is put down to the target.
    if (!result.source().empty()) return sourceFailure(result.source());
    return {false, "Target"};
  }
  if (iso) {
    run.trace(">>> Time after image content was stored on the disk is " + timeNow());
    run.reporter.send("Progress", "100");
  }
  return {true, "100"};
}

std::vector<fs::path> removeImagesOfEndedRuns() {
  return plat::removeTemporariesOfEndedRuns(kProgram);
}

}  // namespace trimbel
