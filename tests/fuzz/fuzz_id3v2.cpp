// ID3v2 tags (versions 2.2 to 2.4) at the start of an audio file the user adds.
#include "frontends/audio/readers/tag_readers.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  audioreaders::AudioFileInfo info;
  audioreaders::ReadId3v2Info(fuzzinput::asFile("track.mp3", fuzzinput::bytes(data, size)), info);
  return 0;
}
