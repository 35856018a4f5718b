// The DVD-Video burner's run; see video_run.h.
#include "tools/lumerra/video_run.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "devices/burnlib/burn.h"
#include "suite/tool_answers.h"
#include "tools/common/burn_events.h"
#include "tools/common/disc_probe.h"
#include "tools/common/disc_run.h"
#include "tools/lumerra/burn_video.h"
#include "tools/lumerra/video_job.h"

namespace lumerra {
namespace {

// The disc gate: the error info for a disc that is not burned, else nothing.
std::optional<std::string> refusal(const tools::DiscRecord& disc) {
  // Types 7 to 9 and the other DVD-class discs pass only when blank. They differ in the answer for
  // a used disc: "Need erase" for 7 to 9, "Not blank" for the rest. The empty drive has its own
  // case, so it is told as "No disc" and not as a disc of the wrong class.
  switch (disc.discType) {
    case 7:
    case 8:
    case 9:
      return disc.blank ? std::nullopt : std::optional<std::string>("Need erase");
    case burn::kDiscTypeEmpty:
      return "No disc";
    default:
      if (!disc.dvdClass) return "Disc";
      return disc.blank ? std::nullopt : std::optional<std::string>("Not blank");
  }
}

class VideoRun : tools::DiscRun {
 public:
  VideoRun(const tools::ToolCommandLine& line, tools::Reporter& reporter)
      : DiscRun(line, reporter) {}

  // Every check leaves through end(), so a run that stops early still gives its caller a final
  // record. The disc gate comes before the parameter file: with a used disc and an unreadable
  // file, the caller hears about the disc.
  void run() {
    const char letter = targetDrive();
    if (!burn::identifyDrive(letter).optical) return end("Error", "Drive");
    burn::Result started;
    library_ = burn::Library::start({}, &started);
    // No caller waits for ever: a library that does not start is reported.
    if (!library_) return end("Error", suite::libraryNotStartedInfo());
    // Fills disc_, which both the gate below and the burn read.
    if (!tools::getTestrel(*library_, disc_)) return end("Error", "Drive");
    if (auto refused = refusal(disc_)) return end("Error", *refused);
    VideoJob job;
    std::string error;
    if (!readVideoJob(line_.source, job, error)) {
      std::printf("\nOpen %s failed\n", line_.source.c_str());
      return end("Error", "Source");
    }
    tools::BurnEventRelay events(reporter_);
    std::string failure;
    const bool ok = burnDvdVideo({job, disc_, *library_, reporter_, events, line_.action, line_.speed}, failure);
    // `failure` goes out only with "Error"; an "OK" has an empty info.
    end(ok ? "OK" : "Error", ok ? "" : failure);
  }
};

}  // namespace

void runDvdVideoBurner(const tools::ToolCommandLine& line, tools::Reporter& reporter) {
  VideoRun(line, reporter).run();
}

}  // namespace lumerra
