// The DVD-Video layout: a UDF 1.02 volume with the ISO 9660 bridge whose
// VIDEO_TS folder (and AUDIO_TS, created empty when the source has none)
// comes from a source folder, with the VIDEO_TS files stored first on the
// disc, in the order players read them, each starting on a sector boundary.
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
// source without a VIDEO_TS folder, and any special file in it.
Result createDvdVideo(const DvdVideoParams& params, std::unique_ptr<Image>* image);

}  // namespace burn::image
