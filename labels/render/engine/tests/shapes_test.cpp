// Lines, rectangle borders and ellipses, measured in pixels.
#include "labels/render/engine/shapes.h"

#include "labels/render/engine/tests/render_fixture.h"

using namespace ulvic;
using namespace ulvic::testing;
using namespace design;

namespace {

// The runs of ink along one row: [start, end) pairs.
std::vector<std::pair<int, int>> inkRuns(const QImage& image, int row, int from = 0, int to = -1) {
  if (to < 0) to = image.width();
  std::vector<std::pair<int, int>> runs;
  for (int x = from; x < to; ++x) {
    if (!notWhite(image.pixel(x, row))) continue;
    if (!runs.empty() && runs.back().second == x) {
      ++runs.back().second;
    } else {
      runs.emplace_back(x, x + 1);
    }
  }
  return runs;
}

}  // namespace

class ShapesTest : public DrawingTest {};

TEST_F(ShapesTest, PatternedEdgeOpensAndClosesWithEqualPieces) {
  Canvas canvas(120, 10);
  drawPatternedEdge(canvas, 0, 2, 100, 2, 2, 1, 2);
  const auto runs = inkRuns(canvas.image(), 2);
  ASSERT_GE(runs.size(), 3u);
  EXPECT_EQ(runs.front(), std::make_pair(0, 8));
  EXPECT_EQ(runs[1], std::make_pair(12, 18));
  EXPECT_EQ(runs[2], std::make_pair(22, 28));
  EXPECT_EQ(runs.back(), std::make_pair(91, 100));
  EXPECT_EQ(inkRuns(canvas.image(), 3), runs);  // the thickness: the same in every row
  EXPECT_TRUE(inkRuns(canvas.image(), 4).empty());
}

TEST_F(ShapesTest, LineStylesInPenWidths) {
  struct Case {
    unsigned style;
    int width;
    std::vector<std::pair<int, int>> first;  // the first runs along the line
  };
  const Case cases[] = {
      // Dashes of 3 widths every 5: 12 pixels every 20 (round ends add a little).
      {1, 4, {{0, 12}, {20, 32}}},
      // Dots every 2 widths; width 1 dots are drawn with width 3.
      {2, 1, {{0, 2}, {6, 8}}},
  };
  for (const Case& c : cases) {
    Canvas canvas(140, 20);
    canvas.setPenColour(0);
    drawStyledLine(canvas, 10, 10, 110, 10, c.width, c.style);
    const auto runs = inkRuns(canvas.image(), 10);
    ASSERT_GE(runs.size(), 2u) << c.style;
    for (std::size_t i = 0; i < c.first.size(); ++i) {
      EXPECT_NEAR(runs[i].first - 10, c.first[i].first, 2) << c.style << " run " << i;
      EXPECT_NEAR(runs[i].second - 10, c.first[i].second, 2) << c.style << " run " << i;
    }
    // A dash that would pass the end is cut at it.
    EXPECT_LE(runs.back().second, 110 + c.width);
  }
  Canvas none(50, 50);
  drawStyledLine(none, 0, 10, 40, 10, 0, 0);
  EXPECT_EQ(inkCount(none.image()), 0);
}

TEST_F(ShapesTest, RectangleBordersAndTheirFill) {
  const auto rendered = [](unsigned style, int width, unsigned pattern = 0) {
    DesignWriter w = fullDisc();
    ShapeBody body;
    body.borderStyle = style;
    body.width = width;
    body.pattern = pattern;
    body.borderColour = 0x000000;
    body.fillColour = 0x0000FF;
    body.filled = true;
    w.rect({300, 300, 900, 900}, body);
    return renderDesign(w.bytes()).image;
  };
  const int left = px(300), middle = px(600);
  const auto redAt = [](const QImage& image, int x, int y) {
    return image.pixel(x, y) == qRgb(255, 0, 0);
  };
  // Double border of width below 6 pixels: t = 1, lines 1 pixel apart,
  // fill 3 inside.
  QImage image = rendered(1, 2);
  EXPECT_EQ(inkRuns(image, middle, left, left + 3),
            (std::vector<std::pair<int, int>>{{left, left + 1}, {left + 2, left + 3}}));
  EXPECT_TRUE(redAt(image, left + 3, middle));
  // Single border, width 2 mm (W = 23): solid 23 pixels, then the fill.
  image = rendered(0, 10);
  EXPECT_FALSE(redAt(image, left + 22, middle));
  EXPECT_TRUE(redAt(image, left + 23, middle));
  // Thin-thick (t = 2 for W = 11): a thin line outside, a thick one inside.
  image = rendered(2, 5);
  const int t = 11 / 5;
  const auto runs = inkRuns(image, middle, left, left + 5 * t);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].second - runs[0].first, t);
  EXPECT_EQ(runs[1].second - runs[1].first, 3 * t);
  // Thick-thin: the other way round.
  const auto thickThin = inkRuns(rendered(3, 5), middle, left, left + 5 * t);
  ASSERT_EQ(thickThin.size(), 2u);
  EXPECT_EQ(thickThin[0].second - thickThin[0].first, 3 * t);
  EXPECT_EQ(thickThin[1].second - thickThin[1].first, t);
  // A dashed pattern leaves gaps along the edge.
  EXPECT_GT(inkRuns(rendered(0, 2, 1), px(300)).size(), 10u);
}

TEST_F(ShapesTest, EllipseOutlineInsetAndFill) {
  DesignWriter w = fullDisc();
  ShapeBody body;
  body.borderStyle = 0;
  body.width = 10;  // 2 mm: W = 23, outline inset 11, fill inset 24
  body.borderColour = 0x000000;
  body.fillColour = 0x00FF00;
  body.filled = true;
  w.ellipse({200, 200, 1000, 1000}, body);
  const QImage image = renderDesign(w.bytes()).image;
  const QRect black = inkBox(image, near(qRgb(0, 0, 0), 0));
  EXPECT_NEAR(black.left(), px(200), 1);
  EXPECT_NEAR(black.right(), px(1000) - 1, 1);
  const int middle = px(600);
  const auto runs = inkRuns(image, middle, px(200), middle);
  ASSERT_FALSE(runs.empty());
  EXPECT_NEAR(runs.front().second - runs.front().first, 23 + 2, 3);  // the border, then green
  EXPECT_EQ(image.pixel(middle, middle), qRgb(0, 255, 0));
}
