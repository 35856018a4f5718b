// What the image burner is asked to do: the option tokens of its action
// value (its write speed follows the burning library's rule, write_speed.h).
#pragma once

#include <string_view>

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

}  // namespace corvath
