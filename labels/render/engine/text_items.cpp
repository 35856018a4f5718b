// The one-line text items.
#include "labels/render/engine/text_items.h"

#include <cstdio>

#include "labels/render/engine/geometry.h"
#include "platform/core/text.h"

namespace ulvic {
namespace {

using design::DesignItem;

// Turns each kind of one-line item into a string and draws it through one shared path. A draw
// function decodes the item's body, builds the text from the pattern, the merge record or the body
// itself, and passes it on with a sample string. The sample alone decides the font size, so a
// changing date or counter value does not change the size of its item. The expand functions and
// counterText depend on nothing but their arguments, which lets them be tested without a canvas.
const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
// Indexed by tm_mon, which starts at 0 for January.
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
constexpr std::size_t kNameRoom = 32;  // a localized name keeps 31 bytes

QString qText(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }
QString qText(const std::string& text) { return QString::fromStdString(text); }

std::u16string wide(std::string_view text) { return plat::utf8ToUtf16(text); }

// Pads to two digits but does not cut: 7 gives "07", 123 stays "123".
std::u16string twoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return wide(text);
}

std::u16string number(int value) { return wide(std::to_string(value)); }

// Draws `text` in the face and style given at the size that fits `sizeMm`
// for `sample`, with its cell's top-left at the item's left and top.
void drawOneLine(RenderContext& context, const DesignItem& item, LogicalFont font, int sizeMm,
                 std::uint32_t colour, const QString& sample, const QString& text) {
  // No size fits when sizeMm is 0 or negative. The item is then logged and skipped, and the canvas
  // keeps its font and colour.
  const auto fitted = fitFontSize(font, sizeMm, sample);
  if (!fitted) {
    context.log("STATE(A text item of size " + std::to_string(sizeMm) + " mm is not drawn)\r\n");
    return;
  }
  // The height comes from the points fitted to the sample, so `text` itself may turn out taller or
  // wider than the sample.
  font.height = heightForPoints(fitted->points);
  font.escapement = 0;
  context.canvas.setFont(font);
  context.canvas.setFontColour(colour);
  context.canvas.textOut(tenthsToPixels(item.header.left), tenthsToPixels(item.header.top), text);
}

// Leaves the height unset; drawOneLine fills it in once the size is fitted.
LogicalFont fontOf(const design::TextHead& head) {
  LogicalFont font;
  font.face = head.face;
  font.bold = head.bold;
  font.italic = head.italic;
  font.underline = head.underline;
  return font;
}

void drawHeadText(RenderContext& context, const DesignItem& item, const design::TextHead& head,
                  const QString& sample, const QString& text) {
  drawOneLine(context, item, fontOf(head), head.sizeMm, head.colour, sample, text);
}

}  // namespace

// The text is its own sample here, unlike the other kinds. The body gives a face and a size but no
// style, so the font keeps its default style and the colour is 0.
void drawPlainText(const DesignItem& item, RenderContext& context) {
  const auto body = design::PlainTextBody::decode(item.body);
  LogicalFont font;
  font.face = body.face;
  drawOneLine(context, item, font, body.sizeMm, 0, qText(body.text), qText(body.text));
}

void drawMergeText(const DesignItem& item, RenderContext& context) {
  const auto body = design::MergeTextBody::decode(item.body);
  // Decided before the record is looked up, so placeholders draw without merge data: field 2 shows
  // as "{Field2}".
  if (context.placeholders) {
    drawHeadText(context, item, body.head, "W", QString("{Field%1}").arg(body.field));
    return;
  }
  // Without a record nothing is drawn, and the reason from miss() is noted as a loss of the label.
  const auto record = context.merge.textRecord();
  if (!record) return context.leftOut(context.merge.miss());
  drawHeadText(context, item, body.head, "W", qText(context.merge.column(*record, body.field)));
}

// Measures with the raw pattern, such as "l j F Y", rather than the expanded date, so the size is
// the same on every day.
void drawDate(const DesignItem& item, RenderContext& context) {
  const auto body = design::DateTimeBody::decode(item.body);
  // Holds the context by reference, which is fine because expandDate uses it during this call and
  // does not keep it.
  const NameLookup names = [&](std::string_view key, std::string_view fallback) {
    return context.language.text(key, fallback, kNameRoom);
  };
  const std::string text = expandDate(body.pattern, context.now, body.localized, names);
  drawHeadText(context, item, body.head, qText(body.pattern), qText(text));
}

// Both half-day texts are looked up before it is known whether the pattern or the localized flag
// needs them.
void drawTime(const DesignItem& item, RenderContext& context) {
  const auto body = design::DateTimeBody::decode(item.body);
  const std::string morning = context.language.text("SpecialFieds.TimeMorning", "AM", kNameRoom);
  const std::string afternoon =
      context.language.text("SpecialFieds.TimeAfternoon", "PM", kNameRoom);
  const std::string text =
      expandTime(body.pattern, context.now, body.localized, morning, afternoon);
  drawHeadText(context, item, body.head, qText(body.pattern), qText(text));
}

// The value comes from the item's header, while the pattern and font come from its body.
void drawCounter(const DesignItem& item, RenderContext& context) {
  const auto body = design::CounterBody::decode(item.body);
  const std::string text =
      counterText(body.pattern, static_cast<std::int32_t>(item.header.counterValue));
  drawHeadText(context, item, body.head, qText(body.pattern), qText(text));
}

std::string expandDate(std::u16string_view pattern, const std::tm& date, bool localized,
                       const NameLookup& names) {
  // The clamp keeps a weekday or month out of range from reading past the name tables; the numeric
  // letters use the date's fields as they are.
  const std::string weekday = kWeekdays[std::clamp(date.tm_wday, 0, 6)];
  const std::string month = kMonths[std::clamp(date.tm_mon, 0, 11)];
  // Serves the full names "l" and "F" alone. The key ends in the English name, as in
  // "SpecialFieds.DateDay.Monday", and the short forms "D" and "M" stay English even when
  // localized.
  const auto localName = [&](const char* prefix, const std::string& english) {
    return localized ? names(prefix + english, english) : english;
  };
  std::u16string text;
  for (const char16_t c : pattern) {
    switch (c) {
      case u'd':
        text += twoDigits(date.tm_mday);
        break;
      case u'j':
        text += number(date.tm_mday);
        break;
      case u'l':
        text += wide(localName("SpecialFieds.DateDay.", weekday));
        break;
      case u'D':
        text += wide(weekday.substr(0, 3));
        break;
      case u'm':
        text += twoDigits(date.tm_mon + 1);
        break;
      case u'n':
        text += number(date.tm_mon + 1);
        break;
      case u'F':
        text += wide(localName("SpecialFieds.DateMonth.", month));
        break;
      case u'M':
        text += wide(month.substr(0, 3));
        break;
      case u'Y':
        text += number(date.tm_year + 1900);
        break;
      case u'y':
        // 2009 leaves 9, which is padded to "09".
        text += twoDigits((date.tm_year + 1900) % 100);
        break;
      default:
        text += c;
    }
  }
  return plat::utf16ToUtf8(text);
}

std::string expandTime(std::u16string_view pattern, const std::tm& time, bool localized,
                       std::string_view morning, std::string_view afternoon) {
  // Noon itself is already afternoon, and midnight is morning.
  const bool pm = time.tm_hour >= 12;
  std::u16string text;
  for (const char16_t c : pattern) {
    switch (c) {
      case u'A':
        // The letter's case matters only without localization; a localized text is used as given
        // for both "A" and "a".
        text += localized ? wide(pm ? afternoon : morning) : (pm ? u"PM" : u"AM");
        break;
      case u'a':
        text += localized ? wide(pm ? afternoon : morning) : (pm ? u"pm" : u"am");
        break;
      case u'H':
        text += twoDigits(time.tm_hour);
        break;
      case u'g':
        // Gives 0 to 11, so noon and midnight both show 0, not 12.
        text += number(time.tm_hour % 12);
        break;
      case u'h':
        text += twoDigits(time.tm_hour % 12);
        break;
      case u'i':
        text += twoDigits(time.tm_min);
        break;
      default:
        text += c;
    }
  }
  return plat::utf16ToUtf8(text);
}

// Works in two passes: a backward scan measures the last run of "?", then a forward pass copies
// the pattern and puts the number in. The first "?" and the last run may lie apart, so one pass
// could not know the width in time.
std::string counterText(std::u16string_view pattern, std::int32_t value) {
  std::size_t run = 0;
  std::size_t i = pattern.size();
  while (i > 0 && pattern[i - 1] != u'?') --i;
  while (i > 0 && pattern[i - 1] == u'?') {
    --i;
    ++run;
  }
  char digits[128];
  // The width is a minimum: 2147483647 is written in full over a single "?". A pattern without "?"
  // gives width 0, and the digits are then not used. The buffer holds at most 127 characters, so a
  // longer run is cut there.
  std::snprintf(digits, sizeof digits, "%0*d", static_cast<int>(run), value);
  std::u16string text;
  bool placed = false;
  for (const char16_t c : pattern) {
    // Later "?" fall through both branches and vanish, whichever run they belong to.
    if (c != u'?') {
      text += c;
    } else if (!placed) {
      text += wide(digits);
      placed = true;
    }
  }
  return plat::utf16ToUtf8(text);
}

}  // namespace ulvic
