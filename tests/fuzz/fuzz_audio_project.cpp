// Saved audio-CD projects and audio jobs, as the audio-CD program opens
// them (the track lines split into file, artist and title).
#include "frontends/audio/audio_cd_job.h"
#include "frontends/common/job_settings.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzzinput::asFile("project.O3A", fuzzinput::bytes(data, size));
  frontends::JobSettings settings;
  tracklist::AudioProject project;
  tracklist::readAudioProject(path, {QStringLiteral("20240101000001")}, settings, project);
  return 0;
}
