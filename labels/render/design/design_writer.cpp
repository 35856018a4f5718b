// Writing label design files.
#include "labels/render/design/design_writer.h"

#include <algorithm>

#include "labels/render/design/le_bytes.h"

namespace design {

// Builds a design file in memory from parts kept apart until bytes() joins them: the preview, the
// version and the encoded items. The typed calls encode a body and pass it on to raw(), which
// appends header and body and notes where the header starts. These calls return the writer itself,
// so they can be chained. The version is fixed at construction because circular text picks its
// body layout from it at the moment the item is added.
DesignWriter::DesignWriter(Version version) : version_(version), preview_(whiteBmp(96, 96)) {}

std::string DesignWriter::whiteBmp(int width, int height) {
  // BMP rows are padded to a multiple of 4 bytes: 96 pixels take 288 bytes and need no padding, 1
  // pixel takes 3 bytes and is padded to 4.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  const std::size_t imageSize = stride * static_cast<std::size_t>(height);
  std::string bmp(54 + imageSize, '\xFF');
  // Zeroing the headers also leaves the compression field at 0, so the reader counts no 12 extra
  // bytes. A 96 x 96 preview is 54 + 27648 = 27702 bytes.
  std::fill_n(bmp.begin(), 54, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  putU32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
  putU32(bmp, 10, 54);
  putU32(bmp, 14, 40);
  putI32(bmp, 18, width);
  putI32(bmp, 22, height);
  putU16(bmp, 26, 1);
  putU16(bmp, 28, 24);
  putU32(bmp, 34, static_cast<std::uint32_t>(imageSize));
  return bmp;
}

DesignWriter& DesignWriter::preview(std::string bmpFile) {
  preview_ = std::move(bmpFile);
  return *this;
}

DesignWriter& DesignWriter::raw(const ItemHeader& header, std::string_view body) {
  // Must come before the appends, while items_ still ends where this header begins.
  itemStarts_.push_back(items_.size());
  items_ += header.encode();
  items_ += body;
  return *this;
}

DesignWriter& DesignWriter::item(Kind kind, Box box, std::string_view body) {
  ItemHeader header;
  header.kind = static_cast<std::uint32_t>(kind);
  header.left = box.left;
  header.top = box.top;
  header.right = box.right;
  header.bottom = box.bottom;
  return raw(header, body);
}

DesignWriter& DesignWriter::basicData(const BasicDataBody& body) {
  return item(Kind::BasicData, {}, body.encode());
}

DesignWriter& DesignWriter::background(BackgroundBody body, std::string_view embedded) {
  // Taken from the bytes given, whatever the caller set, so that the next header is found right
  // behind the picture.
  body.dataLength = static_cast<std::uint32_t>(embedded.size());
  ItemHeader header;
  header.kind = static_cast<std::uint32_t>(Kind::Background);
  // item() does not set this flag, so the header is built here and goes straight to raw().
  header.hasBackground = true;
  return raw(header, body.encode() + std::string(embedded));
}

DesignWriter& DesignWriter::picture(Box box, std::u16string_view path, std::string_view embedded) {
  PictureBody body{static_cast<std::uint32_t>(embedded.size()), std::u16string(path)};
  return item(Kind::Picture, box, body.encode() + std::string(embedded));
}

DesignWriter& DesignWriter::circularText(const CircularTextBody& body) {
  const bool version10 = version_.major == 1 && version_.minor == 0;
  return item(Kind::CircularText, {}, body.encode(version10));
}

DesignWriter& DesignWriter::richText(Box box, std::u16string_view runs) {
  return item(Kind::RichText, box, RichTextBody{std::u16string(runs)}.encode());
}

DesignWriter& DesignWriter::mergePicture(Box box, const MergePictureBody& body) {
  return item(Kind::MergePicture, box, body.encode());
}

DesignWriter& DesignWriter::plainText(Box box, const PlainTextBody& body) {
  return item(Kind::PlainText, box, body.encode());
}

DesignWriter& DesignWriter::line(const LineBody& body) {
  // The end points may come in either order: x1 = 500 and x2 = 10 give left 10 and right 500,
  // while the body keeps them as given.
  const Box box{std::min(body.x1, body.x2), std::min(body.y1, body.y2), std::max(body.x1, body.x2),
                std::max(body.y1, body.y2)};
  return item(Kind::Line, box, body.encode());
}

DesignWriter& DesignWriter::rect(Box box, const ShapeBody& body) {
  return item(Kind::Rect, box, body.encode());
}

DesignWriter& DesignWriter::ellipse(Box box, const ShapeBody& body) {
  return item(Kind::Ellipse, box, body.encode());
}

DesignWriter& DesignWriter::mergeText(Box box, const MergeTextBody& body) {
  return item(Kind::MergeText, box, body.encode());
}

DesignWriter& DesignWriter::date(Box box, const DateTimeBody& body) {
  return item(Kind::Date, box, body.encode());
}

DesignWriter& DesignWriter::time(Box box, const DateTimeBody& body) {
  return item(Kind::Time, box, body.encode());
}

DesignWriter& DesignWriter::counter(Box box, const CounterBody& body) {
  return item(Kind::Counter, box, body.encode());
}

std::string DesignWriter::bytes() const { return preview_ + version_.encode() + items_; }

std::vector<std::size_t> DesignWriter::itemOffsets() const {
  std::vector<std::size_t> offsets;
  // The starts are relative to items_, so the offsets stay right when the preview is replaced
  // after items were added.
  for (const std::size_t start : itemStarts_)
    offsets.push_back(preview_.size() + kVersionSize + start);
  return offsets;
}

std::u16string richTextRun(std::u16string_view key, std::u16string_view value,
                           std::u16string_view text) {
  std::u16string run(key);
  // Without a key the value is dropped as well, and the run begins with the text marker.
  if (!key.empty()) {
    run += u'=';
    run += value;
  }
  run += kRunText;
  run += text;
  return run;
}

}  // namespace design
