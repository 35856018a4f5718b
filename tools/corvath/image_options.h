// What the image burner is asked to do: the option tokens of its action
// value, and the write speed of its speed label on the disc found.
#pragma once

#include <cstdint>
#include <string_view>

#include "tools/common/disc_probe.h"

namespace corvath {

// The action value split at '/' into tokens compared exactly with their
// case: "EMULATE" (test write on, real write off), "EMULATEBURN" (test write
// on), "VERIFY" (verify on); any other token, such as "burn", changes
// nothing.
struct ImageOptions {
  bool testWrite = false;
  bool realWrite = true;
  bool verify = false;
};
ImageOptions parseImageOptions(std::string_view action);

// The console tools' write speed in KB/s of a speed label ("16.0x"), by the
// class of the disc (BD, DVD, then CD); 0xFFFF (the drive's maximum) for a
// label without a row, 22160 for a DVD; 0xFFFF for a disc of no class.
std::uint32_t writeSpeedKBs(std::string_view label, const tools::DiscRecord& disc);

}  // namespace corvath
