// JPEG files for the picture tests, made by libjpeg at test time: a picture
// as a camera stores it (its pixels turned, an Exif block saying how to turn
// them back), progressive pictures whose scans repeat (the decoder works over
// every pixel once per scan, so a small file can cost minutes), and Adobe
// CMYK pictures.
#pragma once

#include <QImage>
#include <string>

namespace testenv {

struct JpegShape {
  bool progressive = false;
  // The scans the file has in all: the smallest of libjpeg's own scans is
  // repeated until there are that many (0: libjpeg's scans as they are).
  int scans = 0;
  // An Exif block whose first directory gives this orientation (1 to 8, or
  // any other number as it stands); 0: no Exif block.
  int exifOrientation = 0;
  bool bigEndianExif = true;  // "MM" (Motorola) or "II" (Intel) byte order
  // Adobe CMYK (stored inverted, as Photoshop writes it): each pixel's red,
  // green and blue as its cyan, magenta and yellow, no black.
  bool cmyk = false;
  int quality = 95;
};

// The picture's pixels as they stand, in a JPEG of that shape.
std::string jpegOf(const QImage& picture, const JpegShape& shape = {});

// The number of scans (start-of-scan markers) in a JPEG.
int jpegScans(const std::string& jpeg);

// A picture of four coloured quarters (red, green at the top; blue, white
// below), wider than high: any turn or mirror of it shows.
QImage quarters(int width, int height);
// The colours of the four quarters' centres, read left to right, top to
// bottom, each as the nearest of red, green, blue and white ("rgbw" for
// quarters() itself).
std::string quarterColours(const QImage& picture);

// The picture as a camera lying in `orientation` (1 to 8) stores it: the
// pixels that, turned as Exif says of that orientation, show `upright`.
QImage storedAs(const QImage& upright, int orientation);

}  // namespace testenv
