// The options of a job as the image burner takes them: its action value is
// option tokens joined by '/', so every option of the job file reaches it
// and a job that asks for a verify gets one (the engine waits for the
// "Verifying" stage of such a job).
#pragma once

#include <string>

#include "queue/model/job_record.h"

namespace kestrin {

// "EMULATE" (emulation only), "EMULATEBURN" (emulation, then burning) or
// "burn", followed by "/VERIFY" when the job verifies: from the OPTION lines
// of the job file, or from the record's flags when the file cannot be read.
std::string imageBurnerAction(const JobRecord& record);

}  // namespace kestrin
