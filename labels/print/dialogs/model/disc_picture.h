// Pictures of a label as it will look on the disc, for the label dialog's
// thumbnails (96 pixels) and the preview window (480 pixels).
//
// The picture shows what the printer will do: the label stretched over the
// whole 120 mm disc face, moved by the calibration's Left and Top and inked
// only on the printable ring between its Blank Center and Max Size (the
// printer library's own geometry, plib::printedLabel), tinted in the chosen
// disc colour for a printer of type 1, and drawn on the disc: its face where
// nothing is printed, its edge and its centre hole, on the window's
// background colour.
#pragma once

#include <QColor>
#include <QImage>
#include <array>
#include <filesystem>
#include <optional>

#include "devices/printlib/calibration.h"

namespace labeldialogs {

inline constexpr int kThumbnailSide = 96;
inline constexpr int kPreviewSide = 480;

// The disc colours of the tint buttons, in their order.
inline constexpr int kTintCount = 6;
inline constexpr std::array<QRgb, kTintCount> kTintColours = {
    qRgb(255, 236, 139), qRgb(205, 38, 38), qRgb(0, 139, 139),
    qRgb(255, 69, 0),    qRgb(255, 215, 0), qRgb(50, 205, 50)};
QRgb tintColour(int index);  // an index outside 0..5 gives the first colour

struct DiscLook {
  int printerType = 0;  // 1: the label is tinted in the disc colour
  int tintIndex = 0;
  plib::PrintCalibration calibration;
  QColor background = QColor(239, 239, 239);  // around the disc
};

// The preview picture a label design carries (the BMP at its start), read
// bounded; nothing when the file cannot be read or holds no picture.
std::optional<QImage> designPreview(const std::filesystem::path& design);

// A picture or design file as a label picture of side x side pixels: a BMP
// stretched, a JPEG drawn through the frame's picture helper, a design by its
// own preview, any other picture the image kit reads (PNG, GIF, TIFF, ...)
// stretched. Nothing for a file that is none of these.
std::optional<QImage> labelPicture(const std::filesystem::path& file, int side,
                                   const std::filesystem::path& tempFolder);

// The disc picture of `label` (any size; stretched to side x side).
QImage discPicture(const QImage& label, int side, const DiscLook& look);

}  // namespace labeldialogs
