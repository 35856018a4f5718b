// A drive's product name as the robots manager reads it for its Blu-ray
// check: a plain name from drives.ini or a device identifier. Whatever the
// bytes, the name is at most 31 bytes, holds no control byte and ends in no
// blank.
#include "robots/engine/robot_tree.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = robots::formatDriveProductName(fuzzinput::bytes(data, size));
  if (name.size() > 31 || (!name.empty() && name.back() == ' ')) __builtin_trap();
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 32) __builtin_trap();
  return 0;
}
