// The image a disc printer puts on a disc: the label bitmap moved by the
// print position values and cut to the printable ring.
//
// The bitmap covers the whole 120 mm disc face (the renderer's bitmaps are
// 1417 x 1417 pixels, 300 dpi); a bitmap that is not square is centred on a
// square of its longer side. Left and Top (0.1 mm) move the image by
// round(value * side / 1200) pixels. Only the ring between the centre blank
// and the outer diameter, both centred on the disc, is inked; the rest of the
// result is transparent. The image's resolution puts its side over the disc's
// 120 mm (kDiscMillimetres): a 1417-pixel label is 300 dpi, so a printer lays
// it on the disc at its true size.
#pragma once

#include <QImage>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include "devices/printlib/calibration.h"

namespace plib {

inline constexpr double kDiscMillimetres = 120.0;

struct LabelImage {
  std::string png;  // the image as PNG bytes, its resolution set (pHYs)
  int width = 0;
  int height = 0;
  int offsetX = 0;  // pixels the image moved, positive to the right
  int offsetY = 0;  // positive downwards
  int dotsPerMetre = 0;
  // The resolution in dots per inch, rounded.
  int dotsPerInch() const;
};

// The resolution that puts `side` pixels over the disc.
int discDotsPerMetre(int side);

// The longest side of a label bitmap the library prints (pixels): a disc
// face at 1200 dpi is about 5700. A larger picture is refused (its pixels
// decoded within the picture reader's bound, platform/pictures).
inline constexpr int kMaxLabelSide = 8192;

// The label bitmap as the library reads it for a print, or a null image with
// the reason in `why`: a file that is not a regular BMP or JPEG file
// (platform/pictures: told by its first bytes, never by any other image
// plug-in), does not decode (its scans past the reader's bound among
// others), or is larger than kMaxLabelSide a side. A JPEG stands upright as
// its Exif orientation says. The read ends early once `stop` is set.
QImage readLabelBitmap(const std::filesystem::path& bitmap, std::string* why = nullptr,
                       std::stop_token stop = {});

// The label as the printer puts it on the disc: `source` centred on a square
// of its longer side, moved by the calibration, only the printable ring
// inked and the rest transparent (ARGB32). The label previews draw it too.
QImage printedLabel(const QImage& source, const PrintCalibration& calibration);

// Nothing, with `error` set, when the bitmap cannot be read (or its read
// was stopped).
std::optional<LabelImage> composeLabel(const std::filesystem::path& bitmap,
                                       const PrintCalibration& calibration,
                                       std::string* error = nullptr, std::stop_token stop = {});

}  // namespace plib
