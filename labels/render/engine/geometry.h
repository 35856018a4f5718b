// Design units to canvas pixels, with the integer arithmetic the drawing
// rules are written in (products in 64 bits, truncated toward zero), and
// the bounds that keep values read from a damaged design harmless: every
// coordinate the painter sees lies within kFar of the canvas, every pen is
// at most kMaxPen wide, and no NaN or infinity becomes a number.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ulvic {

inline constexpr int kCanvasSize = 1417;  // pixels across 120 mm
inline constexpr int kFar = 8 * kCanvasSize;
inline constexpr int kMaxPen = 2 * kCanvasSize;
inline constexpr double kPi = 3.1415926535;

inline int clampCoordinate(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, -kFar, kFar));
}

// Truncation toward zero of a fraction; NaN gives 0, the rest is clamped.
inline int truncate(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), double{-kFar}, double{kFar}));
}

// Header rectangles and line end points (tenths of a millimetre).
inline int tenthsToPixels(std::int32_t tenths) {
  return clampCoordinate(std::int64_t{tenths} * kCanvasSize / 1200);
}

// Line, border and outline widths (fifths of a millimetre).
inline int fifthsToPixels(std::int32_t fifths) {
  return std::clamp(truncate(fifths * 0.2 * kCanvasSize / 120), -kMaxPen, kMaxPen);
}

// Text sizes (millimetres): the tallest cell a text of that size may have.
inline int millimetresToPixels(std::int32_t mm) {
  return clampCoordinate(std::int64_t{mm} * kCanvasSize / 120);
}

// Circle centres and radii (centimetres), kept as fractions.
inline double centimetresToPixels(double cm) { return cm * kCanvasSize / 12; }

}  // namespace ulvic
