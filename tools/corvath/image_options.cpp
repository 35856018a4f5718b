// The image burner's options and write speeds; see image_options.h.
#include "tools/corvath/image_options.h"

#include "devices/burnlib/burn.h"

namespace corvath {

ImageOptions parseImageOptions(std::string_view action) {
  ImageOptions options;
  while (true) {
    const std::size_t slash = action.find('/');
    const std::string_view token = action.substr(0, slash);
    if (token == "EMULATE") {
      options.testWrite = true;
      options.realWrite = false;
    } else if (token == "EMULATEBURN") {
      options.testWrite = true;
    } else if (token == "VERIFY") {
      options.verify = true;
    }
    if (slash == std::string_view::npos) break;
    action.remove_prefix(slash + 1);
  }
  return options;
}

std::uint32_t writeSpeedKBs(std::string_view label, const tools::DiscRecord& disc) {
  struct Row {
    std::string_view label;
    std::uint32_t kbs;
  };
  static constexpr Row kBd[] = {{"1.0x", 4495}, {"2.0x", 8991}, {"4.0x", 17980}, {"6.0x", 26970}};
  static constexpr Row kDvd[] = {{"1.0x", 1385},   {"2.0x", 2770},  {"2.4x", 3324}, {"3.0x", 4155},
                                 {"4.0x", 5540},   {"5.0x", 6925},  {"6.0x", 8310}, {"8.0x", 11080},
                                 {"12.0x", 16620}, {"16.0x", 22160}};
  static constexpr Row kCd[] = {{"1.0x", 176},   {"2.0x", 353},   {"2.2x", 387},   {"3.0x", 528},
                                {"4.0x", 706},   {"8.0x", 1400},  {"10.0x", 1760}, {"12.0x", 2112},
                                {"16.0x", 2800}, {"20.0x", 3250}, {"24.0x", 4224}, {"32.0x", 5632},
                                {"40.0x", 7040}, {"44.0x", 7744}, {"48.0x", 8448}, {"52.0x", 9152}};
  const auto find = [&](const auto& rows, std::uint32_t fallback) {
    for (const Row& row : rows)
      if (row.label == label) return row.kbs;
    return fallback;
  };
  if (disc.bdClass) return find(kBd, burn::kMaxSpeed);
  if (disc.dvdClass) return find(kDvd, 22160);
  if (disc.cdClass) return find(kCd, burn::kMaxSpeed);
  return burn::kMaxSpeed;
}

}  // namespace corvath
