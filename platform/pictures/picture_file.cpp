// Reading label pictures; see picture_file.h.
#include "platform/pictures/picture_file.h"

#include <jpeglib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <csetjmp>
#include <memory>

#include "platform/core/files.h"

namespace plat {
namespace {

bool tooLarge(long long width, long long height) {
  return width <= 0 || height <= 0 || width * height > kMaxPicturePixels;
}

void setReason(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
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
// it jumps back to the decoder. Everything the decoder changes after setting
// the jump point lives in this heap object, so nothing is lost by the jump.
struct JpegDecode {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  QImage image;
};

[[noreturn]] void jpegFailed(j_common_ptr info) {
  auto* decode = static_cast<JpegDecode*>(info->client_data);
  (*info->err->format_message)(info, decode->message);
  std::longjmp(decode->jump, 1);
}

void jpegWarning(j_common_ptr, int) {}

QImage decodeJpeg(std::string_view bytes, std::string* why) {
  const auto decode = std::make_unique<JpegDecode>();
  decode->info.err = jpeg_std_error(&decode->errors);
  decode->errors.error_exit = jpegFailed;
  decode->errors.emit_message = jpegWarning;
  decode->info.client_data = decode.get();
  if (setjmp(decode->jump)) {
    jpeg_destroy_decompress(&decode->info);
    setReason(why, std::string("JPEG: ") + decode->message);
    return QImage();
  }
  jpeg_create_decompress(&decode->info);
  jpeg_mem_src(&decode->info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&decode->info, TRUE);
  if (tooLarge(decode->info.image_width, decode->info.image_height)) {
    jpeg_destroy_decompress(&decode->info);
    setReason(why, "the picture is too large (" + std::to_string(decode->info.image_width) + " x " +
                       std::to_string(decode->info.image_height) + ")");
    return QImage();
  }
  if (decode->info.jpeg_color_space == JCS_CMYK || decode->info.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&decode->info);
    return decodeWithQt(bytes, "jpeg", why);  // Qt's reader turns CMYK into RGB
  }
  decode->info.out_color_space = JCS_EXT_BGRX;  // the byte order of QImage::Format_RGB32
  jpeg_start_decompress(&decode->info);
  decode->image = QImage(static_cast<int>(decode->info.output_width),
                         static_cast<int>(decode->info.output_height), QImage::Format_RGB32);
  if (decode->image.isNull()) {
    jpeg_destroy_decompress(&decode->info);
    setReason(why, "no memory for the picture");
    return QImage();
  }
  while (decode->info.output_scanline < decode->info.output_height) {
    JSAMPROW row = decode->image.scanLine(static_cast<int>(decode->info.output_scanline));
    jpeg_read_scanlines(&decode->info, &row, 1);
  }
  jpeg_finish_decompress(&decode->info);
  jpeg_destroy_decompress(&decode->info);
  return std::move(decode->image);
}

}  // namespace

PictureFormat pictureFormatOf(std::string_view head) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(head[at]); };
  if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') return PictureFormat::Bmp;
  if (head.size() >= 3 && byte(0) == 0xFF && byte(1) == 0xD8 && byte(2) == 0xFF)
    return PictureFormat::Jpeg;
  return PictureFormat::Other;
}

QImage decodePicture(std::string_view bytes, std::string* why) {
  switch (pictureFormatOf(bytes)) {
    case PictureFormat::Bmp:
      return decodeWithQt(bytes, "bmp", why);
    case PictureFormat::Jpeg:
      return decodeJpeg(bytes, why);
    case PictureFormat::Other:
      break;
  }
  setReason(why, "not a BMP or JPEG picture");
  return QImage();
}

QImage readPictureFile(const std::filesystem::path& path, std::string* why) {
  std::string error;
  const auto bytes = readFile(path, kMaxPictureBytes, &error);
  if (!bytes) {
    setReason(why, error.empty() ? "the file does not open or is too large" : error);
    return QImage();
  }
  return decodePicture(*bytes, why);
}

}  // namespace plat
