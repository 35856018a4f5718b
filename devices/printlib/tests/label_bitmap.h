// A label bitmap for the tests: a white disc face of 1417 x 1417 pixels with
// a black block well inside the printable ring, so a print shows where the
// calibration moved it.
#pragma once

#include <QImage>
#include <QString>
#include <filesystem>

namespace plibtest {

constexpr int kSide = 1417;
constexpr int kMarkX = 1000, kMarkY = 700, kMark = 40;
// The middle of the black block before any shift.
constexpr int kMarkCentreX = kMarkX + kMark / 2, kMarkCentreY = kMarkY + kMark / 2;

inline bool writeMarkedBitmap(const std::filesystem::path& file) {
  QImage image(kSide, kSide, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = kMarkY; y < kMarkY + kMark; ++y)
    for (int x = kMarkX; x < kMarkX + kMark; ++x) image.setPixel(x, y, qRgb(0, 0, 0));
  return image.save(QString::fromStdString(file.string()), "BMP");
}

}  // namespace plibtest
