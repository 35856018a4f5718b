// A camera's orientation of a JPEG picture: a phone stores the pixels as the
// sensor saw them and says in the Exif block (the APP1 segment that starts
// "Exif\0\0") how they are to be turned to stand upright. The orientation is
// read from the first directory of the block's TIFF structure, bounded by
// the block's own size whatever its offsets claim.
#pragma once

#include <QImage>
#include <string_view>

namespace plat {

// The Exif orientation values (1 to 8, as Exif numbers them): where the
// stored picture's first row and first column belong when it is seen.
enum class Orientation {
  Upright = 1,      // top row at the top, first column at the left
  Mirrored = 2,     // top, right
  UpsideDown = 3,   // bottom, right
  Flipped = 4,      // bottom, left
  Transposed = 5,   // left, top
  TurnedRight = 6,  // right, top: the picture is turned 90 degrees clockwise to stand
  Transversed = 7,  // right, bottom
  TurnedLeft = 8,   // left, bottom: turned 90 degrees counter-clockwise to stand
};

// Whether an APP1 segment's bytes are an Exif block (they start "Exif\0\0").
bool isExifBlock(std::string_view app1);

// The orientation an Exif block gives (its bytes from "Exif\0\0" on);
// Upright when the block has none, or none that can be read.
Orientation exifOrientation(std::string_view exif);

// The stored picture turned and mirrored to stand as `orientation` says (a
// mirror alone is made in the picture's own memory).
QImage turnedUpright(QImage stored, Orientation orientation);

}  // namespace plat
