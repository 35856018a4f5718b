// ID3v1 tags at the end of an audio file the user adds.
#include "frontends/audio/readers/tag_readers.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  audioreaders::AudioFileInfo info;
  audioreaders::ReadId3v1Info(fuzzinput::asFile("track.mp3", fuzzinput::bytes(data, size)), info);
  return 0;
}
