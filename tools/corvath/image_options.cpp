// The image burner's options and write speeds; see image_options.h.
#include "tools/corvath/image_options.h"

#include "devices/burnlib/burn.h"
#include "suite/write_speeds.h"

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
  if (disc.bdClass) return suite::speedKBs(label, suite::SpeedClass::BD).value_or(burn::kMaxSpeed);
  if (disc.dvdClass) return suite::speedKBs(label, suite::SpeedClass::DVD).value_or(22160);
  if (disc.cdClass) return suite::speedKBs(label, suite::SpeedClass::CD).value_or(burn::kMaxSpeed);
  return burn::kMaxSpeed;
}

}  // namespace corvath
