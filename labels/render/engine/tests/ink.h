// Looking at a rendered label the way the tests judge it: where ink is
// (pixels that are not white, or of one colour), never pixel-exact images.
#pragma once

#include <QImage>
#include <QRect>
#include <functional>

namespace ulvic::testing {

// A QGuiApplication on the offscreen platform for the tests that draw text.
void ensureGuiApplication();

using PixelTest = std::function<bool(QRgb)>;
bool notWhite(QRgb pixel);
PixelTest near(QRgb colour, int tolerance = 40);

// The bounding box of the pixels that pass the test within `area` (the
// whole picture when empty); an empty rectangle when there are none.
QRect inkBox(const QImage& image, const PixelTest& test = notWhite, QRect area = {});
int inkCount(const QImage& image, const PixelTest& test = notWhite, QRect area = {});

}  // namespace ulvic::testing
