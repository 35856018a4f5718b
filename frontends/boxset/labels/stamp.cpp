// The numbered stamp (see stamp.h).
#include "frontends/boxset/labels/stamp.h"

#include <QFontMetrics>
#include <QPainter>

#include "labels/render/engine/bmp_file.h"
#include "platform/core/files.h"
#include "platform/pictures/picture_file.h"

namespace boxset {
namespace {

// Turns a stamp's settings and a disc's index into text, font and place, and draws the result on a
// label. The preview and the label share the text and rectangle code but use separate point sizes
// and coordinates, so a viewer point must pass through labelPoint() before it is used on a label.
// stampBitmapFile() runs the whole path on a file: text, read, draw, replace.
constexpr int kLabelPoints[] = {84, 48, 24};
constexpr int kPreviewPoints[] = {28, 16, 8};

// One step of the odometer.
void advanceOnce(QString& number) {
  for (qsizetype at = number.size() - 1; at >= 0; --at) {
    const QChar digit = number[at];
    // Skipping without returning lets the carry pass over the character: "1.9" becomes "1.0", then
    // "2.0".
    if (digit < u'0' || digit > u'9') continue;
    if (digit != u'9') {
      number[at] = QChar(digit.unicode() + 1);
      return;
    }
    number[at] = u'0';
  }
}

}  // namespace

QString advanceNumber(QString number, int steps) {
  for (int step = 0; step < steps; ++step) advanceOnce(number);
  return number;
}

QString stampText(const StampSettings& stamp, int discIndex) {
  if (stamp.empty()) return {};
  return stamp.prefix + advanceNumber(stamp.number, discIndex) + stamp.postfix;
}

QPoint labelPoint(QPoint viewerPoint) {
  // Integer division in C++ truncates toward zero, as the label's origin
  // needs for points left of or above the picture.
  return {(viewerPoint.x() - kPictureInset) * kLabelSide / kPictureSide,
          (viewerPoint.y() - kPictureInset) * kLabelSide / kPictureSide};
}

QFont stampFont(const StampSettings& stamp, bool onLabel) {
  QFont font(stamp.fontFamily);
  if (stamp.sizeIndex >= 0 && stamp.sizeIndex < 3) {
    const int points = (onLabel ? kLabelPoints : kPreviewPoints)[stamp.sizeIndex];
    // Whole pixels: 84, 48 and 24 points give 112, 64 and 32, while 28, 16 and 8 give 37, 21 and
    // 10. A size index out of range skips this and keeps the font's default size.
    font.setPixelSize(points * 96 / 72);  // the pixels are those of a 96-dpi canvas
  }
  font.setBold(stamp.bold);
  font.setItalic(stamp.italic);
  font.setUnderline(stamp.underline);
  return font;
}

QRect stampRect(const QString& text, const QFont& font, QPoint centre) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(text);
  const int height = metrics.height();
  return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

void drawStamp(QImage& image, const QString& text, const QFont& font, const QColor& colour,
               QPoint centre) {
  const QRect box = stampRect(text, font, centre);
  QPainter painter(&image);
  // The box must be filled before the text is drawn, or it would cover it.
  painter.fillRect(box, Qt::white);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

bool stampBitmapFile(const std::filesystem::path& bitmap, const StampSettings& stamp, QPoint centre,
                     int discIndex, std::string* why) {
  const QString text = stampText(stamp, discIndex);
  // Nothing to draw counts as success, even if the file does not exist.
  if (text.isEmpty()) return true;
  std::string reason;
  QImage label = plat::readPictureFile(bitmap, &reason);
  if (label.isNull()) {
    if (why) *why = "the label bitmap " + bitmap.string() + " cannot be read: " + reason;
    return false;
  }
  // QPainter cannot draw on palette images, so the label becomes plain RGB first.
  label = label.convertToFormat(QImage::Format_RGB32);
  drawStamp(label, text, stampFont(stamp, true), stamp.colour, centre);
  // The stamp is now part of the picture; another call would draw on top of it, so callers stamp
  // each file once.
  return plat::atomicReplace(bitmap, ulvic::encodeBmp24(label), why);
}

}  // namespace boxset
