// RIFF/WAVE files: the format the track list takes (44100 samples per
// second, 16 bits per sample), the title from the file name and the length
// from the sound data. The chunk walk is the suite's WAV reader's: pad
// bytes after odd chunks, and chunks after the sound data that are no sound.
#include <cstring>

#include "frontends/audio/readers/byte_file.h"
#include "frontends/audio/readers/tag_readers.h"
#include "frontends/audio/readers/tag_text.h"
#include "platform/core/text.h"
#include "suite/wav_file.h"

namespace audioreaders {

bool ReadWavInfo(const std::filesystem::path& path, AudioFileInfo& info, std::string* why) {
  info.bNotWave = true;
  {
    const auto file = ByteFile::open(path);
    unsigned char riff[12];
    if (!file || !file->readExact(0, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
      return false;
  }
  std::string error;
  const auto layout = wav::readLayout(path, &error);
  info.bNotWave = false;
  if (!layout) {
    if (why) *why = error;
    return false;
  }
  const std::uint32_t frameBytes = std::uint32_t(layout->channels) * layout->bitsPerSample / 8;
  if (layout->sampleRate != wav::kCdSampleRate || layout->bitsPerSample != wav::kCdBitsPerSample ||
      frameBytes == 0) {
    if (why) *why = "its sound is " + wav::describeFormat(*layout);
    return false;
  }
  const std::string name = path.filename().string();
  info.szTitle = tagText(plat::utf8ToUtf16(name.substr(0, name.find('.'))));
  info.nSeconds = static_cast<std::int32_t>(layout->dataBytes / frameBytes / layout->sampleRate);
  return true;
}

}  // namespace audioreaders
