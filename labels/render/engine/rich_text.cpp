// Rich text.
#include "labels/render/engine/rich_text.h"

#include <algorithm>
#include <cstdlib>

#include "labels/render/design/design_writer.h"
#include "labels/render/engine/geometry.h"
#include "platform/core/text.h"

namespace ulvic {
namespace {

using design::kRunLineBreak;
using design::kRunSeparator;
using design::kRunText;

// The decimal number a value starts with (0 when none), kept within int.
int numberOf(std::u16string_view value) {
  // strtoll stops at the first character that does not fit, so "12.5" gives 12. Clamping comes
  // before the cast: "3000000000" gives 2147483647.
  const std::string text = plat::utf16ToUtf8(value);
  return static_cast<int>(std::clamp(std::strtoll(text.c_str(), nullptr, 10),
                                     static_cast<long long>(INT32_MIN),
                                     static_cast<long long>(INT32_MAX)));
}

int lineHeightOfSize(std::u16string_view value) { return millimetresToPixels(numberOf(value)); }

}  // namespace

// Walks the run once as a small state machine. "SIZE=5", 0x19, "Ab" gives key "SIZE", value "5"
// and text "Ab". Only the first "=" ahead of the text splits; later ones are ordinary characters.
// Another 0x19 starts the text afresh, so only what follows the last one remains.
RichTextRun splitRichTextRun(std::u16string_view run) {
  RichTextRun parts;
  enum { Key, Value, Text } section = Key;
  bool keyEnded = false;
  for (const char16_t c : run) {
    if (c == kRunText) {
      section = Text;
      parts.text.clear();
    } else if (c == u'=' && section == Key) {
      section = Value;
      keyEnded = true;
      parts.value.clear();
    } else if (section == Key) {
      parts.key += c;
    } else if (section == Value) {
      parts.value += c;
    } else {
      parts.text += c;
    }
  }
  if (!keyEnded) parts.key.clear();  // a run without "=" only brings its text
  return parts;
}

// The views point into `text`, so its characters must outlive the result.
std::vector<std::u16string_view> richTextRuns(std::u16string_view text) {
  std::vector<std::u16string_view> runs;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(kRunSeparator, start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) runs.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return runs;
}

// Works out all heights before anything is drawn, because a larger size later in a line moves the
// characters before it down as well. The result has one entry more than there are line breaks.
std::vector<int> richTextLineHeights(std::u16string_view text) {
  std::vector<int> heights{0};
  std::size_t line = 0;
  int size = 0;
  bool newLine = false;
  for (const std::u16string_view runText : richTextRuns(text)) {
    const RichTextRun run = splitRichTextRun(runText);
    if (run.key == u"SIZE") {
      size = lineHeightOfSize(run.value);
      heights[line] = std::max(heights[line], size);
    }
    for (const char16_t c : run.text) {
      if (c == kRunLineBreak) {
        // A new line starts with the height of the line above and keeps it if it stays empty.
        heights.push_back(heights[line]);
        ++line;
        newLine = true;
      } else if (newLine) {
        // The first character replaces the inherited height by the size in force. After a line of
        // size 10, a line of size 5 starts at the height for 10 and drops to that for 5 here.
        heights[line] = size;
        newLine = false;
      }
    }
  }
  return heights;
}

void drawRichText(const design::DesignItem& item, RenderContext& context) {
  // Kept in a local because the runs are views into it.
  const std::u16string text = design::RichTextBody::decode(item.body).text;
  const std::vector<int> heights = richTextLineHeights(text);
  Canvas& canvas = context.canvas;
  const int left = tenthsToPixels(item.header.left);
  // Positions add up in long long and are clamped to coordinates only when drawn.
  long long x = left, y = tenthsToPixels(item.header.top);
  std::size_t line = 0;
  int pitch = 0, sizeMm = 0;
  LogicalFont font = canvas.font();
  font.escapement = 0;
  const std::uint32_t colour = canvas.fontColour();
  bool sizeMissing = false;

  for (const std::u16string_view runText : richTextRuns(text)) {
    const RichTextRun run = splitRichTextRun(runText);
    if (run.key == u"FACE") font.face = run.value;
    if (run.key == u"SIZE") sizeMm = numberOf(run.value);
    if (run.key == u"COLOR") canvas.setFontColour(static_cast<std::uint32_t>(numberOf(run.value)));
    if (run.key == u"PITCH") pitch = numberOf(run.value);
    if (run.key == u"STYLE") {
      // Each STYLE sets all three flags, so a place that is absent or holds another letter turns
      // its flag off.
      font.bold = run.value.size() > 0 && run.value[0] == u'B';
      font.italic = run.value.size() > 1 && run.value[1] == u'I';
      font.underline = run.value.size() > 2 && run.value[2] == u'U';
    }
    for (std::size_t i = 0; i < run.text.size(); ++i) {
      if (run.text[i] == kRunLineBreak) {
        // Moves down by the height of the line being left, so this must come before `line`
        // advances.
        y += heights[line];
        line = std::min(line + 1, heights.size() - 1);
        x = left;
        continue;
      }
      // A surrogate pair is measured and drawn as one character; its halves have no meaning alone.
      const bool pair = QChar::isHighSurrogate(run.text[i]) && i + 1 < run.text.size() &&
                        QChar::isLowSurrogate(run.text[i + 1]);
      const QString character = QString::fromStdU16String(run.text.substr(i, pair ? 2 : 1));
      if (pair) ++i;
      const auto fitted = fitFontSize(font, sizeMm, character);
      // The character is skipped without moving x, and one log line after the loop covers all such
      // cases.
      if (!fitted) {
        sizeMissing = true;
        continue;
      }
      font.height = heightForPoints(fitted->points);
      canvas.setFont(font);
      const int offset = std::max(0, heights[line] - fitted->sample.height);
      // With height 30 and pitch 2, the character moves 6 pixels to the right.
      if (pitch > 0 && x > left) x += static_cast<long long>(fitted->sample.height) * pitch / 10;
      canvas.textOut(clampCoordinate(x), clampCoordinate(y + offset), character);
      // The cap keeps x bounded however long the line grows.
      x = std::min<long long>(x + fitted->sample.width, kFar);
    }
  }
  // COLOR runs changed the canvas colour, so the one found at the start is put back.
  canvas.setFontColour(colour);
  if (sizeMissing)
    context.log("STATE(Rich text without a size: those characters are not drawn)\r\n");
}

}  // namespace ulvic
