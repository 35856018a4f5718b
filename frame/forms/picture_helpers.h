// Picture helpers of the about form: drawing a picture file of any format the
// image kit reads into a rectangle of a picture, and tinting a picture.
#pragma once

#include <QImage>
#include <QRect>
#include <filesystem>

namespace frame {

// Loads `pictureFile`, passes it through a JPEG of quality 100 in
// `tempFolder` (a file of a unique name, removed in every case, so two
// programs drawing at the same moment never share it) and stretch-draws it
// into `rect` of `target`. Returns false, drawing nothing, when the file
// cannot be read.
bool DrawPictureFile(const std::filesystem::path& pictureFile, QImage& target, const QRect& rect,
                     const std::filesystem::path& tempFolder);

// Recolours every pixel: L = 0.30 red + 0.59 green + 0.11 blue (32-bit float)
// and each channel becomes the given component x L / 255, cut toward zero.
void TintImage(QImage& image, int red, int green, int blue);

}  // namespace frame
