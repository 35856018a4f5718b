// Fonts with the metrics of the label drawing rules.
#include "labels/render/engine/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "labels/render/engine/geometry.h"

namespace ulvic {
namespace {

constexpr const char* kDefaultFamily = "Liberation Sans";
constexpr int kDefaultPixels = 16;           // a height of 0
constexpr int kMaxPixels = 4 * kCanvasSize;  // beyond any label
constexpr int kMaxSizeMm = 240;              // twice the label's height

struct Alias {
  const char16_t* face;  // lower case
  const char* family;
};
constexpr Alias kAliases[] = {
    {u"arial", "Liberation Sans"},
    {u"helvetica", "Liberation Sans"},
    {u"arial unicode ms", "Liberation Sans"},
    {u"arial narrow", "Liberation Sans"},
    {u"microsoft sans serif", "Liberation Sans"},
    {u"ms sans serif", "Liberation Sans"},
    {u"times new roman", "Liberation Serif"},
    {u"times", "Liberation Serif"},
    {u"ms serif", "Liberation Serif"},
    {u"courier new", "Liberation Mono"},
    {u"courier", "Liberation Mono"},
    {u"calibri", "Carlito"},
    {u"cambria", "Caladea"},
    {u"verdana", "DejaVu Sans"},
    {u"tahoma", "DejaVu Sans"},
    {u"segoe ui", "DejaVu Sans"},
    {u"trebuchet ms", "DejaVu Sans"},
    {u"lucida sans unicode", "DejaVu Sans"},
    {u"georgia", "DejaVu Serif"},
    {u"book antiqua", "DejaVu Serif"},
    {u"palatino linotype", "DejaVu Serif"},
    {u"consolas", "DejaVu Sans Mono"},
    {u"lucida console", "DejaVu Sans Mono"},
};

std::u16string lowerCase(std::u16string_view text) {
  std::u16string lower(text);
  for (auto& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return lower;
}

QFont qFontAt(const QString& family, int pixels, bool bold, bool italic) {
  QFont q(family);
  q.setPixelSize(pixels);
  q.setWeight(bold ? QFont::Bold : QFont::Normal);
  q.setItalic(italic);
  q.setKerning(false);  // characters advance by their own widths, as on Windows
  // A character the face lacks (a CJK letter in a Latin face) is drawn from
  // a face that has it, found through the system's font fallback, so any
  // text a user types prints; the metrics stay the face's own.
  return q;
}

int cellAt(const QString& family, int pixels, bool bold, bool italic) {
  const QFontMetrics metrics(qFontAt(family, pixels, bold, italic));
  return metrics.ascent() + metrics.descent();
}

// The character height whose cell is the largest not above `cell` (the
// smallest when none is): estimated from the face's proportions, then
// checked, since character heights are whole pixels and cells step by more
// than one pixel.
int pixelsForCell(const QString& family, int cell, bool bold, bool italic) {
  static std::map<std::tuple<QString, int, bool, bool>, int> cache;
  auto [it, added] = cache.try_emplace({family, cell, bold, italic}, 1);
  if (!added) return it->second;
  const QFontMetricsF large(qFontAt(family, 1024, bold, italic));
  const double ratio = std::max(0.5, (large.ascent() + large.descent()) / 1024.0);
  int pixels = std::clamp(truncate(cell / ratio + 0.5), 1, kMaxPixels);
  while (pixels > 1 && cellAt(family, pixels, bold, italic) > cell) --pixels;
  while (pixels < kMaxPixels && cellAt(family, pixels + 1, bold, italic) <= cell) ++pixels;
  it->second = pixels;
  return pixels;
}

int pixelSizeOf(const LogicalFont& font) {
  int pixels = kDefaultPixels;
  if (font.height < 0) pixels = -font.height;
  if (font.height > 0)
    pixels = pixelsForCell(familyFor(font.face), font.height, font.bold, font.italic);
  return std::clamp(pixels, 1, kMaxPixels);
}

using MetricsKey = std::tuple<QString, int, bool, bool, bool>;

const QFontMetrics& metricsOf(const LogicalFont& font) {
  static std::map<MetricsKey, std::unique_ptr<QFontMetrics>> cache;
  const MetricsKey key{familyFor(font.face), font.height, font.bold, font.italic, font.underline};
  auto& slot = cache[key];
  if (!slot) slot = std::make_unique<QFontMetrics>(toQFont(font));
  return *slot;
}

int cellHeightAtPoints(LogicalFont font, int points) {
  font.height = heightForPoints(points);
  return textExtent(font, QString()).height;
}

}  // namespace

QString familyFor(std::u16string_view face) {
  static std::map<std::u16string, QString> cache;
  const std::u16string lower = lowerCase(face);
  auto [it, added] = cache.try_emplace(lower);
  if (added) {
    it->second = kDefaultFamily;
    for (const Alias& alias : kAliases) {
      if (lower == alias.face) {
        it->second = alias.family;
        return it->second;
      }
    }
    const QString asNamed = QString::fromStdU16String(std::u16string(face));
    if (!asNamed.isEmpty() && QFontDatabase::hasFamily(asNamed)) it->second = asNamed;
  }
  return it->second;
}

int heightForPoints(int points) {
  // MulDiv(points, 96, 72): rounded half away from zero.
  const long long scaled = static_cast<long long>(points) * 96;
  const long long rounded = scaled >= 0 ? (scaled + 36) / 72 : (scaled - 36) / 72;
  return -static_cast<int>(std::clamp<long long>(rounded, -kMaxPixels, kMaxPixels));
}

QFont toQFont(const LogicalFont& font) {
  QFont q = qFontAt(familyFor(font.face), pixelSizeOf(font), font.bold, font.italic);
  q.setUnderline(font.underline);
  return q;
}

TextExtent textExtent(const LogicalFont& font, const QString& text) {
  const QFontMetrics& metrics = metricsOf(font);
  return {text.isEmpty() ? 0 : metrics.horizontalAdvance(text),
          metrics.ascent() + metrics.descent()};
}

int ascentOf(const LogicalFont& font) { return metricsOf(font).ascent(); }

std::optional<FittedSize> fitFontSize(LogicalFont font, int sizeMm, const QString& sample) {
  if (sizeMm <= 0) return std::nullopt;
  sizeMm = std::min(sizeMm, kMaxSizeMm);
  // The size depends on the face, weight, slant and text size alone.
  static std::map<std::tuple<QString, bool, bool, int>, int> fitted;
  const auto key = std::make_tuple(familyFor(font.face), font.bold, font.italic, sizeMm);
  if (const auto it = fitted.find(key); it != fitted.end()) {
    font.height = heightForPoints(it->second);
    return FittedSize{it->second, textExtent(font, sample)};
  }
  const int limit = millimetresToPixels(sizeMm);
  const int start = std::max(1, 3 * sizeMm / 2);
  const auto cell = [&](int points) { return cellHeightAtPoints(font, points); };
  const int startCell = cell(start);
  // Cells grow with the size in proportion: the start's proportion puts the
  // search next to its answer, and a few steps settle it.
  const double perPoint = std::max(0.1, double(startCell) / start);
  const int estimate = std::max(1, truncate(limit / perPoint));
  int points;
  if (startCell > limit) {
    // The largest size at or below the start whose cell is at most the limit.
    points = std::min(start, estimate);
    while (points > 1 && cell(points) > limit) --points;
    while (points < start && cell(points + 1) <= limit) ++points;
  } else {
    // The largest size whose cell stays below the limit, never below the start.
    points = std::max(start, estimate);
    while (points > start && cell(points) >= limit) --points;
    while (points < kMaxPixels && cell(points + 1) < limit) ++points;
  }
  fitted.emplace(key, points);
  font.height = heightForPoints(points);
  return FittedSize{points, textExtent(font, sample)};
}

}  // namespace ulvic
