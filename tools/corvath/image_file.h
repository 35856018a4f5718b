// The image the burner is given: an ISO-type image written track-at-once as
// it stands, or a media descriptor (".mds", in any case) whose data tracks,
// taken from its data file (the same name with ".mdf"), make one closed
// session. Before any disc is written the image is checked against the disc
// found, so a disc that cannot take it is never touched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "suite/mds_file.h"
#include "tools/common/disc_probe.h"

namespace corvath {

struct ImageTrack {
  mds::Track track;
  int userDataOffset = 0;  // of the user data inside a stored sector
};

struct ImageFile {
  std::filesystem::path path;
  bool descriptor = false;         // a media descriptor: the raw mode
  std::filesystem::path dataFile;  // its ".mdf"
  std::vector<ImageTrack> tracks;  // its tracks, in disc order
  std::uint64_t bytes = 0;         // what the disc must take
};

// True when the path names a media descriptor (".mds" in any case).
bool isMediaDescriptor(const std::filesystem::path& path);

// Opens and checks the image for the disc: readable, not empty, only data
// tracks within their data file for a descriptor, a CD image only for a CD
// and a DVD image (a BD's as well) never for a CD, and small enough for the
// disc's free space. False with `why` (a log line) when the disc cannot
// take it.
bool openImageFile(const std::filesystem::path& path, const tools::DiscRecord& disc, ImageFile& out,
                   std::string& why);

}  // namespace corvath
