// A disc image as a media descriptor and its data file: "<name>.mds"
// describes the disc's sessions and tracks, "<name>.mdf" holds their sectors
// one track after the other. The layout is the one that open-source image
// readers document for these files (all numbers little-endian):
//
//   header, 88 bytes at 0:   "MEDIA DESCRIPTOR", version (1, 3), medium type
//                            (16 bits at 18), sessions (16 bits at 20), the
//                            offset of the session blocks (32 bits at 80)
//   session block, 24 bytes: start and end sector (signed 32), session number
//                            (16), all blocks (8), lead-in blocks (8), first
//                            and last track (16 each), the offset of its
//                            track blocks (32 at 20)
//   track block, 80 bytes:   mode (0xA9 audio, 0xAA mode 1, 0xAB mode 2,
//                            0xAC mode 2 form 1, 0xAD mode 2 form 2), sub-
//                            channel (1), ADR/control (2), point (4: the
//                            track number, 0xA0 and above a lead-in entry),
//                            minute, second, frame (9..11), the offset of
//                            the track's extra block (32 at 12) or, for a
//                            DVD, the track's length in sectors, the bytes
//                            per sector in the data file (16 at 16), the
//                            start sector (32 at 36), the track's offset in
//                            the data file (64 at 40), the number of file
//                            names (32 at 48), the offset of the footer (32
//                            at 52)
//   extra block, 8 bytes:    pregap and length in sectors (CD tracks)
//   footer, 16 bytes:        the offset of the data file's name and whether
//                            that name is UTF-16 (32 each); the name "*.mdf"
//                            stands for the descriptor's own name with ".mdf"
//
// Medium types: 0x00 CD-ROM, 0x01 CD-R, 0x02 CD-RW, 0x10 DVD-ROM, 0x12 DVD-R.
// The layout has no code for a BD: a BD's image is described as a DVD-ROM
// (a "DVD-class" medium), as these readers take any disc larger than a CD.
//
// Reading checks every offset and count against the file before it is used;
// a descriptor that does not fit its own file, or whose data file is too
// short for its tracks, is refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/burnlib/burn.h"

namespace burn {

inline constexpr int kDescriptorCdRom = 0x00;
inline constexpr int kDescriptorCdR = 0x01;
inline constexpr int kDescriptorCdRw = 0x02;
inline constexpr int kDescriptorDvdRom = 0x10;
inline constexpr int kDescriptorDvdR = 0x12;

enum class TrackKind { Audio, Mode1, Mode2, Mode2Form1, Mode2Form2 };

struct DescriptorTrack {
  int number = 1;
  int session = 1;
  TrackKind kind = TrackKind::Mode1;
  std::int64_t start = 0;            // first sector on the disc
  std::uint32_t sectors = 0;         // length
  std::uint32_t pregap = 0;          // sectors before it (CD)
  std::uint16_t sectorBytes = 2048;  // bytes per sector in the data file
  std::uint64_t fileOffset = 0;      // where its first sector starts in the data file

  // The user data of a sector (2048 bytes) lies at this offset inside the
  // sector as stored; -1 when the track holds no such data (audio, form 2,
  // mode 2 without form).
  int userDataOffset() const;
};

struct MediaDescriptor {
  int mediumType = kDescriptorCdRom;
  int sessions = 1;
  std::vector<DescriptorTrack> tracks;  // in disc order
  std::filesystem::path dataFile;       // the ".mdf" (absolute when read)

  bool cdMedium() const { return mediumType < kDescriptorDvdRom; }
  // The user data of every track, in bytes (2048 a sector).
  std::uint64_t userBytes() const;
};

// True when the path names a media descriptor: its extension is ".mds" in
// any case.
bool isMediaDescriptorPath(const std::filesystem::path& path);

// Reads a descriptor and checks it against its data file.
Result readMediaDescriptor(const std::filesystem::path& mds, MediaDescriptor& out);

// Writes a descriptor (atomically: a temporary name, then a rename) naming
// its data file "*.mdf". CD media get the three lead-in entries and an extra
// block per track; a DVD-class medium one session with its track lengths in
// the track blocks.
Result writeMediaDescriptor(const std::filesystem::path& mds, const MediaDescriptor& descriptor);

// The user data of one data track of a descriptor (2048 bytes a sector) as
// the device layer reads image data, taken sector by sector from the data
// file.
class DescriptorTrackSource : public ImageSource {
 public:
  DescriptorTrackSource(const std::filesystem::path& dataFile, const DescriptorTrack& track);
  std::uint64_t size() const override;
  Result read(char* buffer, std::size_t length, std::size_t& got) override;
  Result rewind() override;

 private:
  std::ifstream in_;
  std::filesystem::path dataFile_;
  DescriptorTrack track_;
  std::uint64_t position_ = 0;  // user bytes read so far
};

}  // namespace burn
