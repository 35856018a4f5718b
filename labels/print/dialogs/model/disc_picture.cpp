// Label pictures on the disc (see disc_picture.h).
#include "labels/print/dialogs/model/disc_picture.h"

#include <QPainter>
#include <cstdint>
#include <fstream>
#include <string>

#include "devices/printlib/label_image.h"
#include "frame/file_helpers.h"
#include "frame/forms/picture_helpers.h"
#include "platform/core/regular_file.h"
#include "platform/pictures/picture_file.h"

namespace labeldialogs {
namespace {

// Turns a label file into a square picture, and a label picture into the view of a printed disc.
// labelPicture() chooses by the probed kind: a bitmap is decoded and stretched, a JPEG is drawn
// straight into the square, and a design goes through designPreview(), which reads just the BMP at
// its start. discPicture() then applies tint, calibration and the disc's outline in that order. No
// state is kept between calls, and a file that gives no picture comes back as an empty optional.
constexpr std::size_t kBmpHeaders = 54;  // file header and information header
// A design's preview is a small picture; a larger size field is not trusted.
constexpr std::uint32_t kMaxPreviewBytes = 16u << 20;
constexpr double kDiscMillimetres = 120.0;
constexpr double kHoleMillimetres = 15.0;

// Reads a little-endian number from its highest byte down: the bytes 10 02 00 00 (hex) give 0x210,
// which is 528. The cast stops a byte above 127 from being sign-extended. The caller makes sure
// that four bytes exist at `at`.
std::uint32_t u32At(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::string readHead(std::ifstream& in, std::size_t count) {
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  // Cut to what really arrived, so callers see a short file by the string's size.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// The aspect ratio is not kept. The white ground shows through wherever the label is transparent.
QImage stretched(const QImage& label, int side) {
  QImage square(side, side, QImage::Format_RGB32);
  square.fill(Qt::white);
  QPainter painter(&square);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(0, 0, side, side), label);
  return square;
}

}  // namespace

QRgb tintColour(int index) {
  return kTintColours[index >= 0 && index < kTintCount ? static_cast<std::size_t>(index) : 0];
}

std::optional<QImage> designPreview(const std::filesystem::path& design) {
  if (!plat::isRegularFile(design)) return std::nullopt;  // a FIFO or device is no design
  std::ifstream in(design, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes = readHead(in, kBmpHeaders);
  // The length test comes first; it makes the two signature bytes and the fields at offsets 30 and
  // 34 present before they are read.
  if (bytes.size() < kBmpHeaders || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  std::uint32_t imageSize = u32At(bytes, 34);
  if (u32At(bytes, 30) == 3) imageSize += 12;  // the colour masks of a bit-field picture
  if (imageSize > kMaxPreviewBytes) return std::nullopt;
  // A file that ends early is not caught here; the decoder judges the bytes that came.
  bytes += readHead(in, imageSize);
  QImage preview = plat::decodePicture(bytes);
  if (preview.isNull()) return std::nullopt;
  return preview;
}

std::optional<QImage> labelPicture(const std::filesystem::path& file, int side,
                                   const std::filesystem::path& tempFolder) {
  switch (frame::ProbeLabelFile(file)) {
    case frame::ProbeBmp: {
      const QImage picture = plat::readPictureFile(file);
      if (picture.isNull()) return std::nullopt;
      return stretched(picture, side);
    }
    case frame::ProbeJpeg: {
      QImage square(side, side, QImage::Format_RGB32);
      square.fill(Qt::white);
      if (!frame::DrawPictureFile(file, square, QRect(0, 0, side, side), tempFolder))
        return std::nullopt;
      return square;
    }
    case frame::ProbeLabelJvd:
    case frame::ProbeTemplateJve:
    case frame::ProbeLabelJv3:
    case frame::ProbeLabelJvf: {
      const auto preview = designPreview(file);
      if (!preview) return std::nullopt;
      return stretched(*preview, side);
    }
    default:
      // A label is a BMP or JPEG picture or a design; the other image
      // plug-ins are never asked (an SVG may name a FIFO or a device).
      return std::nullopt;
  }
}

QImage discPicture(const QImage& label, int side, const DiscLook& look) {
  QImage face = stretched(label, side);
  if (look.printerType == 1) {
    const QRgb tint = tintColour(look.tintIndex);
    frame::TintImage(face, qRed(tint), qGreen(tint), qBlue(tint));
  }
  // The tint is applied before this step, so it colours the label alone and not the disc face
  // drawn below.
  const QImage printed = plib::printedLabel(face, look.calibration);

  QImage picture(side, side, QImage::Format_RGB32);
  picture.fill(look.background);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(side / 2.0, side / 2.0);
  // The half pixel keeps the one-pixel outline inside the picture. For side 96 the radius is 47.5
  // and the hole's radius 47.5 * 15 / 120, about 5.9 pixels.
  const double radius = side / 2.0 - 0.5;
  const double hole = radius * kHoleMillimetres / kDiscMillimetres;
  painter.setPen(QPen(QColor(128, 128, 128), 1));
  painter.setBrush(QColor(248, 248, 248));  // the disc's unprinted face
  painter.drawEllipse(centre, radius, radius);
  painter.drawImage(0, 0, printed);
  // The hole is drawn last so that it covers the label's middle; the grey pen is still set and
  // gives it an edge.
  painter.setBrush(look.background);
  painter.drawEllipse(centre, hole, hole);
  return picture;
}

}  // namespace labeldialogs
