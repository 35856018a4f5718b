// Writing label design files: the designer's side of the format, used to
// make the sample designs, the test designs and the benchmark's designs.
// Items are written in the order they are added; the first item added is
// the one drawn on top.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "labels/render/design/design_items.h"

namespace design {

// An item rectangle in tenths of a millimetre.
struct Box {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class DesignWriter {
 public:
  explicit DesignWriter(Version version = {});

  // Replaces the designer's preview (a 96 x 96 white BMP unless set): a
  // complete BMP file whose headers count its length as the reader does.
  DesignWriter& preview(std::string bmpFile);

  // Any item: its header (kind included) and the body bytes that follow.
  DesignWriter& raw(const ItemHeader& header, std::string_view body);

  DesignWriter& basicData(const BasicDataBody& body);
  DesignWriter& background(BackgroundBody body, std::string_view embedded);
  DesignWriter& picture(Box box, std::u16string_view path, std::string_view embedded = {});
  DesignWriter& circularText(const CircularTextBody& body);
  DesignWriter& richText(Box box, std::u16string_view runs);
  DesignWriter& mergePicture(Box box, const MergePictureBody& body);
  DesignWriter& plainText(Box box, const PlainTextBody& body);
  DesignWriter& line(const LineBody& body);  // the header box spans the end points
  DesignWriter& rect(Box box, const ShapeBody& body);
  DesignWriter& ellipse(Box box, const ShapeBody& body);
  DesignWriter& mergeText(Box box, const MergeTextBody& body);
  DesignWriter& date(Box box, const DateTimeBody& body);
  DesignWriter& time(Box box, const DateTimeBody& body);
  DesignWriter& counter(Box box, const CounterBody& body);

  // The whole design file.
  std::string bytes() const;
  // Where each item header starts in bytes(), in the order added.
  std::vector<std::size_t> itemOffsets() const;

  // A 24-bit BMP file of a white picture of that size.
  static std::string whiteBmp(int width, int height);

 private:
  DesignWriter& item(Kind kind, Box box, std::string_view body);

  Version version_;
  std::string preview_;
  std::string items_;
  std::vector<std::size_t> itemStarts_;  // within items_
};

// The run separator, text marker and line break of rich text runs.
inline constexpr char16_t kRunSeparator = 0x17;
inline constexpr char16_t kRunText = 0x19;
inline constexpr char16_t kRunLineBreak = 0x1F;

// One rich text run: "KEY=VALUE", the text marker, then the text.
std::u16string richTextRun(std::u16string_view key, std::u16string_view value,
                           std::u16string_view text = {});

}  // namespace design
