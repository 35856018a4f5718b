// The image the burner is given: an ISO-type image written track-at-once as
// it stands, or a media descriptor (".mds") whose data tracks, taken from its
// data file, make one closed session. Before any disc is written the image
// is checked against the disc found, so a disc that cannot take it is never
// touched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "devices/burnlib/media_descriptor.h"
#include "tools/common/disc_probe.h"

namespace corvath {

struct ImageFile {
  std::filesystem::path path;
  bool descriptor = false;       // a media descriptor: the raw mode
  burn::MediaDescriptor tracks;  // its tracks (descriptor only)
  std::uint64_t bytes = 0;       // what the disc must take
};

// Opens and checks the image for the disc: readable, not empty, only data
// tracks in one session for a descriptor, a CD image only for a CD and a DVD
// or BD image never for a CD, and small enough for the disc's free space.
// False with `why` (a log line) when the disc cannot take it.
bool openImageFile(const std::filesystem::path& path, const tools::DiscRecord& disc, ImageFile& out,
                   std::string& why);

}  // namespace corvath
