// The capacity ruler and size bar of the compilation window, without widgets:
// the disc types' scales, where the ruler's ticks, labels and marks stand,
// how far the bar reaches, the total as text, and the job time-out that a
// large disc raises.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace compilation {

// Disc types by the wizard's index: 0 CD, 1 DVD, 2 DVD DL, 3 BD, 4 BD DL,
// 5 BD XL. An index outside 0..5 scales like CD on the ruler.
struct DiscScale {
  const char* name;
  std::uint64_t fullScaleKb;  // the right end of the ruler
  int ticks;
  int labelMultiplier;
  double limitFraction;              // the dark-red mark at the usable capacity
  std::optional<double> secondMark;  // the yellow mark (CD: 650 MB)
};
const DiscScale& discScale(int discTypeIndex);

struct RulerTick {
  int x = 0;
  int length = 0;  // 24 at every tenth tick, 16 at every fifth, else 8
  QString label;   // at every tenth tick
};

struct Ruler {
  int x0 = 0, x1 = 0, baseline = 0;
  std::vector<RulerTick> ticks;
  int limitX = 0;
  std::optional<int> secondMarkX;
};

// The ruler between x0 and x1 on the baseline y.
Ruler layOutRuler(int discTypeIndex, int x0, int x1, int baseline);

// The part of a bar `barWidth` wide that `kb` fills on the disc type (the
// whole bar when the disc is overfull; none without a disc type).
int barFillWidth(std::uint64_t kb, int discTypeIndex, int barWidth);

// The usable capacity of the disc type (its dark-red mark) in KB; nothing
// without a disc type.
std::optional<std::uint64_t> capacityKb(int discTypeIndex);
// Whether `kb` passes the disc type's usable capacity.
bool overfull(std::uint64_t kb, int discTypeIndex);

// Decimal digits with "," between groups of three counted from the right.
QString formatThousands(std::uint64_t value);

// "%d KB" below 1000 KB, "%.2f MB" below 1024000 KB, else whole MB (rounded
// up) with thousands separators and " MB".
QString totalSizeText(std::uint64_t kb);

// The job time-out in seconds after a total of `kb`: from 10000 MB on 120,
// 25000 MB 240, 50000 MB 480, 110000 MB 960; below 10000 MB `current` stays.
int raisedTimeout(std::uint64_t kb, int current);

}  // namespace compilation
