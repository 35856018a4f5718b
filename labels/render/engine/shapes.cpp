// Lines, rectangles and ellipses.
#include "labels/render/engine/shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "labels/render/engine/geometry.h"

namespace ulvic {
namespace {

// Draws the line, rectangle and ellipse items after converting their measures to pixels. A line
// goes through drawStyledLine, which steps along it in multiples of the pen width and draws
// segments and dots. A rectangle's border function lays out straight edges, and each edge reaches
// drawPatternedEdge, which fills the pieces that edgePieces computes. The border function returns
// its real width, and the fill starts at that inset. An ellipse draws one or two outlines and then
// a smaller filled ellipse inside them.
struct Point {
  double x, y;
};

// Pen and brush as a drawing found them, given back when it ends.
class KeepPenAndBrush {
 public:
  // Reads the state on construction, so it must be created before the first change to pen or
  // brush. The canvas must outlive it.
  explicit KeepPenAndBrush(Canvas& canvas)
      : canvas_(canvas),
        width_(canvas.penWidth()),
        pen_(canvas.penColour()),
        brush_(canvas.brushColour()) {}
  ~KeepPenAndBrush() {
    canvas_.setPenWidth(width_);
    canvas_.setPenColour(pen_);
    canvas_.setBrushColour(brush_);
  }

 private:
  Canvas& canvas_;
  int width_;
  std::uint32_t pen_, brush_;
};

// A filled dot in the box (left, top) to (left + size, top + size).
void dot(Canvas& canvas, Point centre, int width, int size) {
  // Width / 2 is an integer division. Centre (10, 10) with width 4 and size 3 gives the box from
  // (8, 9) to (11, 12).
  const int left = truncate(centre.x - width / 2);
  const int top = truncate(centre.y - width / 2 + 1);
  // The pen width stays 0 after the call, so a caller that goes on to draw lines must set it
  // again.
  canvas.setPenWidth(0);
  canvas.ellipse(left, top, left + size, top + size);
}

// The one-pixel pieces [start, end) of one run of an edge from a to b.
std::vector<std::pair<int, int>> edgePieces(int a, int b, unsigned pattern, int u) {
  std::vector<std::pair<int, int>> pieces;
  // Patterns outside 1 to 4 are solid: one piece over the whole run, or none when the run is
  // empty.
  if (pattern < 1 || pattern > 4) {
    if (a < b) pieces.emplace_back(a, b);
    return pieces;
  }
  // Indexed by pattern and counted in units of u; the entries at 0 only fill the place of the
  // solid pattern. u must be at least 1, or the remainder below would divide by zero.
  static constexpr int gaps[] = {0, 2, 1, 3, 5}, periods[] = {0, 5, 2, 6, 8},
                       minimums[] = {0, 2, 1, 3, 3};
  const long long G = gaps[pattern] * static_cast<long long>(u);
  const long long Q = periods[pattern] * static_cast<long long>(u);
  const long long M = minimums[pattern] * static_cast<long long>(u);
  const long long D = static_cast<long long>(b) - a;
  // Shares what whole periods leave over between both ends. For a run from 0 to 100 with pattern 1
  // and u = 2, G is 4 and Q is 10, so r = (96 % 10) / 2 = 3.
  long long r = ((D - G) % Q) / 2;
  // An end piece below the minimum grows by half a period: in the example 3 is less than 4, so r
  // becomes 8.
  if (r < M) r += Q / 2;
  // Pieces stay within the run, also where a short run leaves less room
  // than its two end pieces ask for.
  const auto piece = [&](long long from, long long to) {
    from = std::max<long long>(from, a);
    to = std::min<long long>(to, b);
    if (from < to) pieces.emplace_back(static_cast<int>(from), static_cast<int>(to));
  };
  piece(a, a + r);
  // The last piece is one pixel longer than the first: 91 to 100 against 0 to 8 in the example.
  piece(b - r - 1, b);
  const long long s = a + r;
  for (long long k = 0;; ++k) {
    if (pattern == 1 || pattern == 2) {
      // Pattern 1 repeats a dash of 3u and a gap of 2u; pattern 2 repeats a dot and a gap of u
      // each. The example continues with 12 to 18, 22 to 28 and so on. A piece that would pass b
      // ends the loop.
      const long long start = s + (pattern == 1 ? 2 * u + 5 * u * k : u + 2 * u * k);
      const long long end = start + (pattern == 1 ? 3 * u : u);
      if (end > b) break;
      piece(start, end);
      continue;
    }
    // Pattern 3 repeats a dash of 3u and a dot of u; pattern 4 repeats two dots of u and a dash of
    // 3u. All gaps are u, which makes the periods 6u and 8u.
    const long long c = pattern == 3 ? s + 6 * u * k : s + 8 * u * k + u;
    // Here a piece needs only u of room to be started and is then cut at b, unlike in patterns 1
    // and 2.
    if (c + u > b) break;
    const long long e1 = std::min<long long>(c + (pattern == 3 ? 3 * u : u), b);
    piece(c, e1);
    if (e1 + u > b) break;
    const long long e2 = std::min<long long>(e1 + 2 * u, b);
    piece(e1 + u, e2);
    if (pattern == 3) continue;
    if (e2 + u > b) break;
    piece(e2 + u, std::min<long long>(e2 + 4 * u, b));
  }
  return pieces;
}

// The edges of a rectangle's border, top, bottom, right and left, each
// drawn by drawPatternedEdge (corner pieces solid, long parts in the
// item's pattern p).
using Edge = std::function<void(int x1, int y1, int x2, int y2, int n, unsigned pattern, int unit)>;

// A single border W wide; the fill starts inside it.
int singleBorder(const Edge& edge, int L, int T, int R, int B, int W, unsigned p) {
  // An edge's coordinates name the top or left side of its bar, so the bottom and right edges are
  // moved in by W. Unit 0 makes the pattern use the thickness as its unit.
  edge(L, T, R, T, W, p, 0);
  edge(L, B - W, R, B - W, W, p, 0);
  edge(R - W, T, R - W, B, W, p, 0);
  edge(L, T, L, B, W, p, 0);
  return W;
}

// Two lines t wide, t apart (t = W / 3, W at least 3).
int doubleBorder(const Edge& edge, int L, int T, int R, int B, int W, unsigned p) {
  // Widths below 6 are drawn as 3, so that t is at least 1.
  if (W < 6) W = 3;
  const int t = W / 3;
  // The outer corners are solid for 2t each way, so that no gap of the pattern can open a corner.
  edge(L, T, L + 2 * t, T, t, 0, 0);
  edge(R - 2 * t, T, R, T, t, 0, 0);
  edge(L + 2 * t, T, R - 2 * t, T, t, p, 0);
  edge(L + 2 * t, T + 2 * t, R - 2 * t, T + 2 * t, t, p, 0);
  edge(L, B - t, L + 2 * t, B - t, t, 0, 0);
  edge(R - 2 * t, B - t, R, B - t, t, 0, 0);
  // The inner line covers B - 3t to B - 2t, which leaves a gap of t before the outer line at B -
  // t.
  edge(L + 2 * t, B - 3 * t, R - 2 * t, B - 3 * t, t, p, 0);
  edge(L + 2 * t, B - t, R - 2 * t, B - t, t, p, 0);
  edge(R - t, T, R - t, T + 2 * t, t, 0, 0);
  edge(R - t, B - 2 * t, R - t, B, t, 0, 0);
  edge(R - t, T + 2 * t, R - t, B - 2 * t, t, p, 0);
  edge(R - 3 * t, T + 2 * t, R - 3 * t, B - 2 * t, t, p, 0);
  edge(L, T, L, T + 2 * t, t, 0, 0);
  edge(L, B - 2 * t, L, B, t, 0, 0);
  edge(L, T + 2 * t, L, B - 2 * t, t, p, 0);
  edge(L + 2 * t, T + 2 * t, L + 2 * t, B - 2 * t, t, p, 0);
  // The width really used, which can be less than W: W = 10 gives t = 3 and a border of 9.
  return 3 * t;
}

// A thin line outside, a thick one inside (t = W / 5, W at least 5).
int thinThickBorder(const Edge& edge, int L, int T, int R, int B, int W, unsigned p) {
  // Widths below 10 are drawn as 5; above that, W = 14 gives t = 2 and a border of 10.
  if (W < 10) W = 5;
  const int t = W / 5;
  edge(L, T, L + 2 * t, T, t, 0, 0);
  edge(R - 2 * t, T, R, T, t, 0, 0);
  // The thin line is given the unit 3t, the thickness of the thick line, so that the dashes and
  // gaps of both have the same length.
  edge(L + 2 * t, T, R - 2 * t, T, t, p, 3 * t);
  edge(L + 2 * t, T + 2 * t, R - 2 * t, T + 2 * t, 3 * t, p, 0);
  edge(L, B - t, L + 2 * t, B - t, t, 0, 0);
  edge(R - 2 * t, B - t, R, B - t, t, 0, 0);
  edge(L + 2 * t, B - t, R - 2 * t, B - t, t, p, 3 * t);
  // The thick line covers B - 5t to B - 2t, inside a gap of t.
  edge(L + 2 * t, B - 5 * t, R - 2 * t, B - 5 * t, 3 * t, p, 0);
  edge(R - t, T, R - t, T + 2 * t, t, 0, 0);
  edge(R - t, B - 2 * t, R - t, B, t, 0, 0);
  edge(R - t, T + 2 * t, R - t, B - 2 * t, t, p, 3 * t);
  edge(R - 5 * t, T + 2 * t, R - 5 * t, B - 2 * t, 3 * t, p, 0);
  edge(L, T, L, T + 2 * t, t, 0, 0);
  edge(L, B - 2 * t, L, B, t, 0, 0);
  edge(L, T + 2 * t, L, B - 2 * t, t, p, 3 * t);
  edge(L + 2 * t, T + 2 * t, L + 2 * t, B - 2 * t, 3 * t, p, 0);
  return 5 * t;
}

// A thick line outside, a thin one inside.
int thickThinBorder(const Edge& edge, int L, int T, int R, int B, int W, unsigned p) {
  if (W < 10) W = 5;
  const int t = W / 5;
  // The corners are 4t long here: the thick line's 3t and the gap of t, up to where the inner line
  // starts.
  edge(L, T, L + 4 * t, T, 3 * t, 0, 0);
  edge(R - 4 * t, T, R, T, 3 * t, 0, 0);
  edge(L + 4 * t, T, R - 4 * t, T, 3 * t, p, 0);
  // The thin line again takes the thick line's unit, so that their patterns match.
  edge(L + 4 * t, T + 4 * t, R - 4 * t, T + 4 * t, t, p, 3 * t);
  edge(L, B - 3 * t, L + 4 * t, B - 3 * t, 3 * t, 0, 0);
  edge(R - 4 * t, B - 3 * t, R, B - 3 * t, 3 * t, 0, 0);
  edge(L + 4 * t, B - 3 * t, R - 4 * t, B - 3 * t, 3 * t, p, 0);
  edge(L + 4 * t, B - 5 * t, R - 4 * t, B - 5 * t, t, p, 3 * t);
  edge(R - 3 * t, T, R - 3 * t, T + 4 * t, 3 * t, 0, 0);
  edge(R - 3 * t, B - 4 * t, R - 3 * t, B, 3 * t, 0, 0);
  edge(R - 3 * t, T + 4 * t, R - 3 * t, B - 4 * t, 3 * t, p, 0);
  edge(R - 5 * t, T + 4 * t, R - 5 * t, B - 4 * t, t, p, 3 * t);
  edge(L, T, L, T + 4 * t, 3 * t, 0, 0);
  edge(L, B - 4 * t, L, B, 3 * t, 0, 0);
  edge(L, T + 4 * t, L, B - 4 * t, 3 * t, p, 0);
  edge(L + 4 * t, T + 4 * t, L + 4 * t, B - 4 * t, t, p, 3 * t);
  return 5 * t;
}

}  // namespace

void drawStyledLine(Canvas& canvas, int x1, int y1, int x2, int y2, int width, unsigned style) {
  // Also keeps zero out of the division by the width below.
  if (width <= 0) return;
  // The dots of this style are width - 1 across, so they are at least 2 pixels.
  if (style == 2) width = std::max(width, 3);
  const KeepPenAndBrush keep(canvas);
  canvas.setPenWidth(width);
  // The line's length in pen widths, the scale for all steps below. A line of 100 pixels with
  // width 5 has n = 20, and at(10) is its middle. For a line without length n is 0, so the loops
  // do not run and at() does not divide by it.
  const double n = std::hypot(x2 - x1, y2 - y1) / width;
  const auto at = [&](double m) { return Point{x1 + (x2 - x1) * m / n, y1 + (y2 - y1) * m / n}; };
  const auto segment = [&](Point a, Point b) {
    canvas.line(truncate(a.x), truncate(a.y), truncate(b.x), truncate(b.y));
  };
  switch (style) {
    case 0:
      canvas.line(x1, y1, x2, y2);
      break;
    case 1:
      // Dashes of 3 widths with gaps of 2. In the example they cover 0 to 15, 25 to 40, 50 to 65
      // and 75 to 90 pixels.
      for (double m = 0; m < n; m += 5) {
        Point end = at(m + 3);
        // The last dash may run past the end, so it is cut on each axis, in the direction the line
        // runs.
        if ((x2 >= x1) ? end.x > x2 : end.x < x2) end.x = x2;
        if ((y2 >= y1) ? end.y > y2 : end.y < y2) end.y = y2;
        segment(at(m), end);
      }
      break;
    case 2:
      // The dots are filled shapes, so the brush takes the line's colour; `keep` gives the old one
      // back.
      canvas.setBrushColour(canvas.penColour());
      for (double m = 0; m < n; m += 2) dot(canvas, at(m), width, width - 1);
      break;
    case 3:
    case 4:
      canvas.setBrushColour(canvas.penColour());
      // Each period is a dash of 3 widths with one dot centred at 4.5, or two at 4.5 and 6.5. That
      // leaves gaps of about one width before the next dash at 7 or 9.
      for (double m = 0; m < n; m += (style == 3 ? 7 : 9)) {
        // Needed on each pass, because dot() leaves the pen width at 0.
        canvas.setPenWidth(width);
        segment(at(m), at(m + 3));
        for (const double d :
             (style == 3 ? std::vector<double>{4.5} : std::vector<double>{4.5, 6.5})) {
          // At a width of 1 a short segment stands in for the dot.
          if (width >= 2) {
            dot(canvas, at(m + d), width, width);
          } else {
            segment(at(m + d), at(m + d + 1));
          }
        }
      }
      break;
    default:
      break;
  }
}

void drawPatternedEdge(Canvas& canvas, int x1, int y1, int x2, int y2, int thickness,
                       unsigned pattern, int unit) {
  thickness = std::max(thickness, 1);
  // Without a unit the pattern scales with the edge's thickness. Both end up at least 1, as
  // edgePieces needs.
  if (unit <= 0) unit = thickness;
  // edgePieces expects its run in ascending order, so the ends may be given either way round.
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const std::uint32_t colour = canvas.penColour();
  // The thickness grows down from a level edge and to the right from an upright one. An edge that
  // is neither draws nothing.
  if (y1 == y2) {
    for (const auto& [from, to] : edgePieces(x1, x2, pattern, unit)) {
      canvas.fillRect(from, y1, to, y1 + thickness, colour);
    }
  } else if (x1 == x2) {
    for (const auto& [from, to] : edgePieces(y1, y2, pattern, unit)) {
      canvas.fillRect(x1, from, x1 + thickness, to, colour);
    }
  }
}

void drawLineItem(const design::DesignItem& item, RenderContext& context) {
  const auto body = design::LineBody::decode(item.body);
  const std::uint32_t colour = context.canvas.penColour();
  // drawStyledLine gives back the pen colour it finds, which is this one, so the earlier colour is
  // put back here.
  context.canvas.setPenColour(body.colour);
  drawStyledLine(context.canvas, tenthsToPixels(body.x1), tenthsToPixels(body.y1),
                 tenthsToPixels(body.x2), tenthsToPixels(body.y2), fifthsToPixels(body.width),
                 body.style);
  context.canvas.setPenColour(colour);
}

void drawRectItem(const design::DesignItem& item, RenderContext& context) {
  const auto body = design::ShapeBody::decode(item.body);
  Canvas& canvas = context.canvas;
  const int W = fifthsToPixels(body.width);
  // Must be set before the border is drawn, since drawPatternedEdge fills with the pen colour.
  canvas.setPenColour(body.borderColour);
  canvas.setBrushColour(body.borderColour);
  const int L = tenthsToPixels(item.header.left), T = tenthsToPixels(item.header.top);
  const int R = tenthsToPixels(item.header.right), B = tenthsToPixels(item.header.bottom);
  const Edge edge = [&canvas](int x1, int y1, int x2, int y2, int n, unsigned pattern, int unit) {
    drawPatternedEdge(canvas, x1, y1, x2, y2, n, pattern, unit);
  };
  using Border = int (*)(const Edge&, int, int, int, int, int, unsigned);
  // Indexed by the item's border style, so the order of the entries is part of the design format.
  static constexpr Border borders[] = {singleBorder, doubleBorder, thinThickBorder,
                                       thickThinBorder};
  // Any other style draws no border, and the fill then covers the whole box.
  const int inset =
      body.borderStyle < 4 ? borders[body.borderStyle](edge, L, T, R, B, W, body.pattern) : 0;
  // Uses the inset the border returned, not W: a thin-thick border with W = 14 is 10 wide, and the
  // fill starts right there.
  if (body.filled) canvas.fillRect(L + inset, T + inset, R - inset, B - inset, body.fillColour);
}

void drawEllipseItem(const design::DesignItem& item, RenderContext& context) {
  const auto body = design::ShapeBody::decode(item.body);
  Canvas& canvas = context.canvas;
  int W = fifthsToPixels(body.width);
  canvas.setPenColour(body.borderColour);
  const int L = tenthsToPixels(item.header.left), T = tenthsToPixels(item.header.top);
  const int R = tenthsToPixels(item.header.right), B = tenthsToPixels(item.header.bottom);
  // The inset is measured from the item's box to the path of the outline on all four sides.
  const auto outline = [&](int penWidth, int inset) {
    canvas.setPenWidth(penWidth);
    canvas.ellipseOutline(L + inset, T + inset, R - inset, B - inset);
  };
  // Holds for style 0 and also for unknown styles, which draw no outline but still keep the fill W
  // away from the box.
  int fillInset = W;
  switch (body.borderStyle) {
    case 0:
      outline(W, W / 2);
      break;
    case 1: {
      // The same rounding as in doubleBorder, so rectangles and ellipses of one width get lines of
      // equal thickness.
      if (W < 6) W = 3;
      const int t = W / 3;
      outline(t, t / 2);
      outline(t, 2 * t);
      fillInset = 3 * t;
      break;
    }
    case 2:
    case 3: {
      if (W < 10) W = 5;
      const int t = W / 5;
      // With W = 14 and so t = 2, style 2 draws pens of 2 and 6 at insets 1 and 6, and style 3
      // pens of 6 and 2 at insets 3 and 9.
      if (body.borderStyle == 2) {
        outline(t, t / 2);
        outline(3 * t, 3 * t);
      } else {
        outline(3 * t, 3 * t / 2);
        outline(t, 3 * t / 2 + 3 * t);
      }
      fillInset = 5 * t;
      break;
    }
    default:
      break;
  }
  if (body.filled) {
    canvas.setPenWidth(0);
    // Changed only now, because the outlines above need the border colour in the pen.
    canvas.setPenColour(body.fillColour);
    canvas.setBrushColour(body.fillColour);
    // One pixel further in than the border's width: a single border of 10 puts the fill at 11.
    const int k = fillInset + 1;
    canvas.ellipse(L + k, T + k, R - k, B - k);
  }
}

}  // namespace ulvic
