// Sundral's work on the disc: the disc check (a blank CD only; anything
// else is refused before a sector is written), the write of the tracks
// disc-at-once with their pauses and CD-Text, a test write first when the
// job asks for it, and the verify that reads every track back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "devices/burnlib/burn.h"
#include "suite/audio_job.h"
#include "suite/day_log.h"
#include "tools/common/command_line.h"
#include "tools/common/disc_probe.h"
#include "tools/common/reporter.h"

namespace sundral {

struct Outcome {
  bool ok = false;
  std::string info;  // the final record's detail
};

struct AudioBurnRun {
  const tools::ToolCommandLine& line;
  const audiojob::AudioJob& job;
  suite::DayLog& log;
  tools::Reporter& reporter;
  burn::Library& library;
  // The disc's length in CD-DA sectors with the pauses (suite/audio_job.h).
  std::uint64_t sectors = 0;
};

// Why the probed disc cannot take an audio CD ("No disc", "Need erase",
// "Not blank", or "Disc" and the disc type for a disc that is no CD);
// nothing when it is a blank CD-R or CD-RW.
std::optional<std::string> refusal(const tools::DiscRecord& record);

// Why a blank of `blankSectors` cannot take the job: the "Does not fit"
// detail (suite/disc_capacity.h), which the caller tells from a bad disc;
// nothing when it fits.
std::optional<std::string> doesNotFit(std::uint64_t sectors, std::uint64_t blankSectors);

Outcome burnAudio(AudioBurnRun& run);

}  // namespace sundral
