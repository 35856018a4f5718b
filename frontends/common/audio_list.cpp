// The audio list file; see audio_list.h.
#include "frontends/common/audio_list.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/files.h"

namespace single {

namespace {

// Tries a real open instead of looking at permissions, so the answer covers every reason an open
// can fail. O_NONBLOCK keeps it from hanging on a FIFO that has no writer.
bool readable(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Writes the low byte first whatever the host's byte order: u'A' (0x0041) becomes 41 00. A
// surrogate pair is simply two units in turn.
void appendUtf16(std::string& out, const std::u16string& text) {
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xff);
    out += static_cast<char>(c >> 8);
  }
}

}  // namespace

std::vector<std::filesystem::path> grabbedWaves(const std::filesystem::path& folder,
                                                const std::string& base) {
  std::vector<std::filesystem::path> waves;
  // Only a gap ends the loop: with _1, _2 and _4 in the folder, the result is _1 and _2.
  for (int n = 1;; ++n) {
    const std::filesystem::path wave = folder / (base + "_" + std::to_string(n) + ".wav");
    if (!readable(wave)) break;
    waves.push_back(wave);
  }
  return waves;
}

std::string audioListBytes(const std::vector<std::filesystem::path>& waves) {
  std::string bytes = "\xFF\xFE";
  for (const std::filesystem::path& wave : waves)
    appendUtf16(bytes, u"AUDIOPATH=" + wave.u16string() + u"\r\n");
  return bytes;
}

std::optional<int> writeAudioList(const std::filesystem::path& listPath,
                                  const std::filesystem::path& folder, const std::string& base,
                                  std::string* error) {
  const auto waves = grabbedWaves(folder, base);
  // With no WAV files the list is still written, holding just the byte-order mark, and the result
  // is 0, not nullopt.
  if (!plat::atomicReplace(listPath, audioListBytes(waves), error)) return std::nullopt;
  return static_cast<int>(waves.size());
}

}  // namespace single
