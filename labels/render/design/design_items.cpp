// Decoding and encoding of the design file's records, field by field.
#include "labels/render/design/design_items.h"

#include "labels/render/design/le_bytes.h"

namespace design {
namespace {
// Turns the records of a design into structs and back. A decode reads its fields at fixed byte
// offsets, and the matching encode writes them at the same offsets into a zero-filled string, so
// the two must change together. Text lengths count 16-bit units: a face of 128 units fills bytes 0
// to 255, and the next field starts at 256. The decoders do not check the record's size, so the
// caller passes one that is long enough. Several text kinds share TextHead for the start of their
// body and add their own fields behind it.
constexpr std::size_t kFaceChars = 128;
}  // namespace

Version Version::decode(std::string_view bytes) {
  // The braces fill the members in the order the struct declares them. Swapping outerDiameter and
  // holeDiameter there would swap their values here without any compile error, as both have the
  // same type.
  return {u32At(bytes, 0), u32At(bytes, 4), u32At(bytes, 8), u32At(bytes, 12)};
}

std::string Version::encode() const {
  std::string bytes(kVersionSize, '\0');
  putU32(bytes, 0, major);
  putU32(bytes, 4, minor);
  putU32(bytes, 8, outerDiameter);
  putU32(bytes, 12, holeDiameter);
  return bytes;
}

ItemHeader ItemHeader::decode(std::string_view bytes) {
  ItemHeader h;
  h.counterValue = u32At(bytes, 0);
  h.hasBackground = byteAt(bytes, 4) != 0;
  h.kind = u32At(bytes, 8);
  h.left = i32At(bytes, 12);
  h.top = i32At(bytes, 16);
  h.right = i32At(bytes, 20);
  h.bottom = i32At(bytes, 24);
  // 32 units from byte 44 take 64 bytes and end at 108, the header's size. Bytes 28 to 43 are not
  // kept, so a header decoded and encoded again has zeros there.
  h.name = textAt(bytes, 44, 32);
  return h;
}

std::string ItemHeader::encode() const {
  std::string bytes(kItemHeaderSize, '\0');
  putU32(bytes, 0, counterValue);
  putByte(bytes, 4, hasBackground ? 1 : 0);
  putU32(bytes, 8, kind);
  putI32(bytes, 12, left);
  putI32(bytes, 16, top);
  putI32(bytes, 20, right);
  putI32(bytes, 24, bottom);
  putText(bytes, 44, 32, name);
  return bytes;
}

TextHead TextHead::decode(std::string_view body) {
  TextHead t;
  t.face = textAt(body, 0, kFaceChars);
  t.sizeMm = i32At(body, 256);
  t.colour = u32At(body, 260);
  t.bold = byteAt(body, 264) != 0;
  t.italic = byteAt(body, 265) != 0;
  t.underline = byteAt(body, 266) != 0;
  return t;
}

// Writes into a body the caller has already sized for its whole kind. The last byte written is
// 266, and the kind's own fields come after the head in the same string.
void TextHead::encodeInto(std::string& body) const {
  putText(body, 0, kFaceChars, face);
  putI32(body, 256, sizeMm);
  putU32(body, 260, colour);
  // A flag is written as 0 or 1. Decoding takes any nonzero byte as true, so a stored 5 comes back
  // as 1.
  putByte(body, 264, bold);
  putByte(body, 265, italic);
  putByte(body, 266, underline);
}

BasicDataBody BasicDataBody::decode(std::string_view body) {
  BasicDataBody b;
  b.recordNumber = i32At(body, kRecordNumberAt);
  b.headerLine = byteAt(body, 4) != 0;
  b.fixedRecord = byteAt(body, 5) != 0;
  b.recordOffset = i32At(body, 8);
  b.quote = u16At(body, 12);
  b.separator = u16At(body, 14);
  // 260 units from byte 16 end at 536, exactly the body's size. The offset is a named constant
  // because the reader also overwrites this field in its copy of the design.
  b.mergePath = textAt(body, kPathAt, kPathChars);
  return b;
}

std::string BasicDataBody::encode() const {
  std::string body(kBasicDataSize, '\0');
  putI32(body, kRecordNumberAt, recordNumber);
  putByte(body, 4, headerLine);
  putByte(body, 5, fixedRecord);
  putI32(body, 8, recordOffset);
  putU16(body, 12, quote);
  putU16(body, 14, separator);
  putText(body, kPathAt, kPathChars, mergePath);
  return body;
}

// Needs only the fixed head. The embedded picture lies behind it, and dataLength tells the caller
// how many bytes to take next.
BackgroundBody BackgroundBody::decode(std::string_view head) {
  return {u32At(head, 0), u32At(head, 12), u32At(head, 16), textAt(head, 20, 260)};
}

std::string BackgroundBody::encode() const {
  std::string head(kBackgroundHeadSize, '\0');
  putU32(head, 0, placement);
  putU32(head, 12, pictureType);
  putU32(head, 16, dataLength);
  putText(head, 20, 260, path);
  return head;
}

// Not the background's layout: here the data length is at 12 and the path at 16, where a
// background has its picture type and data length.
PictureBody PictureBody::decode(std::string_view head) {
  return {u32At(head, 12), textAt(head, 16, 260)};
}

std::string PictureBody::encode() const {
  std::string head(kPictureHeadSize, '\0');
  putU32(head, 12, dataLength);
  putText(head, 16, 260, path);
  return head;
}

CircularTextBody CircularTextBody::decode(std::string_view body) {
  CircularTextBody c;
  c.face = textAt(body, 0, kFaceChars);
  // Colour comes before size here, the reverse of TextHead, so the two decoders cannot be shared.
  c.colour = u32At(body, 256);
  c.sizeMm = i32At(body, 260);
  c.bold = byteAt(body, 264) != 0;
  c.italic = byteAt(body, 265) != 0;
  c.heightAllowance = i32At(body, 268);
  c.reversed = byteAt(body, 276) != 0;
  c.alignment = i32At(body, 280);
  c.centreX = f64At(body, 288);
  c.centreY = f64At(body, 296);
  c.startAngle = f64At(body, 304);
  c.radius = f64At(body, 320);
  c.spreadStart = f64At(body, 328);
  c.spreadEnd = f64At(body, 336);
  c.span = f64At(body, kSpanAt);
  c.text = textAt(body, 392, 256);
  c.mergeFlag = i32At(body, 904);
  c.mergeColumn = i32At(body, 908);
  // This field ends at byte 920, past the 908 bytes of a 1.0 body, so such a body must be extended
  // before it is decoded.
  c.radiusCopy = f64At(body, 912);
  return c;
}

std::string CircularTextBody::encode(bool version10) const {
  std::string body(kCircularTextSize, '\0');
  putText(body, 0, kFaceChars, face);
  putU32(body, 256, colour);
  putI32(body, 260, sizeMm);
  putByte(body, 264, bold);
  putByte(body, 265, italic);
  putI32(body, 268, heightAllowance);
  putByte(body, 276, reversed);
  putI32(body, 280, alignment);
  putF64(body, 288, centreX);
  putF64(body, 296, centreY);
  putF64(body, 304, startAngle);
  putF64(body, 320, radius);
  putF64(body, 328, spreadStart);
  putF64(body, 336, spreadEnd);
  putF64(body, kSpanAt, span);
  putText(body, 392, 256, text);
  putI32(body, 904, mergeFlag);
  putI32(body, 908, mergeColumn);
  putF64(body, 912, radiusCopy);
  // The cut at 908 keeps mergeFlag, at bytes 904 to 907, and drops mergeColumn and radiusCopy.
  if (version10) body.resize(kCircularTextSize10);
  return body;
}

RichTextBody RichTextBody::decode(std::string_view body) {
  const std::uint32_t length = u32At(body, 0);
  // The length counts bytes, not characters. substr gives fewer when the body ends sooner, but
  // throws when the body is shorter than the 4 length bytes.
  const std::string_view text = body.substr(4, length);
  std::u16string out;
  // The i + 1 test leaves out an odd last byte: 5 bytes give 2 units. Zero units at the end are
  // then dropped, while zeros between other units stay.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(u16At(text, i));
  while (!out.empty() && out.back() == 0) out.pop_back();
  return {out};
}

std::string RichTextBody::encode() const {
  // No terminator is added: a text of 2 units gives 8 bytes, with 4 in the length field.
  std::string body(4 + 2 * text.size(), '\0');
  putU32(body, 0, static_cast<std::uint32_t>(2 * text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) putU16(body, 4 + 2 * i, text[i]);
  return body;
}

MergePictureBody MergePictureBody::decode(std::string_view body) {
  return {i32At(body, 0), i32At(body, 4), byteAt(body, 8) != 0, i32At(body, 12)};
}

std::string MergePictureBody::encode() const {
  std::string body(kMergePictureSize, '\0');
  putI32(body, 0, horizontal);
  putI32(body, 4, vertical);
  putByte(body, 8, keepAspect);
  putI32(body, 12, field);
  return body;
}

PlainTextBody PlainTextBody::decode(std::string_view body) {
  return {textAt(body, 0, kFaceChars), i32At(body, 256), textAt(body, 260, 128)};
}

std::string PlainTextBody::encode() const {
  std::string body(kPlainTextSize, '\0');
  putText(body, 0, kFaceChars, face);
  putI32(body, 256, sizeMm);
  putText(body, 260, 128, text);
  return body;
}

LineBody LineBody::decode(std::string_view body) {
  // The style, width and colour lie from byte 2048 on, far behind the end points. What the file
  // holds between them is not kept.
  return {i32At(body, 0),    i32At(body, 4),    i32At(body, 8),   i32At(body, 12),
          u32At(body, 2048), i32At(body, 2056), u32At(body, 2060)};
}

std::string LineBody::encode() const {
  std::string body(kLineSize, '\0');
  putI32(body, 0, x1);
  putI32(body, 4, y1);
  putI32(body, 8, x2);
  putI32(body, 12, y2);
  putU32(body, 2048, style);
  putI32(body, 2056, width);
  putU32(body, 2060, colour);
  return body;
}

ShapeBody ShapeBody::decode(std::string_view body) {
  return {u32At(body, 0),  u32At(body, 4),  i32At(body, 8),
          u32At(body, 12), u32At(body, 16), byteAt(body, 20) != 0};
}

std::string ShapeBody::encode() const {
  std::string body(kShapeSize, '\0');
  putU32(body, 0, pattern);
  putU32(body, 4, borderStyle);
  putI32(body, 8, width);
  putU32(body, 12, borderColour);
  putU32(body, 16, fillColour);
  putByte(body, 20, filled);
  return body;
}

MergeTextBody MergeTextBody::decode(std::string_view body) {
  // The head starts at byte 0 of the body, so TextHead's offsets apply unchanged. The field number
  // is at 272, four bytes after the head's 268.
  return {TextHead::decode(body), i32At(body, 272)};
}

std::string MergeTextBody::encode() const {
  std::string body(kMergeTextSize, '\0');
  head.encodeInto(body);
  putI32(body, 272, field);
  return body;
}

DateTimeBody DateTimeBody::decode(std::string_view body) {
  return {TextHead::decode(body), textAt(body, 268, 64), byteAt(body, 396) != 0};
}

std::string DateTimeBody::encode() const {
  std::string body(kDateTimeSize, '\0');
  head.encodeInto(body);
  putText(body, 268, 64, pattern);
  putByte(body, 396, localized);
  return body;
}

CounterBody CounterBody::decode(std::string_view body) {
  // 72 units from byte 268 end at 412, where the step begins; the value at 416 fills the last four
  // of the 420 bytes.
  return {TextHead::decode(body), textAt(body, 268, 72), i32At(body, 412), i32At(body, kValueAt)};
}

std::string CounterBody::encode() const {
  std::string body(kCounterSize, '\0');
  head.encodeInto(body);
  putText(body, 268, 72, pattern);
  putI32(body, 412, step);
  putI32(body, kValueAt, value);
  return body;
}

}  // namespace design
