// Media descriptors and their data files; see media_descriptor.h.
#include "devices/burnlib/media_descriptor.h"

#include <algorithm>
#include <system_error>

#include "devices/burnlib/image/bytes.h"
#include "platform/core/files.h"
#include "platform/core/text.h"

namespace burn {
namespace {

namespace fs = std::filesystem;
using image::bytes::View;

constexpr std::string_view kSignature = "MEDIA DESCRIPTOR";
constexpr std::size_t kHeaderBytes = 88;
constexpr std::size_t kSessionBytes = 24;
constexpr std::size_t kTrackBytes = 80;
constexpr std::size_t kExtraBytes = 8;
constexpr std::size_t kFooterBytes = 16;
constexpr std::uintmax_t kMaxDescriptorBytes = 1 << 20;
// Points from here up are lead-in entries: the reader skips them, and the writer numbers its three
// 0xA0, 0xA1 and 0xA2.
constexpr int kLeadInPoint = 0xA0;
constexpr std::uint32_t kUserBytes = 2048;

Result refused(const fs::path& mds, const std::string& why) {
  return {Status::ReadFailed, "the media descriptor " + mds.string() + " " + why};
}

// Only the low four bits decide, so 0xA9 and 0x09 both mean audio. On an unknown mode `kind` keeps
// its old value.
bool kindOfMode(int mode, TrackKind& kind) {
  switch (mode & 0x0F) {
    case 0x9:
      kind = TrackKind::Audio;
      return true;
    case 0xA:
      kind = TrackKind::Mode1;
      return true;
    case 0xB:
      kind = TrackKind::Mode2;
      return true;
    case 0xC:
      kind = TrackKind::Mode2Form1;
      return true;
    case 0xD:
      kind = TrackKind::Mode2Form2;
      return true;
    default:
      return false;
  }
}

// The low four bits must match the cases of kindOfMode(), or a written descriptor would read back
// with other track kinds.
int modeOfKind(TrackKind kind) {
  switch (kind) {
    case TrackKind::Audio:
      return 0xA9;
    case TrackKind::Mode1:
      return 0xAA;
    case TrackKind::Mode2:
      return 0xAB;
    case TrackKind::Mode2Form1:
      return 0xAC;
    case TrackKind::Mode2Form2:
      return 0xAD;
  }
  return 0xAA;
}

bool knownSectorBytes(std::uint16_t n) { return n == 2048 || n == 2336 || n == 2352 || n == 2448; }

// The data file's name as the footer gives it: 8-bit or UTF-16LE, ended by
// a zero or by the end of the file.
std::string footerName(const View& v, std::uint32_t at, bool wide) {
  std::string name;
  if (!wide) {
    for (std::size_t i = at; v.has(i, 1) && v.u8(i) != 0; ++i)
      name.push_back(static_cast<char>(v.u8(i)));
    return name;
  }
  std::u16string units;
  // Steps by whole 16-bit units, so a lone last byte of the file is dropped.
  for (std::size_t i = at; v.has(i, 2) && v.u16le(i) != 0; i += 2) units.push_back(v.u16le(i));
  return plat::utf16ToUtf8(units);
}

// The data file a footer names, beside the descriptor; "*" stands for the
// descriptor's own name. Empty when the name is no plain file name.
fs::path dataFileOf(const fs::path& mds, const std::string& name) {
  // A name with a slash, "." or ".." gives an empty path, which the reader turns into a refusal;
  // other names are looked up in the descriptor's folder.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
  std::string resolved = name;
  // For "disc.mds" the name "*.mdf" becomes "disc.mdf".
  if (resolved[0] == '*') resolved = mds.stem().string() + resolved.substr(1);
  return fs::absolute(mds).parent_path() / resolved;
}

// Stores a sector address as minute, second and frame in plain binary, counted from 150 frames
// before sector 0. Sector 16000 gives 16150, so 3:35:25. Addresses before -150 are stored as
// 0:00:00, and the minute stops at 255 because a DVD's addresses would overflow its byte.
void putMsf(std::string& b, std::size_t at, std::int64_t sector) {
  const std::int64_t x = std::max<std::int64_t>(sector + 150, 0);
  image::bytes::put8(b, at, static_cast<std::uint8_t>(std::min<std::int64_t>(x / 4500, 255)));
  image::bytes::put8(b, at + 1, static_cast<std::uint8_t>((x / 75) % 60));
  image::bytes::put8(b, at + 2, static_cast<std::uint8_t>(x % 75));
}

}  // namespace

// The offset is what precedes the user data in the stored sector: 12 sync and 4 header bytes for
// raw mode 1, and 8 subheader bytes more for form 1. A 2336-byte sector is stored without sync and
// header, so only the subheader remains.
int DescriptorTrack::userDataOffset() const {
  const bool form1 = kind == TrackKind::Mode1 || kind == TrackKind::Mode2Form1;
  if (!form1) return -1;
  switch (sectorBytes) {
    case 2048:
      return 0;
    case 2336:
      return kind == TrackKind::Mode2Form1 ? 8 : -1;
    case 2352:
    case 2448:
      return kind == TrackKind::Mode1 ? 16 : 24;
    default:
      return -1;
  }
}

std::uint64_t MediaDescriptor::userBytes() const {
  std::uint64_t total = 0;
  // Widened before multiplying: 2295104 sectors of a DVD make 4700372992 bytes, more than 32 bits
  // hold.
  for (const auto& t : tracks) total += std::uint64_t{t.sectors} * kUserBytes;
  return total;
}

bool isMediaDescriptorPath(const fs::path& path) {
  return plat::upperCase(path.extension().string()) == ".MDS";
}

// Follows the offsets from the header to the session blocks, from those to their track blocks, and
// on to the extra blocks and a footer. It then puts the tracks in order and checks them against
// the data file. Everything is gathered in a local descriptor, so a refusal leaves `out` as it
// was.
Result readMediaDescriptor(const fs::path& mds, MediaDescriptor& out) {
  std::string error;
  const auto content = plat::readFile(mds, kMaxDescriptorBytes, &error);
  if (!content) return refused(mds, "cannot be read: " + error);
  const View v(*content);
  if (v.str(0, kSignature.size()) != kSignature || !v.has(0, kHeaderBytes))
    return refused(mds, "has no media descriptor header");
  if (v.u8(16) != 1) return refused(mds, "has a layout version this reader does not know");
  MediaDescriptor d;
  d.mediumType = v.u16le(18);
  d.sessions = v.u16le(20);
  const std::uint32_t sessionsAt = v.u32le(80);
  if (d.sessions < 1 || d.sessions > 99) return refused(mds, "lists no sessions");
  std::string dataName;
  for (int s = 0; s < d.sessions; ++s) {
    const std::size_t at = sessionsAt + std::size_t(s) * kSessionBytes;
    if (!v.has(at, kSessionBytes)) return refused(mds, "ends inside its session blocks");
    const int blocks = v.u8(at + 10);
    const std::uint32_t tracksAt = v.u32le(at + 20);
    for (int b = 0; b < blocks; ++b) {
      const std::size_t tb = tracksAt + std::size_t(b) * kTrackBytes;
      if (!v.has(tb, kTrackBytes)) return refused(mds, "ends inside its track blocks");
      const int point = v.u8(tb + 4);
      // Entries that describe no track are passed over before their other fields are checked, as
      // those need not hold a valid sector size or extra block.
      if (point == 0 || point >= kLeadInPoint) continue;
      DescriptorTrack t;
      t.number = point;
      t.session = v.u16le(at + 8);
      if (!d.cdMedium()) {
        t.kind = TrackKind::Mode1;  // the mode byte of a DVD track carries nothing more
      } else if (!kindOfMode(v.u8(tb), t.kind)) {
        return refused(mds, plat::format("has track %d of an unknown mode", point));
      }
      const std::uint32_t extra = v.u32le(tb + 12);
      if (d.cdMedium()) {
        // The offset comes from the file itself, so the extra block must lie inside it before its
        // two numbers are read.
        if (!v.has(extra, kExtraBytes))
          return refused(mds, plat::format("has no length for track %d", point));
        t.pregap = v.u32le(extra);
        t.sectors = v.u32le(extra + 4);
      } else {
        t.sectors = extra;
      }
      t.sectorBytes = v.u16le(tb + 16);
      if (!knownSectorBytes(t.sectorBytes))
        return refused(
            mds, plat::format("has track %d of %u bytes a sector", point, unsigned{t.sectorBytes}));
      // The sector is signed but read as unsigned bits: 0xFFFFFF6A has to become -150, not
      // 4294967146, before it is widened to 64 bits.
      t.start = static_cast<std::int32_t>(v.u32le(tb + 36));
      t.fileOffset = v.u64le(tb + 40);
      const std::uint32_t footer = v.u32le(tb + 52);
      // The first footer that yields a name decides for the whole descriptor; footers of later
      // tracks are then not looked at, and all tracks share one data file.
      if (dataName.empty() && footer != 0) {
        if (!v.has(footer, kFooterBytes)) return refused(mds, "ends inside its footer");
        dataName = footerName(v, v.u32le(footer), v.u32le(footer + 4) != 0);
      }
      d.tracks.push_back(t);
    }
  }
  if (d.tracks.empty()) return refused(mds, "lists no tracks");
  // Track blocks may stand in any order in the file, while users of MediaDescriptor rely on disc
  // order; the writer takes its session bounds from the first and last track.
  std::sort(d.tracks.begin(), d.tracks.end(),
            [](const auto& a, const auto& b) { return a.start < b.start; });
  d.dataFile = dataFileOf(mds, dataName.empty() ? "*.mdf" : dataName);
  if (d.dataFile.empty()) return refused(mds, "names no data file beside it");
  std::error_code ec;
  const std::uintmax_t have = fs::file_size(d.dataFile, ec);
  if (ec) return refused(mds, "has no data file " + d.dataFile.string());
  for (const auto& t : d.tracks) {
    // The offset is any 64-bit number the file gives. In 64 bits, 0xFFFFFFFFFFFFF800 plus one
    // sector of 2048 bytes would wrap to 0 and pass the check; in 128 bits the sum stays beyond
    // the file's size.
    const unsigned __int128 end =
        static_cast<unsigned __int128>(t.fileOffset) + std::uint64_t{t.sectors} * t.sectorBytes;
    if (end > have)
      return refused(mds, plat::format("has track %d beyond the end of its data file", t.number));
  }
  out = std::move(d);
  return {};
}

// Lays out header, session block, track blocks, extra blocks, footer and name in that order, and
// computes all offsets first because earlier blocks point to later ones. A CD with two tracks has
// its track blocks at 112, extra blocks at 512, footer at 528 and name at 544, 550 bytes in all.
// The tracks must come in disc order.
Result writeMediaDescriptor(const fs::path& mds, const MediaDescriptor& d) {
  using namespace image::bytes;
  if (d.tracks.empty()) return {Status::Failed, "a media descriptor needs a track"};
  const bool cd = d.cdMedium();
  const std::size_t n = d.tracks.size();
  const std::size_t leadIn = cd ? 3 : 0;
  const std::size_t sessionAt = kHeaderBytes;
  const std::size_t tracksAt = sessionAt + kSessionBytes;
  const std::size_t extrasAt = tracksAt + (leadIn + n) * kTrackBytes;
  const std::size_t footerAt = extrasAt + (cd ? n * kExtraBytes : 0);
  const std::size_t nameAt = footerAt + kFooterBytes;
  const std::string name = "*.mdf";
  // Zero-filled, so fields not set below read as 0 and the extra byte ends the name.
  std::string b(nameAt + name.size() + 1, '\0');

  putBytes(b, 0, kSignature);
  put8(b, 16, 1);
  put8(b, 17, 3);
  put16le(b, 18, static_cast<std::uint16_t>(d.mediumType));
  put16le(b, 20, 1);
  put32le(b, 80, static_cast<std::uint32_t>(sessionAt));

  const DescriptorTrack& first = d.tracks.front();
  const DescriptorTrack& last = d.tracks.back();
  // The first sector after the last track: a start of 16000 and a length of 4000 give 20000.
  const std::int64_t leadOut = last.start + last.sectors;
  // The session begins with the first track's pregap: a start of 0 with a pregap of 150 is stored
  // as -150 in two's complement.
  put32le(b, sessionAt, static_cast<std::uint32_t>(first.start - first.pregap));
  put32le(b, sessionAt + 4, static_cast<std::uint32_t>(leadOut));
  put16le(b, sessionAt + 8, 1);
  put8(b, sessionAt + 10, static_cast<std::uint8_t>(leadIn + n));
  put8(b, sessionAt + 11, static_cast<std::uint8_t>(leadIn));
  put16le(b, sessionAt + 12, static_cast<std::uint16_t>(first.number));
  put16le(b, sessionAt + 14, static_cast<std::uint16_t>(last.number));
  put32le(b, sessionAt + 20, static_cast<std::uint32_t>(tracksAt));

  // The high four bits are ADR 1; in the low four, the 4 marks a data track.
  const auto control = [](const DescriptorTrack& t) {
    return static_cast<std::uint8_t>(t.kind == TrackKind::Audio ? 0x10 : 0x14);
  };
  if (cd) {
    // Lead-in entries: the first and last track numbers and the lead-out.
    for (std::size_t i = 0; i < leadIn; ++i) {
      const std::size_t tb = tracksAt + i * kTrackBytes;
      put8(b, tb + 2, control(first));
      put8(b, tb + 4, static_cast<std::uint8_t>(kLeadInPoint + i));
    }
    // In these entries the minute byte carries other content: the first track number at 0xA0 and
    // the last at 0xA1. Only 0xA2 holds a time, that of the lead-out.
    put8(b, tracksAt + 9, static_cast<std::uint8_t>(first.number));
    put8(b, tracksAt + kTrackBytes + 9, static_cast<std::uint8_t>(last.number));
    putMsf(b, tracksAt + 2 * kTrackBytes + 9, leadOut);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const DescriptorTrack& t = d.tracks[i];
    // Track entries follow the lead-in entries, so on a CD the first one is the fourth block.
    const std::size_t tb = tracksAt + (leadIn + i) * kTrackBytes;
    put8(b, tb, static_cast<std::uint8_t>(modeOfKind(t.kind)));
    put8(b, tb + 2, control(t));
    put8(b, tb + 4, static_cast<std::uint8_t>(t.number));
    putMsf(b, tb + 9, t.start);
    if (cd) {
      const std::size_t extra = extrasAt + i * kExtraBytes;
      put32le(b, tb + 12, static_cast<std::uint32_t>(extra));
      put32le(b, extra, t.pregap);
      put32le(b, extra + 4, t.sectors);
    } else {
      put32le(b, tb + 12, t.sectors);
    }
    put16le(b, tb + 16, t.sectorBytes);
    put32le(b, tb + 36, static_cast<std::uint32_t>(t.start));
    put64le(b, tb + 40, t.fileOffset);
    put32le(b, tb + 48, 1);
    put32le(b, tb + 52, static_cast<std::uint32_t>(footerAt));
  }
  put32le(b, footerAt, static_cast<std::uint32_t>(nameAt));
  putBytes(b, nameAt, name);

  std::string error;
  if (!plat::atomicReplace(mds, b, &error)) return {Status::WriteFailed, error};
  return {};
}

// ---------------------------------------------------------------- track data

DescriptorTrackSource::DescriptorTrackSource(const fs::path& dataFile, const DescriptorTrack& track)
    : in_(dataFile, std::ios::binary), dataFile_(dataFile), track_(track) {}

std::uint64_t DescriptorTrackSource::size() const {
  return std::uint64_t{track_.sectors} * kUserBytes;
}

// Maps the count of user bytes read so far to a place in the data file. In a raw mode 1 track at
// offset 0, position 5000 is byte 904 of sector 2: the sector's user data starts at 2 * 2352 + 16
// = 4720, so reading begins at 5624 and takes at most 1144 bytes. At the end of the track it
// succeeds with `got` at 0.
Result DescriptorTrackSource::read(char* buffer, std::size_t length, std::size_t& got) {
  got = 0;
  const int inside = track_.userDataOffset();
  if (inside < 0)
    return {Status::ReadFailed, plat::format("track %d holds no data sectors", track_.number)};
  if (!in_) return {Status::ReadFailed, "cannot read " + dataFile_.string()};
  while (got < length && position_ < size()) {
    const std::uint64_t sector = position_ / kUserBytes;
    const std::uint32_t within = static_cast<std::uint32_t>(position_ % kUserBytes);
    const std::uint64_t at =
        track_.fileOffset + sector * track_.sectorBytes + std::uint64_t(inside);
    // Each piece needs its own seek and stops at the sector's end, since stored sectors may have
    // other bytes between their user data.
    in_.seekg(static_cast<std::streamoff>(at + within));
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(length - got, kUserBytes - within));
    in_.read(buffer + got, static_cast<std::streamsize>(want));
    if (static_cast<std::size_t>(in_.gcount()) != want)
      return {Status::ReadFailed, dataFile_.string() + " ended before the end of track " +
                                      std::to_string(track_.number)};
    got += want;
    position_ += want;
  }
  return {};
}

Result DescriptorTrackSource::rewind() {
  // A read that ran into the end of the file leaves the stream failed, and read() would then
  // refuse each later call. No seek is needed here, as read() seeks from position_.
  in_.clear();
  position_ = 0;
  return in_ ? Result() : Result(Status::ReadFailed, "cannot read " + dataFile_.string());
}

}  // namespace burn
