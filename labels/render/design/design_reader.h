// Reading a label design file: what the drawing needs, and the advanced copy
// ("<design>~") that carries the state for the next label.
//
// The file is three parts in a row:
//  1. the designer's preview, a BMP file: the 14-byte file header, the
//     40-byte information header, as many bytes as its image-size field says,
//     and 12 more when its compression field is 3 (a colour table is not
//     counted);
//  2. the version record (16 bytes: major, minor, outer and hole diameter);
//  3. items up to the end of the file, each a 108-byte header and a body
//     whose size depends on the kind (design_items.h).
//
// Reading rules:
//  - A design newer than 1.3 (major above 1 or minor above 3, each compared
//    alone) is refused; versions below count as older. Circular text of a
//    version 1.0 design has the 908-byte body, completed in memory to the
//    932-byte layout; other older versions are read with the 932-byte layout.
//  - A kind above 16 ends the items: those before it are drawn, and the copy
//    keeps the rest of the file as it is.
//  - A design that ends inside its preview, version record, an item header
//    or an item body, or whose sizes run past its end, is refused: nothing is
//    drawn from a design that is not whole, and no size read from the file
//    is trusted beyond the bytes that are there.
//
// The advanced copy is the design with: the merge record number one further
// (when the merge data file opens and the record is not fixed), the merge
// data path of the command line in place of the design's, and every
// counter's value moved on by its step. It exists only for a design read
// whole.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "labels/render/design/design_items.h"

namespace design {

// An item the drawing loop draws (kinds 5 to 16), in file order.
struct DesignItem {
  ItemHeader header;     // for kind 16 with the counter value to draw
  std::string body;      // as read; kind 6 of a 1.0 design completed to 932 bytes
  std::string embedded;  // kind 5: the embedded copy of the picture
};

struct BackgroundItem {
  BackgroundBody body;
  std::string embedded;  // the embedded copy of the picture
};

struct ReadOptions {
  // The merge data path of the command line; replaces the design's.
  std::optional<std::u16string> mergePath;
  // Whether the merge data file of that path opens (advances the record).
  std::function<bool(std::u16string_view path)> mergeFileOpens;
};

enum class ReadStatus { Read, NewerVersion, CutShort };

struct DesignRead {
  ReadStatus status = ReadStatus::CutShort;
  std::string error;  // why a design was refused, for a message
  Version version;
  std::optional<BasicDataBody> basicData;  // the last kind-0 item
  std::vector<BackgroundItem> backgrounds;
  std::vector<DesignItem> items;
  std::string advancedCopy;      // the bytes of "<design>~" (status Read only)
  std::vector<std::string> log;  // debug log texts, each with its "\r\n"
};

DesignRead readDesign(std::string_view bytes, const ReadOptions& options = {});

}  // namespace design
