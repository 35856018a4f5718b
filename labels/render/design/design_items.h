// The records of a label design file: the version record, the 108-byte item
// header and the body of every item kind, each with its decoding from the
// file's bytes and its encoding back (fields the renderer gives no meaning
// are zeros when encoded). The layout of the whole file and the reading
// rules are in design_reader.h.
//
// Units as the file holds them: header rectangles and line end points in
// tenths of a millimetre, widths in fifths of a millimetre, text sizes in
// millimetres, circle centres and radii in centimetres, angles in degrees
// (start angle) or radians (spread and span), colours as 0x00BBGGRR.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace design {

inline constexpr std::uint32_t kReaderMajor = 1;
inline constexpr std::uint32_t kReaderMinor = 3;

inline constexpr std::size_t kVersionSize = 16;
inline constexpr std::size_t kItemHeaderSize = 108;
inline constexpr std::size_t kTextHeadSize = 268;

enum class Kind : std::uint32_t {
  BasicData = 0,
  Reserved1 = 1,
  Reserved2 = 2,
  Background = 3,
  Reserved4 = 4,
  Picture = 5,
  CircularText = 6,
  RichText = 7,
  MergePicture = 8,
  PlainText = 9,
  Line = 10,
  Rect = 11,
  Ellipse = 12,
  MergeText = 13,
  Date = 14,
  Time = 15,
  Counter = 16,
};
inline constexpr std::uint32_t kLastKind = 16;

// Body sizes of the kinds whose body has one fixed size.
inline constexpr std::size_t kBasicDataSize = 536;
inline constexpr std::size_t kReserved1Size = 16;
inline constexpr std::size_t kBackgroundHeadSize = 540;
inline constexpr std::size_t kPictureHeadSize = 536;
inline constexpr std::size_t kCircularTextSize = 932;
inline constexpr std::size_t kCircularTextSize10 = 908;  // version 1.0 designs
inline constexpr std::size_t kMergePictureSize = 20;
inline constexpr std::size_t kPlainTextSize = 516;
inline constexpr std::size_t kLineSize = 2080;
inline constexpr std::size_t kShapeSize = 24;
inline constexpr std::size_t kMergeTextSize = 792;
inline constexpr std::size_t kDateTimeSize = 412;
inline constexpr std::size_t kCounterSize = 420;

struct Version {
  std::uint32_t major = kReaderMajor;
  std::uint32_t minor = kReaderMinor;
  std::uint32_t outerDiameter = 1180;  // tenths of a millimetre
  std::uint32_t holeDiameter = 220;

  static Version decode(std::string_view bytes);
  std::string encode() const;
};

struct ItemHeader {
  std::uint32_t counterValue = 0;  // kind 16 in memory: the value drawn
  bool hasBackground = false;      // kind 3: a background body follows
  std::uint32_t kind = 0;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::u16string name;

  static ItemHeader decode(std::string_view bytes);
  std::string encode() const;
};

// Face, size, colour and style of the one-line text items (kinds 13 to 16).
struct TextHead {
  std::u16string face = u"Arial";
  std::int32_t sizeMm = 5;
  std::uint32_t colour = 0;
  bool bold = false, italic = false, underline = false;

  static TextHead decode(std::string_view body);
  void encodeInto(std::string& body) const;
};

struct BasicDataBody {
  std::int32_t recordNumber = 0;
  bool headerLine = false;
  bool fixedRecord = false;
  std::int32_t recordOffset = 0;
  char16_t quote = u'"';
  char16_t separator = u',';
  std::u16string mergePath;

  static constexpr std::size_t kRecordNumberAt = 0;
  static constexpr std::size_t kPathAt = 16;
  static constexpr std::size_t kPathChars = 260;
  static BasicDataBody decode(std::string_view body);
  std::string encode() const;
};

enum class Placement : std::uint32_t { Stretch, FitWidth, FitHeight, OneToOne, Centred, Tiled };

struct BackgroundBody {
  std::uint32_t placement = 0;
  std::uint32_t pictureType = 0;  // 0 BMP, 1 JPEG
  std::uint32_t dataLength = 0;   // embedded picture bytes that follow
  std::u16string path;

  static BackgroundBody decode(std::string_view head);
  std::string encode() const;
};

struct PictureBody {
  std::uint32_t dataLength = 0;  // embedded picture bytes that follow
  std::u16string path;

  static PictureBody decode(std::string_view head);
  std::string encode() const;
};

struct CircularTextBody {
  std::u16string face = u"Arial";
  std::uint32_t colour = 0;
  std::int32_t sizeMm = 5;
  bool bold = false, italic = false;
  std::int32_t heightAllowance = 0;  // pixels, for a merged text's span
  bool reversed = false;
  std::int32_t alignment = 0;  // 0 start, 1 end, 2 centre, 3 spread
  double centreX = 6, centreY = 6;
  double startAngle = 90;  // degrees
  double radius = 5;
  double spreadStart = 0, spreadEnd = 0;  // radians
  double span = 0;                        // radians
  std::u16string text;
  std::int32_t mergeFlag = 0;
  std::int32_t mergeColumn = 0;
  double radiusCopy = 0;

  static constexpr std::size_t kSpanAt = 352;
  static CircularTextBody decode(std::string_view body);
  // The 932-byte layout; `version10` gives the first 908 bytes of a 1.0 design.
  std::string encode(bool version10 = false) const;
};

struct RichTextBody {
  std::u16string text;  // runs (see the rich text drawing)

  static RichTextBody decode(std::string_view body);
  std::string encode() const;
};

struct MergePictureBody {
  std::int32_t horizontal = 0;  // 0 left, 1 centre, 2 right
  std::int32_t vertical = 0;    // 0 top, 1 middle, 2 bottom
  bool keepAspect = false;
  std::int32_t field = 0;

  static MergePictureBody decode(std::string_view body);
  std::string encode() const;
};

struct PlainTextBody {
  std::u16string face = u"Arial";
  std::int32_t sizeMm = 5;
  std::u16string text;

  static PlainTextBody decode(std::string_view body);
  std::string encode() const;
};

struct LineBody {
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::uint32_t style = 0;  // 0 solid, 1 dashes, 2 dots, 3 dash-dot, 4 dash-dot-dot
  std::int32_t width = 1;
  std::uint32_t colour = 0;

  static LineBody decode(std::string_view body);
  std::string encode() const;
};

// Rectangles (kind 11) and ellipses (kind 12; the pattern is not used).
struct ShapeBody {
  std::uint32_t pattern = 0;      // 0 solid, 1 to 4 dashed patterns
  std::uint32_t borderStyle = 0;  // 0 single, 1 double, 2 thin-thick, 3 thick-thin
  std::int32_t width = 1;
  std::uint32_t borderColour = 0;
  std::uint32_t fillColour = 0xFFFFFF;
  bool filled = false;

  static ShapeBody decode(std::string_view body);
  std::string encode() const;
};

struct MergeTextBody {
  TextHead head;
  std::int32_t field = 1;

  static MergeTextBody decode(std::string_view body);
  std::string encode() const;
};

// Date (kind 14) and time (kind 15) fields.
struct DateTimeBody {
  TextHead head;
  std::u16string pattern;
  bool localized = false;

  static DateTimeBody decode(std::string_view body);
  std::string encode() const;
};

struct CounterBody {
  TextHead head;
  std::u16string pattern;
  std::int32_t step = 1;
  std::int32_t value = 1;

  static constexpr std::size_t kValueAt = 416;
  static CounterBody decode(std::string_view body);
  std::string encode() const;
};

}  // namespace design
