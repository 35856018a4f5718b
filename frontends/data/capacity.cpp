// Ruler geometry, bar fill and total text; see capacity.h.
#include "frontends/data/capacity.h"

#include <algorithm>
#include <array>

#include "suite/disc_capacity.h"

namespace compilation {
namespace {

// The row order is the disc type index. Ticks divide the full scale evenly: CD has 768000 / 1024 =
// 750 MB on 75 ticks, 10 MB each, and its limit mark stands at 0.9333 * 750 = 700 MB.
const std::array<DiscScale, 6> kScales = {{
    {"CD", 768000, 75, 1, 0.93333334, 0.8666667},
    {"DVD", 4608000, 45, 1, 0.9962222, std::nullopt},
    {"DVD DL", 8396800, 82, 1, 0.99414635, std::nullopt},
    {"BD", 28672000, 28, 10, 0.8249286, std::nullopt},
    {"BD DL", 51200000, 50, 10, 0.92392, std::nullopt},
    {"BD XL", 102400000, 100, 10, 0.92394, std::nullopt},
}};

bool knownType(int index) { return index >= 0 && index < static_cast<int>(kScales.size()); }

}  // namespace

const DiscScale& discScale(int discTypeIndex) {
  return kScales[knownType(discTypeIndex) ? discTypeIndex : 0];
}

Ruler layOutRuler(int discTypeIndex, int x0, int x1, int baseline) {
  const DiscScale& scale = discScale(discTypeIndex);
  Ruler ruler;
  ruler.x0 = x0;
  ruler.x1 = x1;
  ruler.baseline = baseline;
  const double step = static_cast<double>(x1 - x0) / scale.ticks;
  for (int i = 0; i <= scale.ticks; ++i) {
    RulerTick tick;
    // Computed from i, not by adding up rounded steps, so the cut-off fractions do not accumulate:
    // with 500 pixels for 75 ticks, tick 2 is at 13 and tick 4 at 26.
    tick.x = x0 + static_cast<int>(i * step);
    // Tens are tested first because they are multiples of five too.
    tick.length = i % 10 == 0 ? 24 : i % 5 == 0 ? 16 : 8;
    if (i % 10 == 0) tick.label = QString::number(i / 10 * scale.labelMultiplier);
    ruler.ticks.push_back(tick);
  }
  ruler.limitX = x0 + static_cast<int>((x1 - x0) * scale.limitFraction);
  if (scale.secondMark) ruler.secondMarkX = x0 + static_cast<int>((x1 - x0) * *scale.secondMark);
  return ruler;
}

int barFillWidth(std::uint64_t kb, int discTypeIndex, int barWidth) {
  // An unknown type fills nothing here, whereas the ruler falls back to CD.
  if (!knownType(discTypeIndex) || barWidth <= 0) return 0;
  const double fraction = static_cast<double>(kb) / kScales[discTypeIndex].fullScaleKb;
  return static_cast<int>(barWidth * std::min(fraction, 1.0));
}

QString formatThousands(std::uint64_t value) {
  return QString::fromStdString(suite::thousands(value));
}

std::optional<std::uint64_t> capacityKb(int discTypeIndex) {
  if (!knownType(discTypeIndex)) return std::nullopt;
  return suite::usableDiscKb(kScales[std::size_t(discTypeIndex)].name);
}

bool overfull(std::uint64_t kb, int discTypeIndex) {
  const std::optional<std::uint64_t> capacity = capacityKb(discTypeIndex);
  // A total exactly at the capacity still fits; without a known capacity nothing counts as
  // overfull.
  return capacity && kb > *capacity;
}

QString totalSizeText(std::uint64_t kb) {
  // 999 gives "999 KB", 1000 gives "0.98 MB", and 1024001 is rounded up to "1,001 MB".
  if (kb < 1000) return QStringLiteral("%1 KB").arg(kb);
  if (kb < 1024000) return QStringLiteral("%1 MB").arg(static_cast<double>(kb) / 1024, 0, 'f', 2);
  return formatThousands((kb + 1023) / 1024) + QStringLiteral(" MB");
}

int raisedTimeout(std::uint64_t kb, int current) {
  // Rounded up, so one KB above 9999 MB already counts as 10000 MB.
  const std::uint64_t mb = (kb + 1023) / 1024;
  if (mb >= 110000) return 960;
  if (mb >= 50000) return 480;
  if (mb >= 25000) return 240;
  if (mb >= 10000) return 120;
  return current;
}

}  // namespace compilation
