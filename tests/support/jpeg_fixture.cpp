// JPEG files for the picture tests (see jpeg_fixture.h).
#include "tests/support/jpeg_fixture.h"

#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace testenv {
namespace {

using Span = std::pair<std::size_t, std::size_t>;  // [begin, end) of a scan in the file

// Makes JPEG files of a chosen shape with libjpeg, and pictures that show whether a reader turns
// them rightly. jpegOf compresses first, with an Exif block if asked, then withScans adds scans to
// the finished bytes; scanSpans finds them by walking the markers, and jpegScans counts by the
// same walk. Apart from that, storedAs rearranges an upright picture for an orientation, while
// quarters paints four colour fields and quarterColours reads them back as letters.
unsigned byteAt(const std::string& bytes, std::size_t at) {
  // Where char is signed, a plain 0xFF byte would be -1 and match no marker test, hence the cast.
  return static_cast<unsigned char>(bytes[at]);
}

// Where each scan lies: its SOS segment and the entropy-coded data after it,
// up to the next marker that is not a restart.
std::vector<Span> scanSpans(const std::string& jpeg) {
  std::vector<Span> spans;
  // Skips the two-byte start marker, which has no length field.
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && byteAt(jpeg, at) == 0xFF && byteAt(jpeg, at + 1) != 0xD9) {
    // The length is big-endian and counts its own two bytes but not the marker's: bytes 00 10 mean
    // 16, so the next segment starts 18 further on.
    const std::size_t length = (byteAt(jpeg, at + 2) << 8) | byteAt(jpeg, at + 3);
    if (byteAt(jpeg, at + 1) != 0xDA) {
      at += 2 + length;
      continue;
    }
    std::size_t end = at + 2 + length;
    // Inside the coded data, FF 00 stands for a plain FF byte and FF D0 to FF D7 are restarts, so
    // neither ends the scan.
    while (end + 1 < jpeg.size() &&
           !(byteAt(jpeg, end) == 0xFF && byteAt(jpeg, end + 1) != 0 &&
             (byteAt(jpeg, end + 1) < 0xD0 || byteAt(jpeg, end + 1) > 0xD7)))
      ++end;
    spans.emplace_back(at, end);
    at = end;
  }
  return spans;
}

// Raises the number of scans by repeating the smallest, which adds the fewest bytes. The copies
// directly follow the original, while the tables it was coded with are still in force. With 10
// scans present and 12 asked for, two copies go in; a file that already has enough comes back
// unchanged.
std::string withScans(const std::string& jpeg, int scans) {
  const std::vector<Span> spans = scanSpans(jpeg);
  if (spans.empty() || scans <= static_cast<int>(spans.size())) return jpeg;
  const Span smallest = *std::min_element(spans.begin(), spans.end(), [](Span a, Span b) {
    return a.second - a.first < b.second - b.first;
  });
  const std::string scan = jpeg.substr(smallest.first, smallest.second - smallest.first);
  std::string repeated = jpeg.substr(0, smallest.second);
  for (int i = static_cast<int>(spans.size()); i < scans; ++i) repeated += scan;
  return repeated + jpeg.substr(smallest.second);
}

void put16(std::string& out, unsigned value, bool bigEndian) {
  const char high = static_cast<char>((value >> 8) & 0xFF), low = static_cast<char>(value & 0xFF);
  out += bigEndian ? high : low;
  out += bigEndian ? low : high;
}

// The halves are ordered here and the bytes within them by put16: 8 becomes 00 00 00 08 or 08 00
// 00 00.
void put32(std::string& out, unsigned value, bool bigEndian) {
  put16(out, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
  put16(out, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
}

// "Exif\0\0", a TIFF header and a first directory of one entry: the
// orientation, a SHORT, its value in the first two of the value bytes.
std::string exifBlock(int orientation, bool bigEndian) {
  // The length is given because the string would otherwise stop at the first zero byte.
  std::string block("Exif\0\0", 6);
  block += bigEndian ? "MM" : "II";
  put16(block, 42, bigEndian);
  put32(block, 8, bigEndian);  // the directory follows the header
  put16(block, 1, bigEndian);
  put16(block, 0x0112, bigEndian);
  put16(block, 3, bigEndian);
  put32(block, 1, bigEndian);
  put16(block, static_cast<unsigned>(orientation), bigEndian);
  put16(block, 0, bigEndian);
  put32(block, 0, bigEndian);  // no next directory
  return block;
}

std::string compressed(const QImage& picture, const JpegShape& shape) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);  // a fault of the fixture ends the test program
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output and may replace it as it grows, so buffer and size are read only
  // after jpeg_finish_compress. Destroying the compressor does not release it; the caller frees
  // it.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(rgb.width());
  info.image_height = static_cast<JDIMENSION>(rgb.height());
  info.input_components = shape.cmyk ? 4 : 3;
  info.in_color_space = shape.cmyk ? JCS_CMYK : JCS_RGB;
  // The defaults depend on the input colour space, so that is set before; they also reset quality
  // and scan layout, so those come after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, shape.quality, TRUE);
  if (shape.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  // Extra markers are accepted only between the start of compression and the first row.
  if (shape.exifOrientation != 0) {
    const std::string exif = exifBlock(shape.exifOrientation, shape.bigEndianExif);
    jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                      static_cast<unsigned>(exif.size()));
  }
  std::vector<JSAMPLE> row(std::size_t(rgb.width()) * 4);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (info.next_scanline < info.image_height) {
    const uchar* pixels = rgb.constScanLine(static_cast<int>(info.next_scanline));
    for (int x = 0; x < rgb.width(); ++x) {
      const std::size_t from = std::size_t(x) * 3;
      if (shape.cmyk) {
        // Inverted inks: 255 is none, so red, green and blue stand as they are.
        std::copy_n(pixels + from, 3, &row[std::size_t(x) * 4]);
        row[std::size_t(x) * 4 + 3] = 255;
      } else {
        std::copy_n(pixels + from, 3, &row[from]);
      }
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

enum class Side { Top, Bottom, Left, Right };

}  // namespace

std::string jpegOf(const QImage& picture, const JpegShape& shape) {
  return withScans(compressed(picture, shape), shape.scans);
}

int jpegScans(const std::string& jpeg) { return static_cast<int>(scanSpans(jpeg).size()); }

QImage quarters(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  // With an odd size the extra column or row falls to the right or bottom: width 5 splits into 2
  // and 3.
  const int halfWidth = width / 2, halfHeight = height / 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.setPixel(x, y,
                       y < halfHeight ? (x < halfWidth ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                      : (x < halfWidth ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
  return picture;
}

// Samples the middle of each quarter, far from the edges where compression mixes colours, and
// compares with 128 to allow for its losses. The order is top left, top right, bottom left, bottom
// right, so an upright picture from quarters reads "rgbw".
std::string quarterColours(const QImage& picture) {
  const int w = picture.width(), h = picture.height();
  std::string colours;
  for (const auto& [x, y] : {std::pair{w / 4, h / 4}, std::pair{3 * w / 4, h / 4},
                             std::pair{w / 4, 3 * h / 4}, std::pair{3 * w / 4, 3 * h / 4}}) {
    const QRgb pixel = picture.pixel(x, y);
    const bool red = qRed(pixel) > 128, green = qGreen(pixel) > 128, blue = qBlue(pixel) > 128;
    colours += red && green && blue ? 'w' : red ? 'r' : green ? 'g' : blue ? 'b' : '?';
  }
  return colours;
}

// Exif's own words: where the stored first row and first column are seen.
QImage storedAs(const QImage& upright, int orientation) {
  static constexpr std::array<std::pair<Side, Side>, 8> kRowAndColumn = {{
      {Side::Top, Side::Left},
      {Side::Top, Side::Right},
      {Side::Bottom, Side::Right},
      {Side::Bottom, Side::Left},
      {Side::Left, Side::Top},
      {Side::Right, Side::Top},
      {Side::Right, Side::Bottom},
      {Side::Left, Side::Bottom},
  }};
  // Orientations count from 1; a value outside 1 to 8 makes at() throw.
  const auto [row, column] = kRowAndColumn.at(std::size_t(orientation - 1));
  const int w = upright.width(), h = upright.height();
  const bool across = row == Side::Left || row == Side::Right;  // stored rows run down the picture
  QImage stored(across ? h : w, across ? w : h, QImage::Format_RGB32);
  // Stored line `i`, seen counted from `side`: the seen coordinate that
  // runs away from that side.
  const auto place = [w, h](Side side, int i, int& seenX, int& seenY) {
    switch (side) {
      case Side::Top:
        seenY = i;
        break;
      case Side::Bottom:
        seenY = h - 1 - i;
        break;
      case Side::Left:
        seenX = i;
        break;
      case Side::Right:
        seenX = w - 1 - i;
        break;
    }
  };
  for (int y = 0; y < stored.height(); ++y) {
    for (int x = 0; x < stored.width(); ++x) {
      int seenX = 0, seenY = 0;
      // Row and column sides lie on different axes, so each call sets one coordinate. For
      // orientation 6 (right, top) a 4 by 3 picture is stored 3 wide and 4 high, and stored x 2, y
      // 1 takes the upright pixel at x 4-1-1 = 2, y 2.
      place(row, y, seenX, seenY);
      place(column, x, seenX, seenY);
      stored.setPixel(x, y, upright.pixel(seenX, seenY));
    }
  }
  return stored;
}

}  // namespace testenv
