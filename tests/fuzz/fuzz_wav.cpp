// WAV files named as audio tracks: the chunk walk and the CD audio checks.
#include "suite/wav_file.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzzinput::asFile("track.wav", fuzzinput::bytes(data, size));
  if (const auto layout = wav::readLayout(path)) {
    wav::cdAudioProblem(*layout);
    wav::cdAudioBytes(*layout);
  }
  return 0;
}
