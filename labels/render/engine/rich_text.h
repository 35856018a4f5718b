// Rich text (kind 7): lines of characters whose runs change face, size,
// colour, style and letter spacing. Runs are separated by 0x17; a run is a
// key, "=", a value, 0x19 and the run's text, in which 0x1F breaks the line.
// Keys: FACE (face name), SIZE (millimetres; also the line's height), COLOR
// (0x00BBGGRR in decimal), STYLE (B, I, U at the first, second and third
// place), PITCH (extra space before each character but a line's first, in
// tenths of the character's height). Settings carry from run to run;
// characters sit on the bottom of their line; nothing wraps or clips.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "labels/render/design/design_reader.h"
#include "labels/render/engine/render_context.h"

namespace ulvic {

struct RichTextRun {
  std::u16string key, value, text;
};

// Splits one run: its key up to "=", its value up to 0x19, then its text.
RichTextRun splitRichTextRun(std::u16string_view run);
// The runs of a rich text, empty runs left out.
std::vector<std::u16string_view> richTextRuns(std::u16string_view text);
// The height of each line in pixels.
std::vector<int> richTextLineHeights(std::u16string_view text);

void drawRichText(const design::DesignItem& item, RenderContext& context);

}  // namespace ulvic
