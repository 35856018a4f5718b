// Circular text (kind 6): a text set character by character along a circle
// about a centre, each character turned to stand on the radius through its
// middle, the characters' tops on the circle (angle 0 points left, angles
// grow clockwise as seen, so 90 degrees is the top); reversed text runs
// along the inside, upside down and from its last character. The text may
// come from a column of the merge record, its span then measured anew.
//
// A text too tall for its radius is logged ("Size too big") and skipped:
// the renderer has no one to show a message to.
#pragma once

#include <optional>
#include <string>

#include "labels/render/design/design_reader.h"
#include "labels/render/engine/render_context.h"

namespace ulvic {

void drawCircularText(const design::DesignItem& item, RenderContext& context);

// Where the first character starts (radians) and the extra gap after each
// character: alignment 0 starts at the start angle, 1 ends there, 2 is
// centred on it, 3 spreads the text between two angles.
struct CircleStart {
  double angle = 0;
  double gap = 0;
};
CircleStart circleStart(const design::CircularTextBody& body, int characters);

// The span of `text` in radians: the angle its characters take on the
// circle at the item's radius less its height allowance, at the size that
// fits the item's text size for that text. Alignments 1 to 3 use it.
double circularTextSpan(const design::CircularTextBody& body, std::u16string_view text);

// What the label designer stores with a circular text: the height
// allowance (the cell height of its characters) and the span of its text
// measured that far inside the circle, where the characters' feet stand.
void measureAsDesigner(design::CircularTextBody& body);

// The merged text of a circular text item and its span in radians; nothing
// when the merge data does not open or the column is empty.
struct MergedCircle {
  std::u16string text;
  double span = 0;
};
std::optional<MergedCircle> mergeCircularText(const design::CircularTextBody& body,
                                              RenderContext& context);

}  // namespace ulvic
