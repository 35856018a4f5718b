// The job file as the queue manager reads it: which lines it takes into the
// job record, with which defaults, and what it refuses. Pure functions over
// the lines of the job file codec (tools/jobfile), so every reader agrees on
// the container.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "queue/model/job_record.h"
#include "suite/jobfile.h"

namespace kestrin {

// What the lines ask beyond the record: the label template or design and the
// merge fields of a label rendered per job.
struct JobLabelPlan {
  std::string printLabel;               // the PRINTLABEL value
  bool isTemplate = false;              // ".JVE" (merge fields)
  bool isDesign = false;                // ".JVD"
  std::vector<std::string> fieldTexts;  // FIELDTEXT values in file order
  // The merge-field line: each value in double quotes, joined by ", ".
  std::string mergeFieldLine() const;
};

// Applies the key table to `record` (cleared, with the defaults: timeout 45,
// speed "MAX"), reading up to the first "DATA" line. Values longer than
// their field are cut on a character boundary.
void applyJobLines(JobRecord& record, const std::vector<jobfile::Line>& lines,
                   JobLabelPlan* plan = nullptr);

// The job types the engine can run.
bool isKnownJobType(const std::string& jobType);

// Why a read record cannot be queued, or empty when it can: unknown job
// type, copies that are not a number, below 1 or above `maxCopies`.
// `lines` are checked for a COPIES value that is not a number.
std::string refusalReason(const JobRecord& record, const std::vector<jobfile::Line>& lines,
                          int maxCopies);

// The COPIES/TIMEOUT number rule: leading blanks and a sign allowed, digits
// up to the first non-digit; nothing when no digit is read or it overflows.
std::optional<int> readNumber(std::string_view text);

}  // namespace kestrin
