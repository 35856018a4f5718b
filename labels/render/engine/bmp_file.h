// Writing a picture as a 24-bit Windows bitmap file (bottom-up rows, each
// padded to four bytes), the form the disc printers take. The resolution
// field says 300 pixels per inch: 1417 pixels across 120 millimetres.
#pragma once

#include <QImage>
#include <filesystem>
#include <string>

namespace ulvic {

std::string encodeBmp24(const QImage& picture);
// Writes to `path` (created or replaced in place); false with the reason.
bool writeBmp24(const QImage& picture, const std::filesystem::path& path, std::string* why);

}  // namespace ulvic
