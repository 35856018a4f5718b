// The write-speed rule; see write_speed.h.
#include "devices/burnlib/write_speed.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "devices/burnlib/burn.h"

namespace burn {
namespace {

// The multiple a label names ("16.0x", "18X", "2.4 x"); 0 when it names none.
double multipleOf(std::string_view label) {
  std::string text;
  for (char c : label) {
    if (c != ' ') text += c;
  }
  // "MAX" passes this test because it ends in X; the "MA" left after the pop is turned down by the
  // end check below.
  if (text.size() < 2 || (text.back() != 'x' && text.back() != 'X')) return 0;
  text.pop_back();
  char* end = nullptr;
  const double multiple = std::strtod(text.c_str(), &end);
  // The end check refuses text that is only partly a number, such as "16/18"; strtod also accepts
  // "inf" and "nan", which isfinite stops.
  if (end != text.c_str() + text.size() || !std::isfinite(multiple) || multiple <= 0 ||
      multiple > 1000)
    return 0;
  return multiple;
}

}  // namespace

DiscClass discClassOf(int discType) {
  if (discType >= 1 && discType <= 3) return DiscClass::CD;
  if ((discType >= 4 && discType <= 9) || discType == 13 || discType == 15 || discType == 16)
    return DiscClass::DVD;
  if (discType >= 17 && discType <= 19) return DiscClass::BD;
  return DiscClass::None;
}

std::uint32_t writeSpeedOf(std::string_view label, DiscClass cls,
                           std::optional<std::uint32_t> listed) {
  std::uint32_t oneX = 0;  // KB/s
  switch (cls) {
    case DiscClass::CD:
      oneX = 176;
      break;
    case DiscClass::DVD:
      oneX = 1385;
      break;
    case DiscClass::BD:
      oneX = 4495;
      break;
    case DiscClass::None:
      return kMaxSpeed;
  }
  // Comes after the switch, so a disc of no class gets kMaxSpeed even when a listed value is
  // given.
  if (listed) return *listed;
  const double multiple = multipleOf(label);
  if (multiple == 0) return kMaxSpeed;
  const double kbs = std::round(multiple * oneX);
  // Capped one below kMaxSpeed, so a named speed is not taken for the maximum; 2.4x on a DVD gives
  // 2.4 * 1385 = 3324.
  return kbs >= kMaxSpeed ? kMaxSpeed - 1 : static_cast<std::uint32_t>(kbs);
}

std::uint32_t nearestSpeed(std::uint32_t wanted, std::span<const std::uint32_t> available) {
  if (wanted >= kMaxSpeed || available.empty()) return wanted;
  std::uint32_t best = available.front();
  for (std::uint32_t speed : available) {
    // Subtracts the smaller from the larger, as an unsigned difference would wrap.
    const auto distance = [&](std::uint32_t s) { return s > wanted ? s - wanted : wanted - s; };
    // The tie rule makes the list's order irrelevant: 6 wanted from {8, 4} gives 4.
    if (distance(speed) < distance(best) || (distance(speed) == distance(best) && speed < best))
      best = speed;
  }
  return best;
}

}  // namespace burn
