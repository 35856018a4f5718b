// Circular text and rich text: where their characters stand and turn.
#include <cmath>

#include "labels/render/engine/circular_text.h"
#include "labels/render/engine/geometry.h"
#include "labels/render/engine/rich_text.h"
#include "labels/render/engine/tests/render_fixture.h"
#include "tests/support/test_env.h"

using namespace ulvic;
using namespace ulvic::testing;
using namespace design;

namespace {

CircularTextBody circle(std::u16string text, double angle, int alignment, bool reversed = false) {
  CircularTextBody c;
  c.text = std::move(text);
  c.sizeMm = 6;
  c.centreX = 6;
  c.centreY = 6;
  c.radius = 5;
  c.startAngle = angle;
  c.alignment = alignment;
  c.reversed = reversed;
  measureAsDesigner(c);
  return c;
}

QImage drawCircle(const CircularTextBody& body, Version version = {1, 3, 1200, 0}) {
  DesignWriter w(version);
  w.circularText(body);
  return renderDesign(w.bytes()).image;
}

// Distance of the ink's farthest and nearest pixels from the centre.
std::pair<double, double> radialRange(const QImage& image, QPointF centre) {
  double far = 0, near = 1e9;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!notWhite(image.pixel(x, y))) continue;
      const double d = std::hypot(x - centre.x(), y - centre.y());
      far = std::max(far, d);
      near = std::min(near, d);
    }
  }
  return {far, near};
}

}  // namespace

class CircularTextTest : public DrawingTest {};

TEST_F(CircularTextTest, StartsAtTheTopAndRunsClockwiseWithTopsOnTheCircle) {
  const QImage image = drawCircle(circle(u"ABCDEFGH", 90, 0));
  const QRect ink = inkBox(image);
  const double centre = 1417 * 6 / 12.0, radius = 1417 * 5 / 12.0;
  // From twelve o'clock to the right, in the upper half.
  EXPECT_GE(ink.left(), centre - 15);
  EXPECT_GT(ink.right(), centre + 150);
  EXPECT_LT(ink.bottom(), centre);
  const auto [far, near] = radialRange(image, {centre, centre});
  // The cells' tops on the circle; the letters' tops a little inside.
  EXPECT_LE(far, radius + 3);
  EXPECT_GE(far, radius - 0.2 * 6 * 1417 / 120);
  EXPECT_GE(near, radius - 6 * 1417 / 120 - 3);
  // The last characters are turned: the ink's right part lies lower.
  const QRect right = inkBox(image, notWhite, QRect(ink.right() - 40, 0, 41, 1417));
  EXPECT_GT(right.top(), ink.top() + 40);
}

TEST_F(CircularTextTest, CentredAndReversedTextAndBothFileVersions) {
  const double centre = 1417 * 6 / 12.0;
  const QRect centred = inkBox(drawCircle(circle(u"CENTRED TEXT", 90, 2)));
  EXPECT_NEAR((centred.left() + centred.right()) / 2.0, centre, 12);
  EXPECT_LT(centred.bottom(), centre);
  // Reversed at six o'clock: along the inside of the circle, at the bottom.
  const QRect reversed = inkBox(drawCircle(circle(u"BOTTOM TEXT", 270, 2, true)));
  EXPECT_NEAR((reversed.left() + reversed.right()) / 2.0, centre, 12);
  EXPECT_GT(reversed.top(), centre);
  // A 1.0 design's body (908 bytes, completed) draws as a 1.3 one.
  CircularTextBody body = circle(u"VERSION", 90, 0);
  EXPECT_EQ(drawCircle(body, {1, 0, 1200, 0}), drawCircle(body));
}

TEST(CircleStart, AlignmentsAndTheSpreadGap) {
  CircularTextBody body;
  body.startAngle = 90;
  body.span = 0.5;
  body.spreadStart = 0;
  body.spreadEnd = kPi;
  const double up = 90 * kPi / 180;
  struct Case {
    int alignment;
    double angle, gap;
  };
  for (const Case c :
       {Case{0, up, 0}, Case{1, up - 0.5, 0}, Case{2, up - 0.25, 0}, Case{7, up, 0}}) {
    body.alignment = c.alignment;
    const CircleStart start = circleStart(body, 5);
    EXPECT_DOUBLE_EQ(start.angle, c.angle) << c.alignment;
    EXPECT_DOUBLE_EQ(start.gap, c.gap) << c.alignment;
  }
  // Spread from 0 to pi, a span of pi / 2 over 5 characters: gaps of pi / 8.
  body.alignment = 3;
  body.span = kPi / 2;
  EXPECT_DOUBLE_EQ(circleStart(body, 5).angle, 0);
  EXPECT_NEAR(circleStart(body, 5).gap, kPi / 8, 1e-12);
  body.span = 2 * kPi;  // more text than room: the gap is made positive
  EXPECT_NEAR(circleStart(body, 1).gap, kPi, 1e-12);
}

TEST_F(CircularTextTest, TooTallForItsRadiusIsLoggedAndSkipped) {
  CircularTextBody body = circle(u"TALL", 90, 0);
  body.radius = 0.3;  // 35 pixels, the text 70
  DesignWriter w({1, 3, 1200, 0});
  w.circularText(body);
  const Rendered rendered = renderDesign(w.bytes());
  EXPECT_EQ(inkCount(rendered.image), 0);
  EXPECT_EQ(rendered.log.back(), "ERROR(Size too big)\r\n");
}

TEST_F(CircularTextTest, MergedTextComesFromTheRecordColumn) {
  writeFile(testenv::root() / "circle.txt", "x,MERGED WORDS\n");
  const auto drawn = [](int column) {
    DesignWriter w({1, 3, 1200, 0});
    BasicDataBody data;
    data.recordNumber = 1;
    data.fixedRecord = true;
    data.recordOffset = 1;
    data.mergePath = u"circle.txt";
    w.basicData(data);
    CircularTextBody body = circle(u"IGNORED", 90, 0);
    body.mergeFlag = 1;
    body.mergeColumn = column;
    w.circularText(body);
    return renderDesign(w.bytes()).image;
  };
  EXPECT_EQ(drawn(2), drawCircle(circle(u"MERGED WORDS", 90, 0)));
  EXPECT_EQ(inkCount(drawn(3)), 0);  // an empty column draws nothing
}

TEST(RichTextRuns, SplitAndLineHeights) {
  const RichTextRun run = splitRichTextRun(richTextRun(u"FACE", u"Arial", u"Red"));
  EXPECT_EQ(run.key, u"FACE");
  EXPECT_EQ(run.value, u"Arial");
  EXPECT_EQ(run.text, u"Red");
  // Without "=" a run only brings its text; "=" in the text is text.
  EXPECT_EQ(splitRichTextRun(u"SIZE\x19text").key, u"");
  EXPECT_EQ(splitRichTextRun(u"SIZE=3\x19"
                             u"a=b")
                .text,
            u"a=b");

  const std::u16string text =
      richTextRun(u"SIZE", u"5", u"Red") + kRunSeparator +
      richTextRun(u"SIZE", u"3", std::u16string(1, kRunLineBreak) + u"small");
  EXPECT_EQ(richTextLineHeights(text), (std::vector<int>{59, 35}));
  EXPECT_EQ(richTextRuns(u"\x17\x17"
                         u"a\x17\x17"
                         u"b\x17")
                .size(),
            2u);
}

class RichTextTest : public DrawingTest {};

TEST_F(RichTextTest, RunsSetFaceSizeColourStyleAndLines) {
  const std::u16string text =
      richTextRun(u"FACE", u"Arial") + kRunSeparator + richTextRun(u"SIZE", u"5") + kRunSeparator +
      richTextRun(u"COLOR", u"255") + kRunSeparator + richTextRun(u"STYLE", u"B", u"Red") +
      kRunSeparator + richTextRun(u"COLOR", u"0") + kRunSeparator +
      richTextRun(u"SIZE", u"3", std::u16string(1, kRunLineBreak) + u"small");
  DesignWriter w = fullDisc();
  w.richText({200, 200, 210, 210}, text);
  const QImage image = renderDesign(w.bytes()).image;
  const int top = px(200);
  const QRect red = inkBox(image, near(qRgb(255, 0, 0), 60));
  const QRect black = inkBox(image, near(qRgb(0, 0, 0), 60));
  ASSERT_FALSE(red.isEmpty());
  ASSERT_FALSE(black.isEmpty());
  // "Red" on the first line, 59 pixels high; "small" on the second, 35 high,
  // sitting on that line's bottom.
  EXPECT_GE(red.top(), top);
  EXPECT_LE(red.bottom(), top + 59);
  EXPECT_GE(black.top(), top + 59);
  EXPECT_LE(black.bottom(), top + 59 + 35);
  EXPECT_GE(red.left(), px(200));
  EXPECT_LE(black.left(), px(200) + 4);
}

TEST_F(RichTextTest, PitchAddsSpaceBeforeEveryCharacterButTheFirst) {
  const auto width = [](int pitch) {
    DesignWriter w = fullDisc();
    w.richText({200, 200, 210, 210},
               richTextRun(u"SIZE", u"4") + kRunSeparator +
                   richTextRun(u"PITCH", std::u16string(1, u'0' + pitch), u"IIII"));
    return inkBox(renderDesign(w.bytes()).image).width();
  };
  // Three gaps of the character height (47 pixels) times pitch / 10.
  const int cell = 4 * 1417 / 120;
  EXPECT_NEAR(width(5) - width(0), 3 * (cell * 5 / 10), 6);
}
