// The label's drawing surface with the Windows drawing rules.
#include "labels/render/engine/canvas.h"

#include <QBrush>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace ulvic {
namespace {

// Draws lines, ellipses, text and pictures into one QImage through a QPainter that is made at
// first use and kept from call to call. Code that touches the pixels directly, or hands the
// picture out, ends that painter first, and the next drawing makes a new one. Pen, brush and font
// are read from the canvas's own fields at each drawing, so a setter takes effect from the next
// call. Boxes pass through boxOf, which puts swapped corners in order.
QRect boxOf(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return QRect(left, top, right - left, bottom - top);
}

}  // namespace

// The low byte is red: 0x0000FF becomes the opaque red 0xFFFF0000.
QRgb rgbOf(std::uint32_t colour) {
  return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

Canvas::Canvas(int width, int height, QImage::Format format) : image_(width, height, format) {
  // A new QImage has undefined contents, so it is filled before anything is drawn.
  image_.fill(Qt::white);
}

// painter_ is declared after image_ and so is destroyed before it, as a painter must end before
// its picture goes.
Canvas::~Canvas() = default;

// The reference is to the live picture, so drawing after the call shows through it.
const QImage& Canvas::image() {
  finishPainting();
  return image_;
}

QPainter& Canvas::painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
  }
  return *painter_;
}

void Canvas::finishPainting() { painter_.reset(); }

void Canvas::line(int x1, int y1, int x2, int y2) {
  if (penWidth_ <= 1) {
    drawPixelLine(x1, y1, x2, y2);
    return;
  }
  QPainter& p = painter();
  p.setPen(QPen(QColor(rgbOf(penColour_)), penWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPoint(x1, y1), QPoint(x2, y2));
}

// A one-pixel line from (x1, y1) up to, not including, (x2, y2).
void Canvas::drawPixelLine(int x1, int y1, int x2, int y2) {
  const QRgb rgb = rgbOf(penColour_);
  // Straight lines are filled as rectangles that keep the start and omit the end: from x = 5 to x
  // = 2 the rectangle starts at 3 and is 3 wide, covering 3, 4 and 5. Equal points draw nothing.
  if (y1 == y2) {
    if (x1 != x2)
      painter().fillRect(x1 < x2 ? QRect(x1, y1, x2 - x1, 1) : QRect(x2 + 1, y1, x1 - x2, 1),
                         QColor(rgb));
    return;
  }
  if (x1 == x2) {
    painter().fillRect(y1 < y2 ? QRect(x1, y1, 1, y2 - y1) : QRect(x1, y2 + 1, 1, y1 - y2),
                       QColor(rgb));
    return;
  }
  QPolygon points;
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  // Bresenham's method, with the error deciding which axis steps. From (0, 0) to (3, 1) it starts
  // at 3 - 1 = 2 and gives (0, 0), (1, 0) and (2, 1); the loop ends on reaching (3, 1) before
  // adding it.
  int error = dx + dy;
  for (int x = x1, y = y1; x != x2 || y != y2;) {
    points << QPoint(x, y);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
  QPainter& p = painter();
  p.setPen(QPen(QColor(rgb), 0));
  p.drawPoints(points);
}

void Canvas::ellipseOutline(int left, int top, int right, int bottom) {
  const QRect box = boxOf(left, top, right, bottom);
  if (box.width() < 1 || box.height() < 1) return;
  QPainter& p = painter();
  p.setPen(QPen(QColor(rgbOf(penColour_)), std::max(penWidth_, 0) <= 1 ? 0 : penWidth_));
  p.setBrush(Qt::NoBrush);
  // A thin outline reaches one pixel beyond the rectangle's width and height, so the box is made
  // one smaller to stay within r - 1 and b - 1.
  p.drawEllipse(box.adjusted(0, 0, -1, -1));
}

void Canvas::ellipse(int left, int top, int right, int bottom) {
  const QRect box = boxOf(left, top, right, bottom);
  if (box.width() < 1 || box.height() < 1) return;
  QPainter& p = painter();
  p.setPen(QPen(QColor(rgbOf(penColour_)), penWidth_ <= 1 ? 0 : penWidth_));
  p.setBrush(QColor(rgbOf(brushColour_)));
  p.drawEllipse(box.adjusted(0, 0, -1, -1));
}

void Canvas::fillRect(int left, int top, int right, int bottom, std::uint32_t colour) {
  const QRect box = boxOf(left, top, right, bottom);
  if (!box.isEmpty()) painter().fillRect(box, QColor(rgbOf(colour)));
}

void Canvas::textOut(int x, int y, const QString& text) { drawText(x, y, text, nullptr); }

void Canvas::textOutClipped(int x, int y, const QRect& clip, const QString& text) {
  drawText(x, y, text, &clip);
}

void Canvas::drawText(int x, int y, const QString& text, const QRect* clip) {
  if (text.isEmpty()) return;
  QPainter& p = painter();
  p.save();
  // Set before the translation and rotation, so the clip is in canvas coordinates and does not
  // turn with the text.
  if (clip) p.setClipRect(*clip);
  p.translate(x, y);
  // Escapement counts tenths of a degree counter-clockwise while Qt turns clockwise, hence the
  // sign: 900 becomes -90 degrees.
  if (font_.escapement % 3600 != 0) p.rotate(-font_.escapement / 10.0);
  // The converted font is kept until the font changes; the flag covers the first drawing, when a
  // default drawnFont_ could equal font_ with nothing converted yet.
  if (!hasDrawnFont_ || !(drawnFont_ == font_)) {
    drawnQFont_ = toQFont(font_);
    drawnFont_ = font_;
    hasDrawnFont_ = true;
  }
  p.setFont(drawnQFont_);
  p.setPen(QColor(rgbOf(fontColour_)));
  // Qt places text by its baseline, so the ascent moves the cell's top to the reference point.
  p.drawText(QPoint(0, ascentOf(font_)), text);
  p.restore();
}

TextExtent Canvas::textExtent(const QString& text) const { return ulvic::textExtent(font_, text); }

void Canvas::stretchDraw(const QImage& picture, const QRect& target, const QRect& source) {
  if (target.isEmpty() || source.isEmpty()) return;
  painter().drawImage(target, picture, source);
}

void Canvas::stretchDraw(const QImage& picture, const QRect& target) {
  stretchDraw(picture, target, picture.rect());
}

void Canvas::tile(const QImage& picture) {
  if (picture.isNull()) return;
  painter().fillRect(image_.rect(), QBrush(picture));
}

void Canvas::orBlit(const QImage& mask, const QRect& area) {
  finishPainting();
  // Clipped to canvas and mask alike, so no row or column outside either is touched.
  const QRect part = area & image_.rect() & mask.rect();
  const bool gray = mask.format() == QImage::Format_Grayscale8;
  for (int y = part.top(); y <= part.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
    if (gray) {
      const uchar* maskRow = mask.constScanLine(y);
      // The factor copies the grey value into all three colour bytes: 0x80 becomes 0x808080. White
      // turns the canvas pixel white, black leaves it as it was.
      for (int x = part.left(); x <= part.right(); ++x) row[x] |= maskRow[x] * 0x010101u;
    } else {
      const auto* maskRow = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
      for (int x = part.left(); x <= part.right(); ++x) row[x] |= maskRow[x];
    }
  }
}

void Canvas::floodFill(int x, int y) {
  finishPainting();
  if (!image_.rect().contains(x, y)) return;
  const QRgb surface = image_.pixel(x, y);
  const QRgb fill = rgbOf(brushColour_);
  // Filling with the same colour would leave the pixels matching the surface, and the loop would
  // queue them for ever.
  if (surface == fill) return;
  std::vector<QPoint> pending{{x, y}};
  while (!pending.empty()) {
    const QPoint seed = pending.back();
    pending.pop_back();
    auto* row = reinterpret_cast<QRgb*>(image_.scanLine(seed.y()));
    // An earlier run may have filled this seed since it was queued.
    if (row[seed.x()] != surface) continue;
    int left = seed.x(), right = seed.x();
    while (left > 0 && row[left - 1] == surface) --left;
    while (right + 1 < image_.width() && row[right + 1] == surface) ++right;
    for (int i = left; i <= right; ++i) row[i] = fill;
    for (const int ny : {seed.y() - 1, seed.y() + 1}) {
      if (ny < 0 || ny >= image_.height()) continue;
      const auto* next = reinterpret_cast<const QRgb*>(image_.constScanLine(ny));
      for (int i = left; i <= right; ++i) {
        // Queues one seed for each stretch of surface colour, at its first pixel within the run;
        // the stretch is widened both ways when the seed is taken.
        if (next[i] == surface && (i == left || next[i - 1] != surface))
          pending.emplace_back(i, ny);
      }
    }
  }
}

}  // namespace ulvic
