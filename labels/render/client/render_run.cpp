// Starting the label renderer and waiting for it, bounded.
#include "labels/render/client/render_run.h"

#include <signal.h>

#include <system_error>

#include "labels/render/client/render_outputs.h"
#include "platform/core/process.h"

namespace fs = std::filesystem;

namespace labels {
namespace {

// Removes what a renderer that did not finish was writing.
void removeTemporaries(pid_t pid, const fs::path& design) {
  // The process id is part of each temporary's name, so only files of this run are removed. Errors
  // are dropped because a file may never have been begun.
  std::error_code ignored;
  fs::remove(outputTemporaryPath(renderedBitmapPath(design), pid), ignored);
  fs::remove(outputTemporaryPath(advancedCopyPath(design), pid), ignored);
  fs::remove(outputTemporaryPath(renderNotesPath(design), pid), ignored);
}

// Ends a renderer that ran past its time.
void endRenderer(pid_t pid, const fs::path& design) {
  ::kill(pid, SIGKILL);
  // kill only sends the signal. Waiting here lets the process go before its files are removed, so
  // it cannot write them again; five seconds bound that wait.
  plat::waitForExit(pid, std::chrono::seconds(5));
  removeTemporaries(pid, design);
  takeRenderNotes(design);  // notes of a label that never came
}

}  // namespace

RenderRun runLabelRenderer(const fs::path& renderer, const fs::path& design,
                           const fs::path& mergeFieldFile, std::chrono::milliseconds timeout,
                           const fs::path& workingFolder) {
  RenderRun run;
  // Set before the start, so each outcome carries the path; only Rendered says that a bitmap was
  // found there.
  run.bitmap = renderedBitmapPath(design);
  const plat::StartResult start =
      plat::startProgram(renderer, renderArguments(design, mergeFieldFile), plat::Show::Hidden,
                         plat::ExitWatch::Watched, workingFolder);
  // The defaults already fit this case: status stays NotStarted and exitCode stays -1.
  if (!start.started) {
    run.message = "the label renderer was not started: " + start.error;
    return run;
  }
  const std::optional<int> exitCode = plat::waitForExit(start.pid, timeout);
  if (!exitCode) {
    endRenderer(start.pid, design);
    run.status = RenderRun::Status::TimedOut;
    run.message = "the label renderer did not finish within " + std::to_string(timeout.count()) +
                  " ms and was ended";
    return run;
  }
  run.exitCode = *exitCode;
  std::error_code ec;
  // Taken before the exit code is judged, so a failed run hands its notes to the caller too.
  run.notes = takeRenderNotes(design);
  // With the error code a failed lookup does not throw; it counts as no bitmap.
  if (run.exitCode == kRenderOk && fs::is_regular_file(run.bitmap, ec)) {
    run.status = RenderRun::Status::Rendered;
    return run;
  }
  removeTemporaries(start.pid, design);  // a renderer that crashed leaves them
  run.status = RenderRun::Status::Failed;
  run.message = run.exitCode == kRenderOk ? "the label renderer wrote no label"
                                          : describeRenderExit(run.exitCode);
  return run;
}

}  // namespace labels
