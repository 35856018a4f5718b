// The image and its checks against the disc; see image_file.h.
#include "tools/corvath/image_file.h"

#include <fstream>
#include <system_error>

#include "platform/core/text.h"

namespace corvath {
namespace {

namespace fs = std::filesystem;

bool checkDescriptor(const burn::MediaDescriptor& d, const tools::DiscRecord& disc,
                     std::string& why) {
  if (d.sessions != 1) {
    why = plat::format("the image holds %d sessions; only one can be written", d.sessions);
    return false;
  }
  for (const auto& t : d.tracks) {
    if (t.userDataOffset() < 0) {
      why = plat::format(
          "track %d of the image holds no data sectors (an audio disc is "
          "written from its WAV files)",
          t.number);
      return false;
    }
  }
  if (d.cdMedium() != disc.cdClass) {
    why = std::string(d.cdMedium() ? "a CD image" : "a DVD image") + " cannot be written to a " +
          disc.discTypeText;
    return false;
  }
  return true;
}

}  // namespace

bool openImageFile(const fs::path& path, const tools::DiscRecord& disc, ImageFile& out,
                   std::string& why) {
  out = {};
  out.path = path;
  out.descriptor = burn::isMediaDescriptorPath(path);
  if (out.descriptor) {
    if (auto r = burn::readMediaDescriptor(path, out.tracks); !r) {
      why = r.message();
      return false;
    }
    if (!checkDescriptor(out.tracks, disc, why)) return false;
    out.bytes = out.tracks.userBytes();
  } else {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) out.bytes = fs::file_size(path, ec);
    if (ec || !std::ifstream(path, std::ios::binary)) {
      why = "the image " + path.string() + " cannot be read";
      return false;
    }
  }
  if (out.bytes == 0) {
    why = "the image " + path.string() + " is empty";
    return false;
  }
  if (out.bytes > disc.freeSpace) {
    why = plat::format("the image needs %llu bytes, the disc has %llu free",
                       static_cast<unsigned long long>(out.bytes),
                       static_cast<unsigned long long>(disc.freeSpace));
    return false;
  }
  return true;
}

}  // namespace corvath
