// The job file as the image and DVD-Video burners take it. The image
// burner's action value is option tokens joined by '/', so every option of
// the job file reaches it and a job that asks for a verify gets one (the
// engine waits for the "Verifying" stage of such a job). A DVD-Video job is
// checked for its content before any disc moves.
#pragma once

#include <filesystem>
#include <string>

#include "queue/model/job_record.h"

namespace kestrin {

// "EMULATE" (emulation only), "EMULATEBURN" (emulation, then burning) or
// "burn", followed by "/VERIFY" when the job verifies: from the OPTION lines
// of the job file, or from the record's flags when the file cannot be read.
std::string imageBurnerAction(const JobRecord& record);

// Why a "Burn Video" job cannot run: its job file or the VIDEO_TS folder
// (with its VIDEO_TS.IFO) of its "VIDEO SOURCE PATH" cannot be found; empty
// when the content is there.
std::string videoSourceProblem(const std::filesystem::path& jobFile);

}  // namespace kestrin
