// The numbered stamp of a box set: a short text (prefix, number, postfix)
// drawn on every set disc's label, whose number grows with the disc's place
// in the set while keeping its width (001, 002, 003). The user places it on
// the 480-pixel disc picture of the stamp dialog; it is drawn on the
// 1417-pixel label bitmap at the matching point.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <filesystem>
#include <string>

namespace boxset {

inline constexpr int kLabelSide = 1417;   // the label bitmap
inline constexpr int kViewerSide = 488;   // the stamp dialog's picture, with its frame
inline constexpr int kPictureInset = 4;   // the disc picture's place in it
inline constexpr int kPictureSide = 480;  // the disc picture: 1417 label pixels

// What the stamp dialog holds for the whole life of the program.
struct StampSettings {
  QString prefix, number, postfix;  // at most kStampFieldLength characters each
  QString fontFamily = QStringLiteral("Arial");
  int sizeIndex = 1;  // 0 Large, 1 Medium, 2 Small
  QColor colour = Qt::black;
  bool bold = false, italic = false, underline = false;
  // The stamp's centre on the dialog's picture (viewer pixels).
  QPoint centre{kViewerSide / 2, kViewerSide / 2 + 160};

  bool empty() const { return prefix.isEmpty() && number.isEmpty() && postfix.isEmpty(); }
};
inline constexpr int kStampFieldLength = 12;

// The number advanced `steps` times like an odometer: the last digit goes up
// by one, a digit passing 9 becomes 0 and carries to the digit on its left,
// and a carry out of the first digit is dropped, so the width never changes
// ("99" once gives "00", "0098" three times "0101"). Characters that are not
// digits stay as they are and pass a carry on to the digit left of them.
QString advanceNumber(QString number, int steps);

// The stamp text of set disc `discIndex` (from 0): prefix, the number
// advanced discIndex times, postfix.
QString stampText(const StampSettings& stamp, int discIndex);

// A point of the dialog's picture in label pixels: (p - 4) x 1417 / 480,
// the division truncated toward zero ((244, 244) gives (708, 708)).
QPoint labelPoint(QPoint viewerPoint);

// The stamp's font: 84, 48 or 24 points on the label, 28, 16 or 8 on the
// dialog's picture (Large, Medium, Small), points at 96 pixels an inch.
QFont stampFont(const StampSettings& stamp, bool onLabel);

// The rectangle the text takes when centred on `centre` (halves cut toward
// zero).
QRect stampRect(const QString& text, const QFont& font, QPoint centre);

// Draws `text` centred on `centre` in an opaque white box.
void drawStamp(QImage& image, const QString& text, const QFont& font, const QColor& colour,
               QPoint centre);

// Draws set disc `discIndex`'s stamp on the label bitmap file at the label
// point `centre` and writes it back in one rename (24-bit, as it was read),
// so a reader sees the label with or without the stamp, never a part.
// An empty stamp leaves the file untouched. False, with `why`, when the
// bitmap cannot be read or written.
bool stampBitmapFile(const std::filesystem::path& bitmap, const StampSettings& stamp, QPoint centre,
                     int discIndex, std::string* why);

}  // namespace boxset
