// The image file a disc is burned from ("Burn Image" and "Copy Disc" jobs),
// checked as it stands before any disc moves: a regular file, not empty; an
// ISO-type image must carry an ISO 9660 or UDF volume that the image reader
// takes whole (a truncated image, random bytes or a volume whose files lie
// outside it are refused); a media descriptor (".mds", in any case) must
// decode, name only data tracks and find each of them inside its data file
// (the same name with ".mdf"). The queue manager checks a job's image with it
// before a disc is loaded; the image burner again before it writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "suite/mds_file.h"

namespace suite {

struct ImageToBurn {
  struct DataTrack {
    mds::Track track;
    int userDataOffset = 0;  // of the user data inside a stored sector
  };
  std::filesystem::path path;
  bool descriptor = false;         // a media descriptor: the raw mode
  bool dvd = false;                // a descriptor of a DVD's tracks
  std::filesystem::path dataFile;  // a descriptor's ".mdf"
  std::vector<DataTrack> tracks;   // a descriptor's tracks, in disc order
  std::uint64_t bytes = 0;         // what the disc must take
};

// True when the path names a media descriptor (".mds" in any case).
bool isMediaDescriptor(const std::filesystem::path& path);

// The image, checked; nothing, with `why` (a line for a log), when it cannot
// be burned as it stands.
std::optional<ImageToBurn> checkImageToBurn(const std::filesystem::path& path, std::string* why);

}  // namespace suite
