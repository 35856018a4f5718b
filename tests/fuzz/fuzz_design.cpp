// Label designs (".jvd", ".jve"): the design reader over any bytes.
#include "labels/render/design/design_reader.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  design::readDesign(fuzzinput::bytes(data, size));
  return 0;
}
