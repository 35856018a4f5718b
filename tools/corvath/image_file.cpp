// The image and its checks against the disc; see image_file.h.
#include "tools/corvath/image_file.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "tools/corvath/mdf_track.h"

namespace corvath {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxDescriptorBytes = 1 << 20;

bool openDescriptor(ImageFile& out, const tools::DiscRecord& disc, std::string& why) {
  std::string error;
  const auto bytes = plat::readFile(out.path, kMaxDescriptorBytes, &error);
  const auto d = bytes ? mds::decode(*bytes, &error) : std::nullopt;
  if (!d) {
    why = "the media descriptor " + out.path.string() + " cannot be read: " + error;
    return false;
  }
  if (d->isDvd() == disc.cdClass) {
    why = std::string(d->isDvd() ? "a DVD image" : "a CD image") + " cannot be written to a " +
          disc.discTypeText;
    return false;
  }
  out.dataFile = fs::path(out.path).replace_extension(".mdf");
  std::error_code ec;
  const std::uintmax_t have = fs::file_size(out.dataFile, ec);
  if (ec) {
    why = "the image's data file " + out.dataFile.string() + " cannot be read";
    return false;
  }
  for (const mds::Track& t : d->tracks) {
    const int inside = userDataOffset(t, d->isDvd());
    if (inside < 0) {
      why = plat::format(
          "track %d of the image holds no data sectors (an audio disc is written "
          "from its WAV files)",
          t.number);
      return false;
    }
    if (t.fileOffset + std::uint64_t{t.length} * t.sectorSize > have) {
      why = plat::format("track %d lies beyond the end of %s", t.number,
                         out.dataFile.string().c_str());
      return false;
    }
    out.tracks.push_back({t, inside});
    out.bytes += std::uint64_t{t.length} * 2048;
  }
  std::sort(out.tracks.begin(), out.tracks.end(),
            [](const auto& a, const auto& b) { return a.track.start < b.track.start; });
  return true;
}

}  // namespace

bool isMediaDescriptor(const fs::path& path) {
  return plat::upperCase(path.extension().string()) == ".MDS";
}

bool openImageFile(const fs::path& path, const tools::DiscRecord& disc, ImageFile& out,
                   std::string& why) {
  out = {};
  out.path = path;
  out.descriptor = isMediaDescriptor(path);
  if (out.descriptor) {
    if (!openDescriptor(out, disc, why)) return false;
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
