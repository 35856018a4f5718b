// The ruler's marks and labels, the bar and the total text.
#include "frontends/data/capacity.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace compilation {
namespace {

// Unlabelled marks are skipped, which leaves the labels in drawing order.
QStringList labelsOf(const Ruler& ruler) {
  QStringList labels;
  for (const auto& tick : ruler.ticks)
    if (!tick.label.isEmpty()) labels << tick.label;
  return labels;
}

TEST(Capacity, RulerMarksAndLabelsPerDiscType) {
  // The scale takes 750 of the 810 pixels, after the 60 at the left. A mark every 10 pixels gives
  // 75 steps and, with the one at zero, 76 marks.
  const Ruler cd = layOutRuler(0, 60, 810, 36);  // 10 pixels per 10 MB
  EXPECT_EQ(labelsOf(cd), QStringList({"0", "1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(cd.ticks.size(), 76u);
  // Mark 5 stands at 50 MB and mark 10 at 100 MB; those between are shortest.
  EXPECT_EQ(cd.ticks[5].length, 16);
  EXPECT_EQ(cd.ticks[10].length, 24);
  EXPECT_EQ(cd.ticks[3].length, 8);
  EXPECT_EQ(cd.limitX, 60 + 700);
  EXPECT_EQ(cd.secondMarkX, 60 + 650);
  const Ruler xl = layOutRuler(5, 0, 1000, 36);
  EXPECT_EQ(labelsOf(xl).join(','), "0,10,20,30,40,50,60,70,80,90,100");
  EXPECT_FALSE(xl.secondMarkX.has_value());
  // Index -1, no type chosen, is laid out like type 0.
  EXPECT_EQ(layOutRuler(-1, 0, 750, 36).limitX, layOutRuler(0, 0, 750, 36).limitX);
}

TEST(Capacity, TotalTextsAndTimeout) {
  EXPECT_EQ(totalSizeText(0), "0 KB");
  EXPECT_EQ(totalSizeText(2), "2 KB");
  EXPECT_EQ(totalSizeText(1000), "0.98 MB");
  // 1023998 / 1024 is 999.998, still under 1000 MB, so it keeps two decimals and rounds up to
  // 1000.00. From exactly 1000 MB the text is a whole, grouped number.
  EXPECT_EQ(totalSizeText(1023998), "1000.00 MB");
  EXPECT_EQ(totalSizeText(1024000), "1,000 MB");
  EXPECT_EQ(totalSizeText(30000ull * 1024), "30,000 MB");
  EXPECT_EQ(formatThousands(5242880), "5,242,880");
  EXPECT_EQ(formatThousands(100), "100");
  EXPECT_EQ(raisedTimeout(9999ull * 1024, 45), 45);
  EXPECT_EQ(raisedTimeout(10000ull * 1024, 45), 120);
  EXPECT_EQ(raisedTimeout(30000ull * 1024, 45), 240);
  EXPECT_EQ(raisedTimeout(60000ull * 1024, 960), 480);
  EXPECT_EQ(raisedTimeout(110000ull * 1024, 45), 960);
}

TEST(Capacity, BarFillsToTheTotalAndStopsAtItsEnd) {
  EXPECT_EQ(barFillWidth(0, 1, 400), 0);
  // The bar for type 1 is full at 4608000 KB, so half of that fills 200 of 400 pixels.
  EXPECT_EQ(barFillWidth(4608000 / 2, 1, 400), 200);
  EXPECT_EQ(barFillWidth(30000ull * 1024, 3, 400), 400);
  EXPECT_EQ(barFillWidth(1000, -1, 400), 0);
}

}  // namespace
}  // namespace compilation
