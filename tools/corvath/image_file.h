// The image the burner is given: an ISO-type image written track-at-once as
// it stands, or a media descriptor (".mds", in any case) whose data tracks,
// taken from its data file (the same name with ".mdf"), make one closed
// session. Before any disc is written the image is checked as it stands
// (suite/image_to_burn.h) and against the disc found, so a disc that cannot
// take it is never touched.
#pragma once

#include <filesystem>
#include <string>

#include "suite/image_to_burn.h"
#include "tools/common/disc_probe.h"

namespace corvath {

using ImageFile = suite::ImageToBurn;

// Checks the image as it stands; false with `why` (a log line) when it cannot
// be burned: the run then ends with the job's reason, "Source".
bool openImageFile(const std::filesystem::path& path, ImageFile& out, std::string& why);

// Checks the image against the disc: a CD image only for a CD and a DVD image
// (a BD's as well) never for a CD, and small enough for the disc's free
// space. False with `why` when the disc cannot take it.
bool discTakesImage(const ImageFile& image, const tools::DiscRecord& disc, std::string& why);

}  // namespace corvath
