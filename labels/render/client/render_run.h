// Starting the label renderer for one label and waiting for it, bounded:
// the one way every program renders a label. The caller gets the rendered
// bitmap, or a clear reason why there is none, within the time-out; a
// renderer still running then is ended and its half-written files removed.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace labels {

inline constexpr std::chrono::milliseconds kRenderTimeout{30000};

struct RenderRun {
  enum class Status {
    Rendered,    // exit 0 and the bitmap is there
    NotStarted,  // no renderer program, or it could not be started
    Failed,      // the renderer ended without a label (see exitCode)
    TimedOut,    // ended after the time-out
  };
  Status status = Status::NotStarted;
  int exitCode = -1;
  std::filesystem::path bitmap;  // the rendered label (renderedBitmapPath)
  std::string message;           // why there is no label, for a log line
  // What the rendered label left out (renderNotesPath), for the caller's log.
  std::vector<std::string> notes;
};

// Runs `renderer` (a full path) hidden on `design`, with the merge-field file
// when one is given, and waits at most `timeout` for it to end. Callers wait
// with this on a worker thread or accept the pause: a label renders in well
// under a second. `workingFolder` is where the renderer starts: a caller that
// renders a copy of a design elsewhere gives the original's folder, so the
// merge data and pictures the design names relative to itself are found.
RenderRun runLabelRenderer(const std::filesystem::path& renderer,
                           const std::filesystem::path& design,
                           const std::filesystem::path& mergeFieldFile = {},
                           std::chrono::milliseconds timeout = kRenderTimeout,
                           const std::filesystem::path& workingFolder = {});

}  // namespace labels
