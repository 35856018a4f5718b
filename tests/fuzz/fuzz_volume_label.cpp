// Disc image volume labels: any bytes as an image's sectors, read as the
// image-to-disc program reads a chosen file's label. The input's 2048-byte
// pieces repeat over the whole image, so a small input reaches both the ISO
// descriptors at sector 16 and the UDF anchor at sector 256.
#include "frontends/image/volume_label.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzzinput::bytes(data, size);
  const std::size_t pieces = input.size() / imagelabel::kSectorBytes;
  if (pieces == 0) return 0;
  imagelabel::volumeLabelOf([&](std::uint64_t sector) -> std::optional<std::string> {
    if (sector > 100000) return std::nullopt;
    const std::size_t at = (sector % pieces) * imagelabel::kSectorBytes;
    return std::string(input.substr(at, imagelabel::kSectorBytes));
  });
  return 0;
}
