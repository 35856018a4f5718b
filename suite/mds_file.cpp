// The media descriptor layout (see mds_file.h).
#include "suite/mds_file.h"

#include <algorithm>

namespace mds {

namespace {

// Sizes in bytes of the blocks. encode() lays them out in this order: header, session, track
// blocks, a CD's extra blocks, one footer shared by the tracks, then the data file's name.
// decode() relies on the offsets stored in the blocks instead.
constexpr std::size_t kHeader = 0x58, kSession = 0x18, kTrackBlock = 0x50, kExtra = 8, kFooter = 16;
constexpr std::string_view kSignature = "MEDIA DESCRIPTOR";
constexpr std::string_view kDataFile = "*.mdf";

// Little-endian on any host: 0x1234 in two bytes becomes 34 12. Nothing is checked here, so `out`
// must already reach past at + bytes.
void put(std::string& out, std::size_t at, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The inverse of put(), from the highest byte down. The cast keeps bytes of 0x80 and above from
// being sign-extended into `v`. The caller checks the range first.
std::uint64_t get(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + i]);
  return v;
}

// Minute, second and frame of a sector address (150 sectors of lead-in).
void putMsf(std::string& out, std::size_t at, std::uint32_t lba) {
  // 75 frames make a second, and the parts are stored as plain binary: sector 10000 gives 10150
  // frames, so 2, 15, 25.
  const std::uint32_t f = lba + 150;
  out[at] = static_cast<char>(f / 75 / 60);
  out[at + 1] = static_cast<char>(f / 75 % 60);
  out[at + 2] = static_cast<char>(f % 75);
}

// One entry of the session's table: a lead-in point (A0, A1, A2) or a track.
void putEntry(std::string& out, std::size_t at, std::uint8_t mode, std::uint8_t control,
              std::uint8_t point, std::uint32_t pmsfLba) {
  out[at] = static_cast<char>(mode);
  // The control bits share the byte: a data track (4) gives 0x14, an audio track (0) gives 0x10.
  out[at + 2] = static_cast<char>(0x10 | control);  // ADR 1
  out[at + 4] = static_cast<char>(point);
  putMsf(out, at + 9, pmsfLba);
}

enum class Form { Audio, Mode1, Mode2Form1, Other };

// The track mode by its low four bits, as readers of the layout take it.
Form formOf(std::uint8_t mode) {
  // kModeAudio (0xA9) comes out as 9 and kModeData (0xAA) as 0xA; the high bits do not matter.
  switch (mode & 0x0F) {
    case 0x1:
    case 0x9:
      return Form::Audio;
    case 0x2:
    case 0xA:
      return Form::Mode1;
    case 0x4:
    case 0xC:
      return Form::Mode2Form1;
    default:
      return Form::Other;
  }
}

std::optional<Descriptor> fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::string encode(const Descriptor& d) {
  const std::size_t leadIn = d.isDvd() ? 0 : 3;
  const std::size_t entries = leadIn + d.tracks.size();
  const std::size_t tracksAt = kHeader + kSession;
  // For a CD of one track: 4 entries from 112, the extra block at 432, the footer at 440, the name
  // at 456, and 462 bytes in all.
  const std::size_t extrasAt = tracksAt + entries * kTrackBlock;
  // Only a CD's tracks have extra blocks; a DVD track's block carries its
  // length in their place.
  const std::size_t footersAt = extrasAt + (d.isDvd() ? 0 : d.tracks.size() * kExtra);
  const std::size_t nameAt = footersAt + kFooter;
  // Filled with zeros, so a field not set below reads as 0 and the name gets its terminating zero
  // from the extra byte.
  std::string out(nameAt + kDataFile.size() + 1, '\0');
  out.replace(0, kSignature.size(), kSignature);
  out[0x10] = 1;
  out[0x11] = 3;
  put(out, 0x12, static_cast<std::uint16_t>(d.medium), 2);
  put(out, 0x14, 1, 2);  // one session
  put(out, 0x50, kHeader, 4);

  // The highest end of any track, whatever their order; it closes the session and is the address
  // of the A2 entry.
  std::uint32_t end = 0;
  for (const Track& t : d.tracks) end = std::max(end, t.start + t.length);
  const std::size_t s = kHeader;
  // -150 is stored as its 32-bit two's complement, 0xFFFFFF6A: a CD's session begins with the 150
  // sectors before sector 0.
  put(out, s, static_cast<std::uint32_t>(d.isDvd() ? 0 : -150), 4);
  put(out, s + 4, end, 4);
  put(out, s + 8, 1, 2);
  // The lead-in points count as entries too: a CD of two tracks stores 5 here and 3 in the next
  // byte.
  out[s + 10] = static_cast<char>(entries);
  out[s + 11] = static_cast<char>(leadIn);
  put(out, s + 12, d.tracks.empty() ? 1 : d.tracks.front().number, 2);
  put(out, s + 14, d.tracks.empty() ? 1 : d.tracks.back().number, 2);
  put(out, s + 20, tracksAt, 4);

  std::size_t at = tracksAt;
  if (leadIn) {
    const bool audio = !d.tracks.empty() && d.tracks.front().mode == kModeAudio;
    const std::uint8_t control = audio ? 0 : 4;
    putEntry(out, at, 0, control, 0xA0, 0);
    // A0 and A1 hold the first and last track number where other entries hold an address, so the
    // minute, second and frame that putEntry() just wrote are replaced.
    out[at + 9] = static_cast<char>(d.tracks.empty() ? 1 : d.tracks.front().number);
    out[at + 10] = out[at + 11] = 0;
    putEntry(out, at + kTrackBlock, 0, control, 0xA1, 0);
    out[at + kTrackBlock + 9] = static_cast<char>(d.tracks.empty() ? 1 : d.tracks.back().number);
    out[at + kTrackBlock + 10] = out[at + kTrackBlock + 11] = 0;
    putEntry(out, at + 2 * kTrackBlock, 0, control, 0xA2, end);
    at += 3 * kTrackBlock;
  }
  for (std::size_t i = 0; i < d.tracks.size(); ++i, at += kTrackBlock) {
    const Track& t = d.tracks[i];
    putEntry(out, at, t.mode, t.mode == kModeAudio ? 0 : 4, static_cast<std::uint8_t>(t.number),
             t.start);
    put(out, at + 0x10, t.sectorSize, 2);
    put(out, at + 0x24, t.start, 4);
    put(out, at + 0x28, t.fileOffset, 8);
    put(out, at + 0x30, 1, 4);  // one data file
    put(out, at + 0x34, footersAt, 4);
    if (d.isDvd()) {
      put(out, at + 0x0C, t.length, 4);
      continue;
    }
    // An offset from the start of the file, not from the track block; decode() follows it to find
    // the length.
    put(out, at + 0x0C, extrasAt + i * kExtra, 4);
    // Only the first track gets a pregap, the 150 sectors that the session start counts.
    put(out, extrasAt + i * kExtra, i == 0 ? 150 : 0, 4);  // pregap
    put(out, extrasAt + i * kExtra + 4, t.length, 4);
  }
  put(out, footersAt, nameAt, 4);  // the name, 8-bit
  out.replace(nameAt, kDataFile.size(), kDataFile);
  return out;
}

int userDataOffset(const Track& track, bool dvd) {
  // A DVD is settled by its sector size alone; its mode byte never reaches formOf(), which would
  // take kModeDvd for CD mode 1.
  if (dvd) return track.sectorSize == 2048 ? 0 : -1;
  const Form form = formOf(track.mode);
  if (form != Form::Mode1 && form != Form::Mode2Form1) return -1;
  switch (track.sectorSize) {
    case 2048:
      return 0;
    case 2336:
      // Sectors of 2336 bytes lack sync and header, so only the 8-byte subheader precedes the
      // data.
      return form == Form::Mode2Form1 ? 8 : -1;
    case 2352:
    case 2448:
      // Sync (12) and header (4) make 16, and mode 2 adds a subheader of 8. The 96 subchannel
      // bytes of a 2448-byte sector follow the rest and shift nothing.
      return form == Form::Mode1 ? 16 : 24;
    default:
      return -1;
  }
}

std::optional<Descriptor> decode(std::string_view in, std::string* error) {
  // The size check comes first because the fixed header fields, up to the four bytes at 0x50, are
  // read without any further check.
  if (in.size() < kHeader || in.substr(0, kSignature.size()) != kSignature)
    return fail(error, "no media descriptor (its signature is missing)");
  Descriptor d;
  // A value outside Medium is kept as it is; isDvd() is then false and the tracks are read as a
  // CD's.
  d.medium = static_cast<Medium>(get(in, 0x12, 2));
  const std::size_t s = get(in, 0x50, 4);
  if (get(in, 0x14, 2) != 1) return fail(error, "only images of one session can be read");
  if (s + kSession > in.size()) return fail(error, "the session block lies outside the file");
  const std::size_t entries = static_cast<unsigned char>(in[s + 10]);
  const std::size_t tracksAt = get(in, s + 20, 4);
  if (tracksAt + entries * kTrackBlock > in.size())
    return fail(error, "the track blocks lie outside the file");
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = tracksAt + i * kTrackBlock;
    const int point = static_cast<unsigned char>(in[at + 4]);
    // Skipped entries still take up a block, so `at` is computed from `i` and not from the tracks
    // found.
    if (point < 1 || point > 99) continue;  // the lead-in entries A0, A1, A2
    Track t;
    t.number = point;
    t.mode = static_cast<std::uint8_t>(in[at]);
    t.sectorSize = static_cast<std::uint16_t>(get(in, at + 0x10, 2));
    t.start = static_cast<std::uint32_t>(get(in, at + 0x24, 4));
    t.fileOffset = get(in, at + 0x28, 8);
    // The same four bytes are a DVD track's length but the offset of a CD track's extra block, so
    // only the latter is checked against the file size.
    const std::size_t extra = get(in, at + 0x0C, 4);
    if (d.isDvd()) {
      t.length = static_cast<std::uint32_t>(extra);
    } else if (extra + kExtra > in.size()) {
      return fail(error, "a track's extra block lies outside the file");
    } else {
      // The second half of the extra block; the pregap in the first half is not kept.
      t.length = static_cast<std::uint32_t>(get(in, extra + 4, 4));
    }
    if (t.sectorSize == 0) return fail(error, "a track has no sector size");
    d.tracks.push_back(t);
  }
  if (d.tracks.empty()) return fail(error, "the media descriptor lists no track");
  return d;
}

}  // namespace mds
