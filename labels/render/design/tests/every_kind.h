// A design holding one item of every kind, for the tests of the reader and
// of the renderer.
#pragma once

#include "labels/render/design/design_writer.h"

namespace design {

// Items in this order: merge settings, kinds 1 and 2, a background, an empty
// background header, kind 4, then one of each drawn kind from 5 to 16.
DesignWriter everyKindDesign(Version version);

// Bodies with the fields tests set most, the rest as the structs give them.
CounterBody counterBody(std::u16string pattern, std::int32_t value, std::int32_t step = 1);
PlainTextBody plainTextBody(std::u16string text, std::int32_t sizeMm = 5);
BasicDataBody basicDataBody(std::u16string mergePath, std::int32_t recordNumber = 0);
ItemHeader headerOfKind(std::uint32_t kind);
// A shape filled in one colour, with a border of one pixel in that colour.
ShapeBody filledShape(std::uint32_t colour);

}  // namespace design
