// Reading label pictures; see picture_file.h.
#include "platform/pictures/picture_file.h"

#include <jpeglib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <csetjmp>
#include <memory>
#include <vector>

#include "platform/core/files.h"
#include "platform/pictures/picture_orientation.h"

namespace plat {
namespace {

bool tooLarge(long long width, long long height) {
  return width <= 0 || height <= 0 || width * height > kMaxPicturePixels;
}

void setReason(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
}

bool stopped(const std::stop_token& stop, std::string* why) {
  if (stop.stop_requested()) setReason(why, kPictureStopped);
  return stop.stop_requested();
}

// Qt's reader of exactly one format: `format` is the only handler tried,
// whatever the bytes say they are.
QImage decodeWithQt(std::string_view bytes, const char* format, std::string* why) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1 << 20)) + 1);
  const QSize size = reader.size();
  if (size.isValid() && tooLarge(size.width(), size.height())) {
    setReason(why, "the picture is too large");
    return QImage();
  }
  QImage image = reader.read();
  if (image.isNull()) {
    setReason(why, "not a picture that can be read (" + reader.errorString().toStdString() + ")");
    return image;
  }
  // A picture with transparent parts keeps them: what lies under it shows.
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                       : QImage::Format_RGB32);
}

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the decoder, as the progress monitor does to refuse a
// picture (too many scans) or to stop. Everything the decoder changes after
// setting the jump point lives in this heap object, so nothing is lost by
// the jump.
struct JpegDecode {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  std::string refusal;  // the decoder's own reason to end, when it has one
  std::stop_token stop;
  QImage image;
  std::vector<JSAMPLE> inks;  // a CMYK row, before it becomes RGB
};

[[noreturn]] void jpegFailed(j_common_ptr info) {
  auto* decode = static_cast<JpegDecode*>(info->client_data);
  (*info->err->format_message)(info, decode->message);
  std::longjmp(decode->jump, 1);
}

void jpegWarning(j_common_ptr, int) {}

// Called by libjpeg before each row of each scan it takes in, and before
// each row it gives out: the bound on the scans and the stop are checked
// here, so neither waits for the rest of the picture.
void jpegProgress(j_common_ptr info) {
  auto* decode = static_cast<JpegDecode*>(info->client_data);
  if (decode->stop.stop_requested())
    decode->refusal = kPictureStopped;
  else if (decode->info.input_scan_number > kMaxJpegScans)
    decode->refusal = "the JPEG picture has more than " + std::to_string(kMaxJpegScans) +
                      " scans: too many to decode";
  else
    return;
  std::longjmp(decode->jump, 1);
}

// The Exif orientation of the first APP1 segment that holds one.
Orientation orientationOf(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
    const std::string_view data(reinterpret_cast<const char*>(marker->data), marker->data_length);
    if (marker->marker == JPEG_APP0 + 1 && isExifBlock(data)) return exifOrientation(data);
  }
  return Orientation::Upright;
}

// A row of Adobe CMYK (stored inverted: 255 is no ink) as RGB32, as Qt's own
// JPEG reader shows it.
void inksToRgb(const JSAMPLE* inks, uchar* line, JDIMENSION width) {
  auto* pixels = reinterpret_cast<QRgb*>(line);
  for (JDIMENSION x = 0; x < width; ++x, inks += 4) {
    const int black = inks[3];
    pixels[x] = qRgb(black * inks[0] / 255, black * inks[1] / 255, black * inks[2] / 255);
  }
}

QImage decodeJpeg(std::string_view bytes, std::string* why, std::stop_token stop) {
  const auto decode = std::make_unique<JpegDecode>();
  decode->stop = std::move(stop);
  decode->info.err = jpeg_std_error(&decode->errors);
  decode->errors.error_exit = jpegFailed;
  decode->errors.emit_message = jpegWarning;
  decode->progress.progress_monitor = jpegProgress;
  decode->info.client_data = decode.get();
  if (setjmp(decode->jump)) {
    jpeg_destroy_decompress(&decode->info);
    setReason(why,
              decode->refusal.empty() ? std::string("JPEG: ") + decode->message : decode->refusal);
    return QImage();
  }
  jpeg_create_decompress(&decode->info);
  decode->info.progress = &decode->progress;
  jpeg_save_markers(&decode->info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_mem_src(&decode->info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&decode->info, TRUE);
  if (tooLarge(decode->info.image_width, decode->info.image_height)) {
    jpeg_destroy_decompress(&decode->info);
    setReason(why, "the picture is too large (" + std::to_string(decode->info.image_width) + " x " +
                       std::to_string(decode->info.image_height) + ")");
    return QImage();
  }
  // The saved segments last until the decode finishes.
  const Orientation orientation = orientationOf(decode->info);
  const bool inks =
      decode->info.jpeg_color_space == JCS_CMYK || decode->info.jpeg_color_space == JCS_YCCK;
  // JCS_EXT_BGRX is the byte order of QImage::Format_RGB32.
  decode->info.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGRX;
  jpeg_start_decompress(&decode->info);
  decode->image = QImage(static_cast<int>(decode->info.output_width),
                         static_cast<int>(decode->info.output_height), QImage::Format_RGB32);
  if (decode->image.isNull()) {
    jpeg_destroy_decompress(&decode->info);
    setReason(why, "no memory for the picture");
    return QImage();
  }
  if (inks) decode->inks.resize(std::size_t{decode->info.output_width} * 4);
  while (decode->info.output_scanline < decode->info.output_height) {
    uchar* line = decode->image.scanLine(static_cast<int>(decode->info.output_scanline));
    JSAMPROW row = inks ? decode->inks.data() : line;
    jpeg_read_scanlines(&decode->info, &row, 1);
    if (inks) inksToRgb(decode->inks.data(), line, decode->info.output_width);
  }
  jpeg_finish_decompress(&decode->info);
  jpeg_destroy_decompress(&decode->info);
  QImage upright = turnedUpright(std::move(decode->image), orientation);
  if (upright.isNull()) setReason(why, "no memory for the picture");
  return upright;
}

}  // namespace

PictureFormat pictureFormatOf(std::string_view head) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(head[at]); };
  if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') return PictureFormat::Bmp;
  if (head.size() >= 3 && byte(0) == 0xFF && byte(1) == 0xD8 && byte(2) == 0xFF)
    return PictureFormat::Jpeg;
  return PictureFormat::Other;
}

QImage decodePicture(std::string_view bytes, std::string* why, std::stop_token stop) {
  if (stopped(stop, why)) return QImage();
  switch (pictureFormatOf(bytes)) {
    case PictureFormat::Bmp:
      return decodeWithQt(bytes, "bmp", why);
    case PictureFormat::Jpeg:
      return decodeJpeg(bytes, why, std::move(stop));
    case PictureFormat::Other:
      break;
  }
  setReason(why, "not a BMP or JPEG picture");
  return QImage();
}

QImage readPictureFile(const std::filesystem::path& path, std::string* why, std::stop_token stop) {
  if (stopped(stop, why)) return QImage();
  std::string error;
  const auto bytes = readFile(path, kMaxPictureBytes, &error);
  if (!bytes) {
    setReason(why, error.empty() ? "the file does not open or is too large" : error);
    return QImage();
  }
  return decodePicture(*bytes, why, std::move(stop));
}

}  // namespace plat
