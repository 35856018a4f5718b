// What the paired benchmarks print beside their figures: the load average,
// and a row of a figure's minimum, median and maximum.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// "  NAME   min   median   max", each number printed with `format`; the
// name in a column of `nameWidth` characters. Nothing for no values.
inline void row(const char* name, const std::vector<double>& v, const char* format,
                int nameWidth = 28) {
  if (v.empty()) return;
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  std::printf("  %-*s", nameWidth, name);
  std::printf(format, *lo);
  std::printf(format, median(v));
  std::printf(format, *hi);
  std::printf("\n");
}

}  // namespace bench
