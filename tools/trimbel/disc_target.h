// The data burner's disc target: the disc in the target drive is probed and
// checked (a blank disc of the job's class), the drive is prepared (write
// modes, buffer-underrun protection, speeds, OPC), the job's file system is
// burned track-at-once and verified when the job asks, after a test write
// first when the job asks for one.
#pragma once

#include "tools/trimbel/burner_run.h"

namespace trimbel {

Outcome burnDiscTarget(BurnerRun& run);

}  // namespace trimbel
