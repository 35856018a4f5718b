// Reading a JPEG's Exif orientation and turning the picture upright; see
// picture_orientation.h.
#include "platform/pictures/picture_orientation.h"

#include <QTransform>
#include <cstdint>
#include <optional>
#include <utility>

namespace plat {
namespace {

// The length is given because the text holds two NUL bytes; built from the bare literal, the view
// would end after "Exif".
constexpr std::string_view kExifHead{"Exif\0\0", 6};
constexpr std::uint32_t kTiffMagic = 42;
constexpr std::uint32_t kOrientationTag = 0x0112;
constexpr std::uint32_t kShortType = 3;
constexpr std::uint64_t kEntryBytes = 12;

// The numbers of a TIFF structure, in its byte order; nothing for a number
// that would lie (partly) outside its bytes.
class TiffNumbers {
 public:
  TiffNumbers(std::string_view bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

  std::optional<std::uint32_t> u16(std::uint64_t at) const { return number(at, 2); }
  std::optional<std::uint32_t> u32(std::uint64_t at) const { return number(at, 4); }

 private:
  std::optional<std::uint32_t> number(std::uint64_t at, int size) const {
    // `at` is compared first so that the unsigned subtraction cannot wrap. With 8 bytes, two at 6
    // are read and two at 7 are refused.
    if (at > bytes_.size() || bytes_.size() - at < static_cast<std::uint64_t>(size))
      return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
      // The most significant byte goes in first: big-endian 01 12 is read forwards, little-endian
      // 12 01 backwards, and both give 0x0112.
      const int index = bigEndian_ ? i : size - 1 - i;
      value = (value << 8) | static_cast<unsigned char>(bytes_[at + static_cast<unsigned>(index)]);
    }
    return value;
  }

  std::string_view bytes_;
  bool bigEndian_;
};

// Qt's y axis points down, so a positive angle turns the picture clockwise.
QImage turned(const QImage& image, int degrees) {
  return image.transformed(QTransform().rotate(degrees));
}

}  // namespace

bool isExifBlock(std::string_view app1) { return app1.starts_with(kExifHead); }

Orientation exifOrientation(std::string_view exif) {
  if (!isExifBlock(exif)) return Orientation::Upright;
  const std::string_view tiff = exif.substr(kExifHead.size());
  if (!tiff.starts_with("II") && !tiff.starts_with("MM")) return Orientation::Upright;
  const TiffNumbers numbers(tiff, tiff.starts_with("MM"));
  // Offsets count from the byte order mark, not from the Exif head, which is why `tiff` starts
  // after it.
  const auto directory = numbers.u32(4);
  const auto entries = directory ? numbers.u16(*directory) : std::nullopt;
  // A missing number also differs from the magic, so a block too short to hold it ends here.
  if (numbers.u16(2) != kTiffMagic || !entries) return Orientation::Upright;
  // Entries past the block's end are not there, whatever the count says.
  for (std::uint64_t i = 0; i < *entries; ++i) {
    // A directory at 8 has its two-byte count there, its first entry at 10 and the second at 22.
    const std::uint64_t entry = *directory + 2 + i * kEntryBytes;
    const auto tag = numbers.u16(entry);
    // The last four of the entry's twelve bytes are tried here, so an entry cut short ends the
    // search before its type and count are read.
    if (!tag || !numbers.u32(entry + 8)) break;
    if (*tag != kOrientationTag) continue;
    if (numbers.u16(entry + 2) != kShortType || numbers.u32(entry + 4) != 1u)
      return Orientation::Upright;
    // A SHORT fills the first two of the four value bytes: big-endian 00 06 00 00 is 6, where a
    // four-byte read would give 0x00060000.
    const std::uint32_t value = numbers.u16(entry + 8).value_or(0);  // the first of the value bytes
    return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::Upright;
  }
  return Orientation::Upright;
}

QImage turnedUpright(QImage stored, Orientation orientation) {
  switch (orientation) {
    case Orientation::Upright:
      return stored;
    case Orientation::Mirrored:
      return std::move(stored).mirrored(true, false);
    case Orientation::UpsideDown:
      return std::move(stored).mirrored(true, true);
    case Orientation::Flipped:
      return std::move(stored).mirrored(false, true);
    case Orientation::Transposed:
      // The quarter turn brings the first row to the right and the first column to the top; the
      // mirror then takes the row to the left.
      return turned(stored, 90).mirrored(true, false);
    case Orientation::TurnedRight:
      return turned(stored, 90);
    case Orientation::Transversed:
      return turned(stored, 90).mirrored(false, true);
    case Orientation::TurnedLeft:
      // 270 degrees clockwise is the quarter turn counter-clockwise.
      return turned(stored, 270);
  }
  return stored;
}

}  // namespace plat
