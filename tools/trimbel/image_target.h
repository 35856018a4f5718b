// The data burner's image target: the job's file system written as an image
// file at the target path, with progress to the caller. The image is written
// under a temporary name beside the target (burn::image::writeImageFile); a
// run killed meanwhile leaves that temporary, which the next run removes.
#pragma once

#include <filesystem>
#include <vector>

#include "tools/trimbel/burner_run.h"

namespace trimbel {

Outcome writeImageTarget(BurnerRun& run);

// Removes the image temporaries that runs no longer running left (a data
// burner killed mid-write); returns them.
std::vector<std::filesystem::path> removeImagesOfEndedRuns();

}  // namespace trimbel
