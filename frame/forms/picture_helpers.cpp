// Drawing and tinting pictures (see picture_helpers.h).
#include "frame/forms/picture_helpers.h"

#include <QPainter>
#include <QTemporaryFile>
#include <algorithm>

#include "platform/pictures/picture_file.h"

namespace frame {

bool DrawPictureFile(const std::filesystem::path& pictureFile, QImage& target, const QRect& rect,
                     const std::filesystem::path& tempFolder) {
  const QImage picture = plat::readPictureFile(pictureFile);
  // Leaves before a painter touches the target.
  if (picture.isNull()) return false;
  QTemporaryFile temporary(QString::fromStdString((tempFolder / "XXXXXX.jpg").string()));
  temporary.setAutoRemove(true);  // removed whatever happens below
  // Stays the picture as read if the temporary file cannot be opened, written or read back; the
  // call then still draws and returns true. The JPEG route loses transparency, this one keeps it.
  QImage drawn = picture;
  if (temporary.open() && picture.save(&temporary, "JPG", 100)) {
    // Flushes what was written, so that reading by name finds the whole JPEG; the file itself
    // stays until temporary goes out of scope.
    temporary.close();
    QImage reloaded(temporary.fileName(), "JPG");
    if (!reloaded.isNull()) drawn = reloaded;
  }
  QPainter painter(&target);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect, drawn);
  return true;
}

void TintImage(QImage& image, int red, int green, int blue) {
  red = std::clamp(red, 0, 255);
  green = std::clamp(green, 0, 255);
  blue = std::clamp(blue, 0, 255);
  // setPixel takes a palette index in indexed formats, so other formats become 32-bit colour
  // first.
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      const float luminance =
          0.30f * float(qRed(pixel)) + 0.59f * float(qGreen(pixel)) + 0.11f * float(qBlue(pixel));
      // With red 128, a pixel of 200, 100, 50 has luminance 124.5 and gets red 62 (62.49 cut). The
      // clamped components keep results within 0 to 255.
      const int r = static_cast<int>(float(red) * luminance / 255.0f);
      const int g = static_cast<int>(float(green) * luminance / 255.0f);
      const int b = static_cast<int>(float(blue) * luminance / 255.0f);
      image.setPixel(x, y, qRgba(r, g, b, qAlpha(pixel)));
    }
  }
}

}  // namespace frame
