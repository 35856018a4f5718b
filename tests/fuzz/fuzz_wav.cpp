// WAV files named as audio tracks: the chunk walk and the CD audio checks.
// The walk keeps kMostChunks chunks at most and ends within the file,
// whatever follows the sound (seeds: a zero tail, zeros before the format).
#include <cstdlib>

#include "suite/wav_file.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzzinput::asFile("track.wav", fuzzinput::bytes(data, size));
  if (const auto layout = wav::readLayout(path)) {
    if (layout->chunks.size() > wav::kMostChunks || layout->chunksEnd > layout->fileSize ||
        layout->dataOffset + layout->dataBytes > layout->fileSize)
      std::abort();
    wav::cdAudioProblem(*layout);
    wav::cdAudioBytes(*layout);
  }
  return 0;
}
