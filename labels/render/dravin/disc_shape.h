// Cutting a picture into the shape of a disc: white outside an ellipse that
// fills the picture and inside a centre hole, the picture on the ring. The
// hole's diameter is the given millimetres on a picture 120 mm wide when
// that number's whole part is above 20, else 17.5 % of the width (21 mm);
// the hole's box starts at (c, c) with c = (width - diameter) / 2, so on a
// picture that is not square it lies nearer the top than the middle.
#pragma once

#include <QImage>
#include <string>

namespace dravin {

double holeDiameter(const std::string& action, int width);
QImage cutDiscShape(const QImage& picture, const std::string& action);

}  // namespace dravin
