// The media descriptor (".mds") that describes a disc image whose sector
// data lie in the file of the same name with ".mdf": the layout that
// open-source image readers document (signature "MEDIA DESCRIPTOR", version
// 1.3, one session block, its track blocks, and for a CD the three lead-in
// entries A0, A1 and A2, and an extra block per track with its pregap and
// length; a DVD track's block carries its length where a CD track's names
// its extra block). The disc grabber writes it; the image burner reads it
// back to burn the pair.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mds {

enum class Medium : std::uint16_t {
  CdRom = 0x00,
  CdR = 0x01,
  CdRw = 0x02,
  DvdRom = 0x10,
  DvdR = 0x12
};

inline constexpr std::uint8_t kModeAudio = 0xA9;  // CD-DA, 2352-byte sectors
inline constexpr std::uint8_t kModeData = 0xAA;   // CD mode 1, 2048-byte sectors
inline constexpr std::uint8_t kModeDvd = 0x02;    // DVD, 2048-byte sectors

struct Track {
  int number = 1;
  std::uint8_t mode = kModeData;
  std::uint16_t sectorSize = 2048;
  std::uint32_t start = 0;       // first sector (LBA)
  std::uint32_t length = 0;      // sectors
  std::uint64_t fileOffset = 0;  // of its first sector in the ".mdf" file
};

struct Descriptor {
  Medium medium = Medium::CdR;
  std::vector<Track> tracks;  // one session
  bool isDvd() const { return medium == Medium::DvdRom || medium == Medium::DvdR; }
};

// The ".mds" bytes; the data file is named "*.mdf" (the descriptor's own
// name with ".mdf").
std::string encode(const Descriptor& descriptor);

// Where a sector's 2048 bytes of user data lie inside it as stored, by the
// track's mode (the low four bits, as readers of the layout take them; a
// DVD's track holds nothing but user data): 0 for 2048-byte sectors, 16 or 24
// inside 2352 or 2448 raw ones, 8 inside 2336-byte mode 2 ones; -1 when the
// track holds none (audio, mode 2 form 2 or without form, a sector size of no
// layout).
int userDataOffset(const Track& track, bool dvd);

// Reads ".mds" bytes back; nothing, with `error` set, when they are no media
// descriptor or point outside themselves.
std::optional<Descriptor> decode(std::string_view bytes, std::string* error = nullptr);

}  // namespace mds
