// Cutting a picture into the shape of a disc.
#include "labels/render/dravin/disc_shape.h"

#include <cmath>
#include <cstdlib>

#include "labels/render/engine/canvas.h"

namespace dravin {

double holeDiameter(const std::string& action, int width) {
  if (!action.empty() && std::atoi(action.c_str()) > 20)
    return std::atof(action.c_str()) / 120 * width;
  return 0.175 * width;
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
