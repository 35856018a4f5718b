// Label pictures: BMP and JPEG files as the renderer and the print run
// decode them (a JPEG's scans bounded, turned upright by its Exif block),
// an Exif block on its own, and the label probe's classification of a
// file's first bytes.
#include "frame/file_helpers.h"
#include "platform/pictures/picture_file.h"
#include "platform/pictures/picture_orientation.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzzinput::bytes(data, size);
  plat::decodePicture(bytes);
  plat::exifOrientation(bytes);
  frame::ProbeLabelFile(fuzzinput::asFile("label.jvd", bytes));
  return 0;
}
