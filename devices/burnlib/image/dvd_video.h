// The DVD-Video layout: a UDF 1.02 volume with the ISO 9660 bridge whose
// VIDEO_TS folder (and AUDIO_TS, created empty when the source has none)
// comes from a source folder. The VIDEO_TS files come first on the disc, each
// at the sector its IFO files record (see dvd_ifo.h), in the metadata layout
// DVD-Video discs are mastered with; other files follow them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "devices/burnlib/image/image.h"
#include "devices/burnlib/image/result.h"

namespace burn::image {

struct DvdVideoParams {
  std::filesystem::path source;  // the folder that holds VIDEO_TS
  bool allowPatch = false;       // recorded; the content is never changed
  std::u16string label = u"DVD_Video";
  std::string publisher;
  std::string application;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Builds the tree of the source folder and lays out its image. Refuses a
// source without a VIDEO_TS folder, any special file in it, and IFO files
// that are missing or record addresses the files do not fit (a disc made so
// would not play).
Result createDvdVideo(const DvdVideoParams& params, std::unique_ptr<Image>* image);

}  // namespace burn::image
