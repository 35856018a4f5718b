// The time scale read from VELMORA_TIME_SCALE, applied to every interval.
#include "platform/core/timescale.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace plat {

double timeScale() {
  // Read each time: cheap, and a test may change the variable at run time.
  const char* text = std::getenv("VELMORA_TIME_SCALE");
  if (text == nullptr || *text == '\0') return 1.0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0.0) return 1.0;
  return value;
}

std::chrono::milliseconds scaled(long long ms) {
  if (ms <= 0) return std::chrono::milliseconds(ms);
  const double value = std::round(static_cast<double>(ms) * timeScale());
  constexpr double kMax = static_cast<double>(std::numeric_limits<long long>::max() / 2);
  if (value >= kMax) return std::chrono::milliseconds(static_cast<long long>(kMax));
  return std::chrono::milliseconds(value < 1.0 ? 1 : static_cast<long long>(value));
}

int scaledMs(long long ms) {
  const long long value = scaled(ms).count();
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace plat
