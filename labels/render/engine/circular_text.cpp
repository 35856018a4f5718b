// Circular text.
#include "labels/render/engine/circular_text.h"

#include <cmath>
#include <vector>

#include "labels/render/engine/geometry.h"
#include "platform/core/text.h"

namespace ulvic {
namespace {

// The characters of a text, a surrogate pair kept whole.
std::vector<QString> charactersOf(std::u16string_view text) {
  std::vector<QString> characters;
  const QString all = QString::fromStdU16String(std::u16string(text));
  for (int i = 0; i < all.size(); ++i) {
    const int length = (all[i].isHighSurrogate() && i + 1 < all.size()) ? 2 : 1;
    characters.push_back(all.mid(i, length));
    // Together with the loop's own step this passes over the second half of a pair; a high
    // surrogate at the very end stands alone.
    i += length - 1;
  }
  return characters;
}

// asin of a ratio kept within its domain, so a character wider than the
// circle never turns into a NaN.
double safeAsin(double ratio) { return std::asin(std::clamp(ratio, -1.0, 1.0)); }

bool finite(std::initializer_list<double> values) {
  for (const double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

int escapementFor(double angle, bool reversed) {
  // Angles start at the left of the circle and grow clockwise, so 0 gives 90 degrees (900 tenths)
  // and the top, at 90 degrees, gives 0. Reversed text is turned by another 180.
  const long long degrees = truncate(90 - angle * 180 / kPi) + (reversed ? 180 : 0);
  return static_cast<int>(degrees % 360) * 10;
}

// The circle the characters stand on: its centre, the radius of their
// feet, the cell heights of "p" upright (e) and turned (f), the gap after
// each character and whether the text runs reversed along the inside.
struct Circle {
  double cx, cy, inner;
  int e, f;
  double gap;
  bool reversed;
};

// Draws one character from `angle` on; the angle where the next starts.
double drawCharacter(Canvas& canvas, const QString& c, const LogicalFont& font,
                     const Circle& circle, double angle) {
  const int x0 = truncate(circle.cx - std::cos(angle) * circle.inner);
  const int y0 = truncate(circle.cy - std::sin(angle) * circle.inner);
  const TextExtent extent = textExtent(font, c);
  // Half the angle the character takes up, its width seen as a chord: 20 pixels wide on a radius
  // of 100 gives asin(0.1), about 0.1.
  const double half = safeAsin(extent.width / 2.0 / circle.inner);
  const double middle = angle + half;
  // From the foot point the cell's corner lies one cell height further out, along the direction of
  // the character's middle.
  int x = truncate(x0 - extent.height * std::cos(middle));
  int y = truncate(y0 - extent.height * std::sin(middle));

  LogicalFont drawn = font;
  drawn.escapement = escapementFor(middle, circle.reversed);
  canvas.setFont(drawn);
  // A character counts as upright when its measured height equals that of the unturned "p", not by
  // its angle.
  const bool upright = canvas.textExtent(c).height == circle.e;
  if (upright) {
    // Weighs the two heights 8 to 2: with e = 40 and f = 50 the height is 42. The position then
    // becomes the mean of the one found before and the one for this height.
    drawn.height = (8 * circle.e + 2 * circle.f) / 10;
    canvas.setFont(drawn);
    x = (x + truncate(x0 - std::cos(middle) * drawn.height)) / 2;
    y = (y + truncate(y0 - std::sin(middle) * drawn.height)) / 2;
  }
  // A reversed character is turned by 180 degrees, so its top-left corner lies at the far end of
  // its angle; this replaces the position found above.
  if (circle.reversed) {
    const double along = circle.inner + (upright ? (circle.f - circle.e) / 2 : 0);
    x = truncate(circle.cx - std::cos(angle + 2 * half) * along);
    y = truncate(circle.cy - std::sin(angle + 2 * half) * along);
  }
  canvas.textOut(x, y, c);
  // Measured again with the font now set, because an upright character was drawn at a changed
  // height and the advance must follow it.
  return angle + 2 * safeAsin(canvas.textExtent(c).width / 2.0 / circle.inner) + circle.gap;
}

}  // namespace

// The start angle is stored in degrees, the span and the spread limits in radians. Alignment 1
// ends the text at the start angle, 2 centres it there, and others but 3 begin there.
CircleStart circleStart(const design::CircularTextBody& body, int characters) {
  const double start = body.startAngle * kPi / 180;
  switch (body.alignment) {
    case 1:
      return {start - body.span, 0};
    case 2:
      return {start - body.span / 2, 0};
    case 3: {
      // Spreads the free angle over the gaps: a span of 1 between 0 and 2 with five characters
      // leaves 1 / 4 = 0.25 each. A single character has no gap to divide by.
      const double free = (body.spreadEnd - body.spreadStart) - body.span;
      return {body.spreadStart, std::abs(characters > 1 ? free / (characters - 1) : free)};
    }
    default:
      return {start, 0};
  }
}

// Adds up the angles of the single characters in radians, without gaps, and gives 0 when no font
// size fits. The radius used depends on body.heightAllowance, which must be set beforehand.
double circularTextSpan(const design::CircularTextBody& body, std::u16string_view text) {
  LogicalFont font;
  font.face = body.face;
  font.bold = body.bold;
  font.italic = body.italic;
  const auto fitted =
      fitFontSize(font, body.sizeMm, QString::fromStdU16String(std::u16string(text)));
  if (!fitted) return 0;
  font.height = heightForPoints(fitted->points);
  const double inner = centimetresToPixels(body.radius) - body.heightAllowance;
  double span = 0;
  for (const QString& c : charactersOf(text))
    span += 2 * std::atan(textExtent(font, c).width / 2.0 / inner);
  return span;
}

void measureAsDesigner(design::CircularTextBody& body) {
  LogicalFont font;
  font.face = body.face;
  font.bold = body.bold;
  font.italic = body.italic;
  const auto fitted = fitFontSize(font, body.sizeMm, "W");
  // Set before the span, whose calculation subtracts it from the radius.
  body.heightAllowance = fitted ? fitted->sample.height : 0;
  body.span = circularTextSpan(body, body.text);
}

// A missing record is reported to the context, while an empty column gives no text without a
// report; the caller draws nothing in either case.
std::optional<MergedCircle> mergeCircularText(const design::CircularTextBody& body,
                                              RenderContext& context) {
  const auto record = context.merge.textRecord();
  if (!record) {
    context.leftOut(context.merge.miss());
    return std::nullopt;
  }
  const std::u16string text = plat::utf8ToUtf16(context.merge.column(*record, body.mergeColumn));
  if (text.empty()) return std::nullopt;
  return MergedCircle{text, circularTextSpan(body, text)};
}

void drawCircularText(const design::DesignItem& item, RenderContext& context) {
  design::CircularTextBody body = design::CircularTextBody::decode(item.body);
  std::u16string text = body.text;
  if (body.mergeFlag != 0) {
    const auto merged = mergeCircularText(body, context);
    if (!merged) return;
    text = merged->text;
    // The stored span belongs to the stored text, and alignment would be off if the merged text
    // kept it.
    body.span = merged->span;
  }
  const std::vector<QString> characters = charactersOf(text);
  if (characters.empty()) return;
  // Checked before any position is computed, since a NaN or an infinity would spread into every
  // coordinate.
  if (!finite({body.centreX, body.centreY, body.radius, body.startAngle, body.span,
               body.spreadStart, body.spreadEnd})) {
    context.log("STATE(A circular text with impossible numbers is not drawn)\r\n");
    return;
  }

  LogicalFont font;
  font.face = body.face;
  font.bold = body.bold;
  font.italic = body.italic;
  // Fitted to "W" and not to the text, so the letter size does not depend on what is written.
  const auto fitted = fitFontSize(font, body.sizeMm, "W");
  if (!fitted) {
    context.log("STATE(A circular text of size " + std::to_string(body.sizeMm) +
                " mm is not drawn)\r\n");
    return;
  }
  const int cellHeight = fitted->sample.height;
  font.height = cellHeight;
  const int e = textExtent(font, "p").height;
  LogicalFont turned = font;
  // 45 degrees; the "p" measured this way gives the turned height that drawCharacter blends with
  // the upright one.
  turned.escapement = 450;
  const int f = textExtent(turned, "p").height;

  const double cx = centimetresToPixels(body.centreX);
  const double cy = centimetresToPixels(body.centreY);
  const double radius = centimetresToPixels(body.radius);
  const int n = static_cast<int>(characters.size());
  auto [angle, gap] = circleStart(body, n);
  const double inner = radius - cellHeight;
  // The cells are taller than the radius, so the feet would have no circle to stand on: radius 50
  // with cell height 60 gives -10.
  if (inner < 0) {
    context.log("ERROR(Size too big)\r\n");
    return;
  }

  context.canvas.setFontColour(body.colour);
  const Circle circle{cx, cy, inner, e, f, gap, body.reversed};
  for (int k = 0; k < n; ++k) {
    // The angle grows clockwise in both directions of text, so reversed text is drawn from its
    // last character to its first.
    angle = drawCharacter(context.canvas, characters[body.reversed ? n - 1 - k : k], font, circle,
                          angle);
  }
  // drawCharacter leaves its turned font on the canvas, where it would stay current for later
  // text.
  font.escapement = 0;
  context.canvas.setFont(font);
}

}  // namespace ulvic
