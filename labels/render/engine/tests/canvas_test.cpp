// The canvas keeps the drawing rules the label geometry is computed in.
#include "labels/render/engine/canvas.h"

#include <gtest/gtest.h>

#include "labels/render/engine/tests/ink.h"

using namespace ulvic;
using namespace ulvic::testing;

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override { ensureGuiApplication(); }
};

TEST_F(CanvasTest, OnePixelLinesLeaveTheirEndPointOut) {
  struct Case {
    int x1, y1, x2, y2;
    QRect box;
  };
  const Case cases[] = {
      {10, 10, 20, 10, QRect(QPoint(10, 10), QPoint(19, 10))},
      {20, 30, 10, 30, QRect(QPoint(11, 30), QPoint(20, 30))},
      {5, 40, 5, 50, QRect(QPoint(5, 40), QPoint(5, 49))},
      {60, 60, 70, 65, QRect(QPoint(60, 60), QPoint(69, 65))},
  };
  for (const Case& c : cases) {
    Canvas canvas(100, 100);
    canvas.setPenWidth(1);
    canvas.line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(inkBox(canvas.image()), c.box) << c.x1 << "," << c.y1;
    EXPECT_EQ(canvas.image().pixel(c.x2, c.y2), qRgb(255, 255, 255));
  }
}

TEST_F(CanvasTest, BoxesLeaveRightAndBottomOut) {
  Canvas canvas(100, 100);
  canvas.fillRect(10, 20, 30, 25, 0x0000FF);
  EXPECT_EQ(inkBox(canvas.image()), QRect(QPoint(10, 20), QPoint(29, 24)));
  EXPECT_EQ(canvas.image().pixel(10, 20), qRgb(255, 0, 0));

  Canvas round(100, 100);
  round.setPenWidth(1);
  round.setBrushColour(0);
  round.ellipse(40, 10, 80, 30);
  EXPECT_EQ(inkBox(round.image()), QRect(QPoint(40, 10), QPoint(79, 29)));
  // Filled: the centre is ink, the box's corner is not.
  EXPECT_NE(round.image().pixel(60, 20), qRgb(255, 255, 255));
  EXPECT_EQ(round.image().pixel(41, 11), qRgb(255, 255, 255));
}

TEST_F(CanvasTest, TextStandsBelowAndRightOfItsReferencePointAndTurnsAboutIt) {
  LogicalFont font;
  font.height = 40;  // cell height: the largest not above 40
  {
    Canvas canvas(400, 400);
    canvas.setFont(font);
    const TextExtent extent = canvas.textExtent("HHH");
    EXPECT_LE(extent.height, 40);
    EXPECT_GE(extent.height, 37);
    canvas.textOut(100, 200, "HHH");
    const QRect ink = inkBox(canvas.image());
    EXPECT_GE(ink.left(), 100);
    EXPECT_LE(ink.right(), 100 + extent.width);
    EXPECT_GE(ink.top(), 200);
    EXPECT_LE(ink.bottom(), 240);
  }
  {
    // Turned by 90 degrees counter-clockwise: the text runs upward from the
    // reference point, its cell to the right of it.
    Canvas canvas(400, 400);
    font.escapement = 900;
    canvas.setFont(font);
    const int width = canvas.textExtent("HHH").width;
    canvas.textOut(100, 200, "HHH");
    const QRect ink = inkBox(canvas.image());
    EXPECT_GE(ink.left(), 100);
    EXPECT_LE(ink.right(), 140);
    EXPECT_LE(ink.bottom(), 200);
    EXPECT_GE(ink.top(), 200 - width);
    EXPECT_GT(ink.height(), ink.width());
  }
}

TEST_F(CanvasTest, OrBlitAndFloodFill) {
  Canvas canvas(50, 50);
  canvas.fillRect(0, 0, 50, 50, 0x000000);
  QImage mask(50, 50, QImage::Format_RGB32);
  mask.fill(qRgb(0, 0, 0));
  mask.setPixel(5, 5, qRgb(255, 255, 255));
  canvas.orBlit(mask, QRect(0, 0, 50, 50));
  EXPECT_EQ(inkCount(canvas.image(), [](QRgb p) { return (p & 0xFFFFFF) == 0xFFFFFF; }), 1);

  Canvas fill(50, 50);
  fill.setPenWidth(1);
  fill.setPenColour(0);
  fill.line(0, 20, 50, 20);  // splits the white into two areas
  fill.setBrushColour(0x0000FF);
  fill.floodFill(10, 10);
  EXPECT_EQ(inkBox(fill.image(), near(qRgb(255, 0, 0), 0)), QRect(0, 0, 50, 20));
}

// Text in a script the design's face lacks prints in a face that has it (the
// system's font fallback), not as boxes: two different characters leave two
// different marks.
TEST_F(CanvasTest, TextInScriptsTheFaceLacksPrintsThroughTheSystemsFallback) {
  const auto draw = [](const QString& text) {
    Canvas canvas(200, 100);
    LogicalFont font;  // Arial: Liberation Sans, which has no CJK letters
    font.height = 60;
    canvas.setFont(font);
    canvas.textOut(10, 10, text);
    return canvas.image();
  };
  const QImage east = draw(QString::fromUtf8("東")), capital = draw(QString::fromUtf8("京"));
  EXPECT_GT(inkCount(east, [](QRgb p) { return qGray(p) < 128; }), 0);
  EXPECT_NE(east, capital);
  EXPECT_EQ(draw("H"), draw("H"));  // the same text draws the same
}
