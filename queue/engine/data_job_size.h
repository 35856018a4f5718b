// The check of a "Burn Data" job's files before any disc moves, as the data
// burner checks them: every DATA (or FILE) line's disc path must be one a
// disc can hold (suite/disc_path.h), every line that names a source must
// name a readable regular file (a folder, a FIFO, a device or a socket is
// refused; a missing file too, unless the job has OPTION=IGNORE MISSING
// FILE), and the files, each in whole 2048-byte sectors, must fit a disc of
// the job's type. The file data alone is a lower bound of the image the
// data burner builds, so a job refused here could never fit; one that
// passes and still does not fit is ended by the burner's first "does not
// fit" answer. The job file is read a line at a time and each source file
// is looked at once, yet the check of a million files takes seconds (about
// 2.5 s with the files' folders cached): a job file of
// kDataCheckOffThreadBytes or more is checked off the engine's thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "queue/model/job_record.h"

namespace kestrin {

// About 10,000 DATA lines: a job file this large is checked off the
// engine's thread, a smaller one (a few milliseconds) on it.
inline constexpr std::uintmax_t kDataCheckOffThreadBytes = 1u << 20;

// Why the files of the job file cannot go on a disc of the type `discType`
// ("its source [/tmp/pipe] is a FIFO ...", "its disc path [a\x09b/c.txt]
// holds a control character ...", "its files take 5,121 MB, more
// than a DVD holds (4,483 MB)"); empty when they may. The size is not
// checked for a disc type without a known capacity, nor when the job file
// cannot be read (the burner tells). Touches nothing but the files: safe
// on any thread.
std::string dataJobProblem(const std::string& discType, const std::filesystem::path& jobFile);

// Whether the job's check is to run off the engine's thread: a data job
// whose job file is large.
bool dataJobCheckedOffThread(const JobRecord& record);

}  // namespace kestrin
