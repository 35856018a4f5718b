// The write-speed rule; see write_speed.h.
#include "devices/burnlib/write_speed.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "devices/burnlib/burn.h"

namespace burn {
namespace {

struct Row {
  std::string_view label;
  std::uint32_t kbs;
};

// The speed tables of the suite's burners, one per class (the rows of every
// tool's table together; where two tools name a label they agree).
constexpr Row kCd[] = {{"1.0x", 176},   {"2.0x", 353},   {"2.2x", 387},   {"3.0x", 528},
                       {"4.0x", 706},   {"6.0x", 1056},  {"8.0x", 1400},  {"10.0x", 1760},
                       {"12.0x", 2112}, {"16.0x", 2800}, {"20.0x", 3250}, {"24.0x", 4224},
                       {"32.0x", 5632}, {"36.0x", 6336}, {"40.0x", 7040}, {"44.0x", 7744},
                       {"48.0x", 8448}, {"52.0x", 9152}};
constexpr Row kDvd[] = {{"1.0x", 1385},   {"2.0x", 2770},   {"2.4x", 3324},  {"3.0x", 4155},
                        {"4.0x", 5540},   {"5.0x", 6925},   {"6.0x", 8310},  {"8.0x", 11080},
                        {"12.0x", 16620}, {"16.0x", 22160}, {"18.0x", 24930}, {"20.0x", 27700}};
constexpr Row kBd[] = {{"1.0x", 4495}, {"2.0x", 8991}, {"4.0x", 17980}, {"6.0x", 26970}};

// The multiple a label names ("16.0x", "18X", "2.4 x"); 0 when it names none.
double multipleOf(std::string_view label) {
  std::string text;
  for (char c : label) {
    if (c != ' ') text += c;
  }
  if (text.size() < 2 || (text.back() != 'x' && text.back() != 'X')) return 0;
  text.pop_back();
  char* end = nullptr;
  const double multiple = std::strtod(text.c_str(), &end);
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

std::uint32_t writeSpeedOf(std::string_view label, DiscClass cls) {
  std::span<const Row> rows;
  std::uint32_t oneX = 0;
  switch (cls) {
    case DiscClass::CD:
      rows = kCd, oneX = 176;
      break;
    case DiscClass::DVD:
      rows = kDvd, oneX = 1385;
      break;
    case DiscClass::BD:
      rows = kBd, oneX = 4495;
      break;
    case DiscClass::None:
      return kMaxSpeed;
  }
  for (const Row& row : rows) {
    if (row.label == label) return row.kbs;
  }
  const double multiple = multipleOf(label);
  if (multiple == 0) return kMaxSpeed;
  const double kbs = std::round(multiple * oneX);
  return kbs >= kMaxSpeed ? kMaxSpeed - 1 : static_cast<std::uint32_t>(kbs);
}

std::uint32_t nearestSpeed(std::uint32_t wanted, std::span<const std::uint32_t> available) {
  if (wanted >= kMaxSpeed || available.empty()) return wanted;
  std::uint32_t best = available.front();
  for (std::uint32_t speed : available) {
    const auto distance = [&](std::uint32_t s) { return s > wanted ? s - wanted : wanted - s; };
    if (distance(speed) < distance(best) || (distance(speed) == distance(best) && speed < best))
      best = speed;
  }
  return best;
}

}  // namespace burn
