// Writing 24-bit Windows bitmap files.
#include "labels/render/engine/bmp_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace ulvic {
namespace {

constexpr std::uint32_t kPixelsPerMetre = 11811;  // 300 per inch

void put(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The 54 header bytes of a 24-bit picture of that size.
std::string bmpHeader(std::size_t width, std::size_t height, std::size_t stride) {
  std::string bytes(54, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(bytes, 2, static_cast<std::uint32_t>(54 + stride * height), 4);
  put(bytes, 10, 54, 4);
  put(bytes, 14, 40, 4);
  put(bytes, 18, static_cast<std::uint32_t>(width), 4);
  put(bytes, 22, static_cast<std::uint32_t>(height), 4);
  put(bytes, 26, 1, 2);
  put(bytes, 28, 24, 2);
  put(bytes, 34, static_cast<std::uint32_t>(stride * height), 4);
  put(bytes, 38, kPixelsPerMetre, 4);
  put(bytes, 42, kPixelsPerMetre, 4);
  return bytes;
}

// Hands the file's bytes to `sink` in order: the header, then the rows
// from the bottom up as blue-green-red bytes (each row padded to four
// bytes), a band of rows at a time: a whole second picture would cost more
// memory, a row at a time more calls.
template <typename Sink>
void produceBmp24(const QImage& picture, Sink sink) {
  const QImage rgb = picture.format() == QImage::Format_RGB32
                         ? picture
                         : picture.convertToFormat(QImage::Format_RGB32);
  const int width = rgb.width(), height = rgb.height();
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  const std::size_t stride = (rowBytes + 3) / 4 * 4;
  sink(bmpHeader(static_cast<std::size_t>(width), static_cast<std::size_t>(height), stride));
  constexpr int kBandRows = 64;
  std::string band;
  for (int y = height; y > 0;) {
    const int rows = std::min(kBandRows, y);
    band.assign(stride * static_cast<std::size_t>(rows), '\0');
    auto* out = reinterpret_cast<unsigned char*>(band.data());
    for (int r = 0; r < rows; ++r, --y, out += stride) {
      const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y - 1));
      for (int x = 0; x < width; ++x) {
        out[3 * x] = static_cast<unsigned char>(qBlue(in[x]));
        out[3 * x + 1] = static_cast<unsigned char>(qGreen(in[x]));
        out[3 * x + 2] = static_cast<unsigned char>(qRed(in[x]));
      }
    }
    sink(std::string_view(band));
  }
}

}  // namespace

std::string encodeBmp24(const QImage& picture) {
  std::string bytes;
  produceBmp24(picture, [&](std::string_view part) { bytes += part; });
  return bytes;
}

bool writeBmp24(const QImage& picture, const std::filesystem::path& path, std::string* why) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool ok = file != nullptr;
  if (ok) {
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    produceBmp24(picture, [&](std::string_view part) {
      ok = ok && std::fwrite(part.data(), 1, part.size(), file) == part.size();
    });
    ok = std::fclose(file) == 0 && ok;
  }
  if (ok) return true;
  if (why) *why = "cannot write " + path.string() + ": " + std::strerror(errno);
  return false;
}

}  // namespace ulvic
