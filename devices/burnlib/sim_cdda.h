// Audio CDs on a simulated writer: the disc-at-once write of CD-DA tracks
// into the disc's folder (one track file each, see devices/sim/audio_disc.h)
// and the sectors of a recorded track read back. The simulated device checks
// that its disc is there and saves the disc's facts; these do the rest.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

#include "devices/burnlib/burn.h"
#include "devices/sim/medium.h"

namespace burn {

struct SimAudioBurn {
  std::filesystem::path discFolder;
  sim::Medium& medium;
  std::chrono::microseconds wholeDisc;  // the time a full disc takes to write
  int failAtPercent = -1;               // an injected failure, or -1
  std::function<void(int event, std::uint64_t total, std::uint64_t done)> emit;
};

// Writes the session (a test write reads every track and writes nothing).
// A write that fails part-way spoils the disc: what reached it stays as
// short tracks on a closed disc, and the medium says so.
Result simWriteAudioSession(SimAudioBurn& burn, const AudioSession& session, bool testWrite);

Result simReadTrackSectors(const std::filesystem::path& discFolder, const sim::Medium& medium,
                           int track, std::uint32_t first, std::uint32_t count, char* out);

}  // namespace burn
