// The size check of a "Burn Data" job before any disc moves: the files its
// DATA lines name, each in whole 2048-byte sectors, against what a disc of
// the job's type holds. The file data alone is a lower bound of the image
// the data burner builds, so a job refused here could never fit; one that
// passes and still does not fit is ended by the burner's first "does not
// fit" answer.
#pragma once

#include <string>

#include "queue/model/job_record.h"

namespace kestrin {

// Why the job's files cannot go on a disc of its type ("its files take
// 5,121 MB, more than a DVD holds (4,483 MB)"); empty when they may, and
// for a disc type without a known capacity.
std::string dataJobSizeProblem(const JobRecord& record);

}  // namespace kestrin
