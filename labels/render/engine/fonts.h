// Fonts with the metrics the label drawing rules are written in.
//
// A font is named and sized as the Windows font interface names it: a face
// name, a height (above 0 the cell height, ascent plus descent; below 0 the
// character height; 0 a default), weight, slant, underline and an escapement
// in tenths of a degree, counter-clockwise. Face names of the common Windows
// faces map to the metric-compatible faces Debian ships (Arial to Liberation
// Sans, Times New Roman to Liberation Serif, Courier New to Liberation Mono,
// Calibri to Carlito, Cambria to Caladea), others to close relatives, and an
// unknown face to Liberation Sans, as Windows substitutes an unknown face.
//
// Text sizes in points become character heights at the screen resolution of
// 96 pixels per inch. Character heights are whole pixels, so a cell height
// asked for gives the largest cell not above it. A text's extent is its
// advance width and the font's cell height, whatever the text holds.
#pragma once

#include <QFont>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace ulvic {

struct LogicalFont {
  std::u16string face = u"Arial";
  int height = -11;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int escapement = 0;

  bool operator==(const LogicalFont&) const = default;
};

struct TextExtent {
  int width = 0;
  int height = 0;
};

// The installed family drawn for a face name.
QString familyFor(std::u16string_view face);

// The character height of a point size: -(points x 96 / 72), rounded.
int heightForPoints(int points);

QFont toQFont(const LogicalFont& font);
// The extent of `text` in `font` (the escapement plays no part), and the
// font's ascent (the cell's top to its base line).
TextExtent textExtent(const LogicalFont& font, const QString& text);
int ascentOf(const LogicalFont& font);

// The point size at which a text of `sizeMm` fits the rules: start at 3 x
// size / 2 points; when the cell height there is above size x 1417 / 120
// pixels, lower the size until it is not; otherwise raise it while the next
// size's cell stays below that limit. Also gives the sample's extent at
// that size. Nothing for a size of 0 or less, which no size fits.
struct FittedSize {
  int points = 0;
  TextExtent sample;
};
std::optional<FittedSize> fitFontSize(LogicalFont font, int sizeMm, const QString& sample);

}  // namespace ulvic
