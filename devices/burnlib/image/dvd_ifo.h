// Where the files of a DVD-Video's VIDEO_TS folder must lie on the disc, as
// its IFO files record it: VIDEO_TS.IFO gives the video manager's menu and
// backup positions and, in its title search table, where each title set
// starts; each VTS_nn_0.IFO gives its set's menu, title and backup positions.
// Players find the files by these sector addresses, so an image places every
// file exactly there, with zeros in any gap.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "devices/burnlib/image/result.h"

namespace burn::image {

struct VideoTsFile {
  std::filesystem::path source;
  std::uint64_t size = 0;
};

// `files` by upper-case name; `sectors` gets, for each file the IFO files
// place, its first sector counted from the first sector of VIDEO_TS.IFO.
// Files the IFO files do not name get no entry. Fails with a message naming
// the file when an IFO file is missing or unreadable, is no IFO file, or
// records addresses that the files do not fit (a file longer than its room).
Result placeVideoTsFiles(const std::map<std::string, VideoTsFile>& files,
                         std::map<std::string, std::uint32_t>* sectors);

}  // namespace burn::image
