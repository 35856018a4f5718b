// The image and its checks against the disc; see image_file.h.
#include "tools/corvath/image_file.h"

#include "platform/core/text.h"

namespace corvath {

// Decides whether an image can be burned at all, then whether the disc found can take it; `out` is
// assigned only once the image has passed.
bool openImageFile(const std::filesystem::path& path, ImageFile& out, std::string& why) {
  auto checked = suite::checkImageToBurn(path, &why);
  if (!checked) return false;
  out = std::move(*checked);
  return true;
}

bool discTakesImage(const ImageFile& image, const tools::DiscRecord& disc, std::string& why) {
  // Equal flags are the mismatch: a DVD image (true) on a CD (true), or a CD image (false) on
  // another disc (false). Plain images skip this test.
  if (image.descriptor && image.dvd == disc.cdClass) {
    why = std::string(image.dvd ? "a DVD image" : "a CD image") + " cannot be written to a " +
          disc.discTypeText;
    return false;
  }
  // An image exactly as large as the free space passes.
  if (image.bytes > disc.freeSpace) {
    why = plat::format("the image needs %llu bytes, the disc has %llu free",
                       static_cast<unsigned long long>(image.bytes),
                       static_cast<unsigned long long>(disc.freeSpace));
    return false;
  }
  return true;
}

}  // namespace corvath
