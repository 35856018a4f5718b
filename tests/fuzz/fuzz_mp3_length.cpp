// The play length of MPEG audio from its frame headers (the frame search,
// the Xing header, the VBR probe), and the bare MPEG reader.
#include "frontends/audio/readers/mp3_stream.h"
#include "frontends/audio/readers/tag_readers.h"
#include "frontends/audio/readers/track_probe.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzzinput::asFile("track.mp3", fuzzinput::bytes(data, size));
  audioreaders::WMp3 stream;
  stream.OpenMp3File(path, 2000);
  stream.Close();
  audioreaders::AudioFileInfo info;
  audioreaders::ReadMp3Info(path, info);
  audioreaders::probeTrack(path);
  return 0;
}
