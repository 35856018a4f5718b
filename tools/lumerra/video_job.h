// What the DVD-Video burner reads from its parameter file (a job file or a
// file of its own, KEY=VALUE lines): the folder with the DVD-Video content,
// the volume's label, publisher, application and date, whether the content
// may be patched, and the job's options (OPTION lines: EMULATE, EMULATEBURN,
// VERIFY), so that a job that asks for a test write or a verify gets one.
#pragma once

#include <filesystem>
#include <string>

#include "devices/burnlib/image/dvd_video.h"

namespace lumerra {

struct VideoJob {
  burn::image::DvdVideoParams params;
  bool testWrite = false;
  bool realWrite = true;
  bool verify = false;
  bool hasOptions() const { return testWrite || verify; }
};

// Reads the parameter file: defaults first (label "DVD_Video", the local
// date and time now, no patching), then the keys of the file, compared
// exactly; values lose their trailing blanks and tabs, an empty LABEL keeps
// the default, date and time values that are no number read as 0. False
// with `error` when the file cannot be read.
bool readVideoJob(const std::filesystem::path& file, VideoJob& job, std::string& error);

}  // namespace lumerra
