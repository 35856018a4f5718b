// Composing the printed image of a label.
#include "devices/printlib/label_image.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/pictures/picture_file.h"

namespace plib {

namespace {

// Scales by side / 1200, the disc being 1200 tenths of a millimetre wide. On a 1417-pixel side a
// value of 10 gives 11.8, so 12 pixels, and -10 gives -12, as lround treats both signs alike.
int pixelsOf(int tenthsOfMillimetre, int side) {
  return static_cast<int>(std::lround(tenthsOfMillimetre * side / (kDiscMillimetres * 10.0)));
}

}  // namespace

// 1417 pixels give 11808 dots per metre, which dotsPerInch() turns into 299.9 and rounds to 300.
int discDotsPerMetre(int side) {
  return static_cast<int>(std::lround(side * 1000.0 / kDiscMillimetres));
}

int LabelImage::dotsPerInch() const { return static_cast<int>(std::lround(dotsPerMetre * 0.0254)); }

QImage printedLabel(const QImage& source, const PrintCalibration& calibration) {
  const int side = std::max(source.width(), source.height());
  QImage disc(side, side, QImage::Format_ARGB32);
  disc.fill(Qt::transparent);
  const QPointF centre(side / 2.0, side / 2.0);
  const double millimetre = side / kDiscMillimetres;
  QPainterPath ring;
  // addEllipse takes radii, hence the halves: at 1417 pixels the default 118 mm becomes a radius
  // of about 697 pixels.
  ring.addEllipse(centre, calibration.maxSize * millimetre / 2,
                  calibration.maxSize * millimetre / 2);
  QPainterPath blank;
  blank.addEllipse(centre, calibration.blankCenter * millimetre / 2,
                   calibration.blankCenter * millimetre / 2);
  QPainter painter(&disc);
  // The clip is set before the drawing and stays centred on the disc, so the calibration moves the
  // picture beneath a ring that stands still.
  painter.setClipPath(ring.subtracted(blank));
  painter.drawImage((side - source.width()) / 2 + pixelsOf(calibration.left, side),
                    (side - source.height()) / 2 + pixelsOf(calibration.top, side), source);
  return disc;
}

QImage readLabelBitmap(const std::filesystem::path& bitmap, std::string* why,
                       std::stop_token stop) {
  const auto refuse = [&](const std::string& reason) {
    if (why) *why = "cannot read the label bitmap " + bitmap.string() + ": " + reason;
    return QImage();
  };
  std::string reason;
  QImage image = plat::readPictureFile(bitmap, &reason, std::move(stop));
  if (image.isNull()) return refuse(reason);
  // Checked on the decoded picture, so composeLabel builds no disc square wider than
  // kMaxLabelSide.
  if (image.width() > kMaxLabelSide || image.height() > kMaxLabelSide)
    return refuse("it is larger than " + std::to_string(kMaxLabelSide) + " pixels a side");
  return image;
}

std::optional<LabelImage> composeLabel(const std::filesystem::path& bitmap,
                                       const PrintCalibration& calibration, std::string* error,
                                       std::stop_token stop) {
  const QImage source = readLabelBitmap(bitmap, error, std::move(stop));
  if (source.isNull()) return std::nullopt;
  QImage disc = printedLabel(source, calibration);
  LabelImage label;
  label.width = label.height = disc.width();
  label.dotsPerMetre = discDotsPerMetre(disc.width());
  // The resolution has to be on the image before save() below, which writes it into the PNG.
  disc.setDotsPerMeterX(label.dotsPerMetre);
  disc.setDotsPerMeterY(label.dotsPerMetre);
  // printedLabel has already moved the picture; these only report the same shift to the caller.
  label.offsetX = pixelsOf(calibration.left, disc.width());
  label.offsetY = pixelsOf(calibration.top, disc.width());
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (!disc.save(&buffer, "PNG")) {
    if (error) *error = "cannot encode the printed image";
    return std::nullopt;
  }
  label.png = buffer.data().toStdString();
  return label;
}

}  // namespace plib
