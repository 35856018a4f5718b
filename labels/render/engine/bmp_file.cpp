// Writing 24-bit Windows bitmap files.
#include "labels/render/engine/bmp_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace ulvic {
namespace {

constexpr std::uint32_t kPixelsPerMetre = 11811;  // 300 per inch

void put(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

}  // namespace

std::string encodeBmp24(const QImage& picture) {
  const QImage rgb = picture.format() == QImage::Format_RGB32
                         ? picture
                         : picture.convertToFormat(QImage::Format_RGB32);
  const auto width = static_cast<std::size_t>(rgb.width());
  const auto height = static_cast<std::size_t>(rgb.height());
  const std::size_t stride = (width * 3 + 3) / 4 * 4;
  std::string bytes(54 + stride * height, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(bytes, 2, static_cast<std::uint32_t>(bytes.size()), 4);
  put(bytes, 10, 54, 4);
  put(bytes, 14, 40, 4);
  put(bytes, 18, static_cast<std::uint32_t>(width), 4);
  put(bytes, 22, static_cast<std::uint32_t>(height), 4);
  put(bytes, 26, 1, 2);
  put(bytes, 28, 24, 2);
  put(bytes, 34, static_cast<std::uint32_t>(stride * height), 4);
  put(bytes, 38, kPixelsPerMetre, 4);
  put(bytes, 42, kPixelsPerMetre, 4);
  for (std::size_t y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const QRgb*>(rgb.constScanLine(static_cast<int>(height - 1 - y)));
    char* out = bytes.data() + 54 + y * stride;
    for (std::size_t x = 0; x < width; ++x) {
      out[3 * x] = static_cast<char>(qBlue(row[x]));
      out[3 * x + 1] = static_cast<char>(qGreen(row[x]));
      out[3 * x + 2] = static_cast<char>(qRed(row[x]));
    }
  }
  return bytes;
}

bool writeBmp24(const QImage& picture, const std::filesystem::path& path, std::string* why) {
  const std::string bytes = encodeBmp24(picture);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (out) return true;
  if (why) *why = "cannot write " + path.string() + ": " + std::strerror(errno);
  return false;
}

}  // namespace ulvic
