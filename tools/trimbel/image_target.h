// The data burner's image target: the job's file system written as an image
// file at the target path, with progress to the caller.
#pragma once

#include "tools/trimbel/burner_run.h"

namespace trimbel {

Outcome writeImageTarget(BurnerRun& run);

}  // namespace trimbel
