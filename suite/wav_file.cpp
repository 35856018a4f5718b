// The RIFF/WAVE chunk walk and the plain CD audio header.
#include "suite/wav_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/regular_file.h"

namespace wav {

namespace fs = std::filesystem;

namespace {

// Reads the chunk structure of a RIFF/WAVE file into a Layout, judges whether that sound fits an
// audio CD, and builds the header for such a file. readLayout() steps from chunk header to chunk
// header with positioned reads, takes the format fields through readFormat() and records where the
// samples lie without reading them. cdAudioProblem() and describeFormat() then work on the
// finished Layout alone. Numbers in the file are little-endian, so they are read here and written
// by putLe() byte by byte, whatever the machine's own order.
std::uint32_t le(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Lowest byte first: 44100 (0xAC44) in four bytes becomes 44 AC 00 00.
void putLe(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Lets each failure in readLayout() be a single return; a null error pointer just drops the text.
std::optional<Layout> fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return std::nullopt;
}

// Four printable characters, as every chunk identifier is; zeros (a file
// padded after its sound) or other bytes begin no chunk.
bool isChunkId(const unsigned char* id) {
  return std::all_of(id, id + 4, [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
}

// The PCM subformat GUID of WAVE_FORMAT_EXTENSIBLE begins with 01 00.
constexpr std::uint16_t kExtensible = 0xFFFE;

// The caller must supply at least 16 bytes. The byte rate at offset 8 is passed over, as Layout
// has no field for it.
void readFormat(Layout& layout, const unsigned char* fmt, std::uint32_t size) {
  layout.formatTag = static_cast<std::uint16_t>(le(fmt, 2));
  layout.channels = static_cast<std::uint16_t>(le(fmt + 2, 2));
  layout.sampleRate = le(fmt + 4, 4);
  layout.blockAlign = static_cast<std::uint16_t>(le(fmt + 12, 2));
  layout.bitsPerSample = static_cast<std::uint16_t>(le(fmt + 14, 2));
  // The subformat's first two bytes lie at 24 and 25, hence 26. A shorter extensible chunk keeps
  // the tag 0xFFFE, and cdAudioProblem() then refuses it as not PCM.
  if (layout.formatTag == kExtensible && size >= 26) {
    layout.formatTag = static_cast<std::uint16_t>(le(fmt + 24, 2));
  }
}

}  // namespace

std::optional<Layout> readLayout(const fs::path& file, std::string* error,
                                 const std::function<bool()>& keepGoing) {
  // A FIFO or device named as a track is refused before it is opened: a
  // reader would wait on it for ever.
  std::string why;
  const plat::UniqueFd fd = plat::openRegularFile(file, &why);
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0)
    return fail(error, "cannot open " + file.string() + (why.empty() ? "" : ": " + why));
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // One pread may return less than asked or be interrupted, so it is repeated until count bytes
  // are there. The end of the file before that is a failure, never a partly filled buffer taken as
  // good.
  const auto readAt = [&fd](std::uint64_t offset, void* into, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(fd.get(), static_cast<char*>(into) + done, count - done,
                                static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  };
  Layout layout;
  layout.fileSize = size;
  unsigned char header[12];
  if (!readAt(0, header, 12) || std::string(reinterpret_cast<char*>(header), 4) != "RIFF" ||
      std::string(reinterpret_cast<char*>(header) + 8, 4) != "WAVE") {
    return fail(error, file.string() + " is no WAV file (no RIFF/WAVE header)");
  }
  // The format and the sound may come in either order. If one of them repeats before the other is
  // found, the later chunk's values replace the earlier ones.
  bool haveFormat = false, haveData = false, leading = true;
  std::optional<std::uint64_t> noChunkAt;
  // The first chunk follows the 12 bytes of "RIFF", size and "WAVE". The RIFF size field is not
  // consulted; the real file size sets the bounds.
  std::uint64_t offset = 12;
  // Nothing after the format and the sound is read: no caller needs it, and
  // a file may go on for gigabytes after its sound.
  while (!(haveFormat && haveData) && offset + 8 <= size) {
    if (keepGoing && !keepGoing()) return fail(error, "stopped");
    if (layout.chunks.size() == kMostChunks) {
      return fail(error, file.string() + " has more than " + std::to_string(kMostChunks) +
                             " chunks before its format and sound");
    }
    unsigned char chunk[8];
    if (!readAt(offset, chunk, 8)) break;
    if (!isChunkId(chunk)) {
      noChunkAt = offset;
      break;
    }
    Chunk c{std::string(reinterpret_cast<char*>(chunk), 4), offset, le(chunk + 4, 4)};
    // Computed in 64 bits, so a chunk size near 4 GB cannot wrap round and pass the checks against
    // the file size.
    const std::uint64_t end = offset + 8 + c.size;
    if (c.id == "data") {
      if (end > size) {
        return fail(error, file.string() + " ends before its sound data does (" +
                               std::to_string(size - offset - 8) + " of " + std::to_string(c.size) +
                               " bytes)");
      }
      haveData = true;
      layout.dataOffset = offset + 8;
      layout.dataBytes = c.size;
    } else if (end > size) {
      return fail(error, file.string() + " is damaged: its chunk \"" + c.id +
                             "\" runs past the end of the file");
    } else if (c.id == "fmt ") {
      // The plain format fields fill 16 bytes; with less, readFormat() would take zeros from the
      // buffer for real values.
      if (c.size < 16) return fail(error, file.string() + " has a format chunk too short to read");
      unsigned char fmt[40] = {};
      // Reads no more than the buffer holds, however large the chunk says it is; the walk still
      // skips the chunk's full size.
      if (!readAt(offset + 8, fmt, std::min<std::uint32_t>(c.size, sizeof fmt)))
        return fail(error, file.string() + " cannot be read");
      readFormat(layout, fmt, c.size);
      haveFormat = true;
    }
    // Only three letters are compared, so an identifier such as "fmtx" also ends the leading part,
    // though only "fmt " is read as the format.
    if (leading && (c.id.compare(0, 3, "fmt") == 0 || c.id == "data")) leading = false;
    // Counts header, data and pad byte: a chunk of 25 bytes adds 8 + 25 + 1 = 34.
    if (leading) layout.leadingBytes += 8 + c.size + (c.size & 1);
    layout.chunks.push_back(std::move(c));
    // A 25-byte chunk at offset 12 ends at 45, so the next one is looked for at 46.
    offset = end + (end & 1);  // chunks start on even offsets
    // A file may stop right after an odd-sized chunk without its pad byte; the limit keeps
    // chunksEnd within the file.
    layout.chunksEnd = std::min(offset, size);
  }
  const std::string where =
      noChunkAt ? " (no chunk begins at byte " + std::to_string(*noChunkAt) + ")" : "";
  // Also reached when the walk broke off early; where then names the byte at which no chunk
  // identifier stood.
  if (!haveFormat) return fail(error, file.string() + " has no format chunk" + where);
  if (!haveData) return fail(error, file.string() + " has no sound data" + where);
  return layout;
}

std::string describeFormat(const Layout& layout) {
  std::string channels = layout.channels == 1   ? "mono"
                         : layout.channels == 2 ? "stereo"
                                                : std::to_string(layout.channels) + " channels";
  return std::to_string(layout.sampleRate) + " Hz, " + std::to_string(layout.bitsPerSample) +
         "-bit, " + channels;
}

std::string cdAudioProblem(const Layout& layout) {
  // The tag is tested first, because rate, bits and channels could match those of a CD while the
  // samples are coded in another way.
  if (layout.formatTag != 1) {
    return "its sound is not plain PCM (format " + std::to_string(layout.formatTag) +
           "); an audio CD takes 44100 Hz, 16-bit stereo PCM";
  }
  if (layout.sampleRate != kCdSampleRate || layout.bitsPerSample != kCdBitsPerSample ||
      layout.channels != kCdChannels) {
    return "its sound is " + describeFormat(layout) + "; an audio CD takes 44100 Hz, 16-bit stereo";
  }
  return {};
}

std::string canonicalHeader(std::uint32_t dataBytes) {
  std::string h = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
  putLe(h, 36 + dataBytes, 4);
  h += "WAVEfmt ";
  putLe(h, 16, 4);
  putLe(h, 1, 2);  // PCM
  putLe(h, kCdChannels, 2);
  putLe(h, kCdSampleRate, 4);
  // Bytes per second: 44100 * 4 = 176400.
  putLe(h, kCdSampleRate * kCdFrameBytes, 4);
  putLe(h, kCdFrameBytes, 2);
  putLe(h, kCdBitsPerSample, 2);
  h += "data";
  putLe(h, dataBytes, 4);
  return h;
}

}  // namespace wav
