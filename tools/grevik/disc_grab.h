// Grevik's reading of the disc: the sectors of its tracks copied into files
// that appear under their names only when whole (an ISO image, a ".mdf" and
// its ".mds", or one WAV file per audio track), with the progress counted
// over every sector. A read that fails (the disc taken out, a damaged
// sector) or a full disk ends the grab with nothing under the final names.
#pragma once

#include <filesystem>
#include <string>

#include "devices/burnlib/burn.h"
#include "suite/day_log.h"
#include "tools/common/reporter.h"
#include "tools/grevik/grab_plan.h"

namespace grevik {

struct Outcome {
  bool ok = false;
  std::string info;  // the final record's detail: the image, "Waves\n<base>", or the error
};

struct GrabRun {
  burn::Device& device;
  tools::Reporter& reporter;
  suite::DayLog& log;
  int discType = 0;
};

// A data disc into its image (ISO, or ".mdf" with its ".mds").
Outcome grabImage(GrabRun& run, const Plan& plan);

// An audio CD into WAV files in `folder`; stale files of the same base name
// with higher numbers go, so a list read from them ends after this disc's
// tracks.
Outcome grabWaves(GrabRun& run, const Plan& plan, const std::filesystem::path& folder);

}  // namespace grevik
