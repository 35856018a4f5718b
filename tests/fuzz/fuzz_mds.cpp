// Media descriptors (".mds") and the image check before a burn: the
// descriptor's tracks against a data file of the input's size.
#include "suite/image_to_burn.h"
#include "suite/mds_file.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzzinput::bytes(data, size);
  if (const auto d = mds::decode(bytes)) {
    for (const auto& t : d->tracks) mds::userDataOffset(t, d->isDvd());
  }
  fuzzinput::asFile("image.mdf", bytes);
  std::string why;
  suite::checkImageToBurn(fuzzinput::asFile("image.mds", bytes), &why);
  return 0;
}
