// Cutting a picture into the shape of a disc.
#include "labels/render/dravin/disc_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "labels/render/engine/canvas.h"
#include "platform/core/text.h"

namespace dravin {

namespace {
constexpr double kDiscMillimetres = 120;  // the picture's width stands for a 120 mm disc
}

double holeDiameter(const std::string& action, int width) {
  // A number too large for its type, or a hole wider than the disc ("99e99"),
  // is cut to the whole disc rather than overflowing the pixel arithmetic.
  const auto whole = plat::leadingNumber<long>(action);
  if (!whole || *whole <= 20) return 0.175 * width;
  const double millimetres = std::strtod(action.c_str(), nullptr);
  return std::min(std::isfinite(millimetres) ? millimetres : kDiscMillimetres, kDiscMillimetres) /
         kDiscMillimetres * width;
}

QImage cutDiscShape(const QImage& picture, const std::string& action) {
  const int width = picture.width(), height = picture.height();
  ulvic::Canvas mask(width, height);
  mask.setPenWidth(1);
  mask.setPenColour(0x000000);
  mask.setBrushColour(0x000000);
  mask.ellipse(0, 0, width, height);
  const double d = holeDiameter(action, width);
  const int c = static_cast<int>(std::trunc((width - d) / 2));
  mask.setBrushColour(0xFFFFFF);
  mask.ellipse(c, c, static_cast<int>(std::trunc(c + d)), static_cast<int>(std::trunc(c + d)));
  mask.orBlit(picture.convertToFormat(QImage::Format_RGB32), QRect(0, 0, width, height));
  return mask.image();
}

}  // namespace dravin
