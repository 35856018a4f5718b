// Disc capacities and the "does not fit" detail; see disc_capacity.h.
#include "suite/disc_capacity.h"

#include <array>

namespace suite {
namespace {

struct Capacity {
  std::string_view name;
  std::uint64_t usableMb;
};

// The limit marks of the capacity ruler.
constexpr std::array<Capacity, 6> kCapacities{{
    {"CD", 700},
    {"DVD", 4483},
    {"DVD DL", 8152},
    {"BD", 23098},
    {"BD DL", 46196},
    {"BD XL", 92394},
}};

constexpr std::string_view kDoesNotFit = "Does not fit: ";

}  // namespace

// The comparison is exact, including case. "DVD" gives 4483 * 1024 = 4,590,592 KB.
std::optional<std::uint64_t> usableDiscKb(std::string_view discType) {
  for (const Capacity& c : kCapacities)
    if (c.name == discType) return c.usableMb * 1024;
  return std::nullopt;
}

std::string thousands(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // The index is signed so that it can pass below zero and end the loop. "1234567" gets a comma at
  // 4, then at 1, and stops at -2: "1,234,567". Working from the right keeps the positions still
  // to come valid.
  for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), 1, ',');
  return digits;
}

std::string megabytesText(std::uint64_t kb) { return thousands((kb + 1023) / 1024) + " MB"; }

std::string overfullText(std::uint64_t kb, std::string_view discType) {
  const std::optional<std::uint64_t> capacity = usableDiscKb(discType);
  // Data of exactly the capacity fits, and an unknown type yields no objection.
  if (!capacity || kb <= *capacity) return {};
  return megabytesText(kb) + ", more than a " + std::string(discType) + " holds (" +
         megabytesText(*capacity) + ")";
}

// Needed bytes are rounded up to KB before megabytesText rounds again: 1,048,577 bytes are 1,025
// KB and show as "2 MB".
std::string doesNotFitInfo(std::uint64_t neededBytes, std::uint64_t freeBytes) {
  return "Disc\n" + std::string(kDoesNotFit) + megabytesText((neededBytes + 1023) / 1024) +
         " of data, " + megabytesText(freeBytes / 1024) + " free on the disc";
}

std::string doesNotFitInfo(std::string_view what) {
  return "Disc\n" + std::string(kDoesNotFit) + std::string(what);
}

// Recognises the prefix both doesNotFitInfo forms write, so the two sides must change together.
// Text that ends right after "Disc\n" is simply no match, as substr accepts a start at the end.
bool saysDoesNotFit(std::string_view info) {
  const std::size_t end = info.find('\n');
  if (end == std::string_view::npos || info.substr(0, end) != "Disc") return false;
  return info.substr(end + 1).substr(0, kDoesNotFit.size()) == kDoesNotFit;
}

}  // namespace suite
