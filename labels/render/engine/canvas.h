// The label's drawing surface: a 1417 x 1417 picture with the drawing rules
// of the Windows drawing interface that the label's geometry is computed in.
//
//  - One current font, pen and brush: a drawing sets what it needs, and what
//    it does not set stays as the drawing before it left it.
//  - Colours are 0x00BBGGRR values.
//  - A line from a to b leaves b unset when the pen is one pixel wide (width
//    0 or 1); wider pens have round ends, as geometric pens do.
//  - A rectangle (l, t, r, b) covers the pixels from l to r - 1 and t to b - 1;
//    an ellipse lies in that box, drawn with the pen, filled with the brush.
//  - Text is drawn with a transparent background; its reference point is the
//    top-left corner of its cell, and the font's escapement turns the text
//    counter-clockwise about that point.
//  - Raster operation SRCPAINT (bitwise OR of colour values) and flood fill
//    of a surface colour, as the disc masks use them.
// Shapes are not smoothed; text is.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>

#include "labels/render/engine/fonts.h"

namespace ulvic {

// 0x00BBGGRR as a picture's 0xAARRGGBB.
QRgb rgbOf(std::uint32_t colour);

class Canvas {
 public:
  // White; a Grayscale8 canvas serves as a mask of black and white.
  explicit Canvas(int width = 1417, int height = 1417,
                  QImage::Format format = QImage::Format_RGB32);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // The picture; painting that is under way is finished first.
  const QImage& image();
  int width() const { return image_.width(); }
  int height() const { return image_.height(); }

  void setPenWidth(int width) { penWidth_ = width; }
  int penWidth() const { return penWidth_; }
  void setPenColour(std::uint32_t colour) { penColour_ = colour; }
  std::uint32_t penColour() const { return penColour_; }
  void setBrushColour(std::uint32_t colour) { brushColour_ = colour; }
  std::uint32_t brushColour() const { return brushColour_; }
  void setFont(const LogicalFont& font) { font_ = font; }
  const LogicalFont& font() const { return font_; }
  void setFontColour(std::uint32_t colour) { fontColour_ = colour; }
  std::uint32_t fontColour() const { return fontColour_; }

  void line(int x1, int y1, int x2, int y2);
  void ellipseOutline(int left, int top, int right, int bottom);
  void ellipse(int left, int top, int right, int bottom);
  void fillRect(int left, int top, int right, int bottom, std::uint32_t colour);
  void textOut(int x, int y, const QString& text);
  void textOutClipped(int x, int y, const QRect& clip, const QString& text);
  TextExtent textExtent(const QString& text) const;

  // `source` of `picture` stretched (nearest pixel) over `target`.
  void stretchDraw(const QImage& picture, const QRect& target, const QRect& source);
  void stretchDraw(const QImage& picture, const QRect& target);
  // Copies of `picture` at its own size from the top-left corner, row by
  // row, over the whole canvas.
  void tile(const QImage& picture);
  // OR of `mask` (its own pixel at each canvas pixel; RGB32 or Grayscale8)
  // into `area`.
  void orBlit(const QImage& mask, const QRect& area);
  // The area of the colour found at (x, y), reached through its four
  // neighbours, filled with the brush colour.
  void floodFill(int x, int y);

 private:
  QPainter& painter();
  void finishPainting();
  void drawPixelLine(int x1, int y1, int x2, int y2);
  void drawText(int x, int y, const QString& text, const QRect* clip);

  QImage image_;
  std::unique_ptr<QPainter> painter_;
  int penWidth_ = 1;
  std::uint32_t penColour_ = 0;
  std::uint32_t brushColour_ = 0xFFFFFF;
  std::uint32_t fontColour_ = 0;
  LogicalFont font_;
  LogicalFont drawnFont_;  // the font of drawnQFont_
  QFont drawnQFont_;
  bool hasDrawnFont_ = false;
};

}  // namespace ulvic
