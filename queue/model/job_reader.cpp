// The queue manager's reading of a job file into a job record.
#include "queue/model/job_reader.h"

#include <algorithm>

#include "platform/core/text.h"
#include "suite/job.h"
#include "suite/merge_line.h"

namespace kestrin {

std::string JobLabelPlan::mergeFieldLine() const {
  // The suite's one quoting rule: a quote inside a text is doubled, so the
  // renderer reads every text back as it was typed.
  return suite::joinMergeFields(fieldTexts, ", ");
}

// The job file's keys up to its first DATA line, read by the job file
// codec's one reader.
void applyJobLines(JobRecord& r, const std::vector<jobfile::Line>& lines, JobLabelPlan* plan) {
  const auto data = std::find_if(lines.begin(), lines.end(),
                                 [](const jobfile::Line& line) { return line.key == "DATA"; });
  const jobfile::ReadJob read = jobfile::readJob({lines.begin(), data}, jobfile::Payload::Skip);
  const jobfile::Job& job = read.job;
  if (read.has("JOBTYPE")) {
    plat::copyToField(r.szJobType, read.jobType);
    // An audio CD, burned or copied, goes on a CD only.
    if (read.jobType == "Burn Audio" || read.jobType == "Copy Audio CD") {
      plat::copyToField(r.szDiscType, "CD");
      r.bCD = true;
    }
  }
  if (read.has("JOBTITLE")) plat::copyToField(r.szJobTitle, job.jobTitle);
  r.bAutoErase = r.bAutoErase || job.autoErase;
  r.bEmulate = r.bEmulate || job.emulation == jobfile::Emulation::EmulateOnly;
  r.bVerify = r.bVerify || job.verify;
  if (read.has("DISC")) {
    plat::copyToField(r.szDiscType, job.disc);
    setDiscFlags(r, job.disc);
  }
  if (read.has("FILESYSTEM")) plat::copyToField(r.szDiscFormat, job.fileSystem);
  if (read.has("SPEED")) plat::copyToField(r.szSpeed, job.speed);
  if (read.has("COPIES")) r.nCopies = job.copies;
  if (read.has("TIMEOUT")) r.nTimeout = job.timeout;
  for (const jobfile::Line& bad : read.badNumbers) {
    // A copies or time-out value that is no number is refused (refusalReason).
    if (bad.key == "COPIES") r.nCopies = plat::leadingNumber<int>(bad.value).value_or(0);
    if (bad.key == "TIMEOUT") r.nTimeout = plat::leadingNumber<int>(bad.value).value_or(0);
  }
  if (read.has("LABEL")) plat::copyToField(r.szDiscTitle, job.label);
  if (job.printLabel) {
    const std::string& value = *job.printLabel;
    r.bLabeled = true;
    r.nLabelFromDesign = 0;
    const std::string upper = plat::upperCase(value);
    const bool isTemplate = upper.find(".JVE") != std::string::npos;
    const bool isDesign = !isTemplate && upper.find(".JVD") != std::string::npos;
    if (isDesign) {
      plat::copyToField(r.szLabelFile, value);
      r.nLabelFromDesign = 1;
    } else if (!isTemplate) {
      plat::copyToField(r.szLabelFile, value);
    }
    if (plan) {
      plan->printLabel = value;
      plan->isTemplate = isTemplate;
      plan->isDesign = isDesign;
    }
  }
  if (plan)
    plan->fieldTexts.insert(plan->fieldTexts.end(), job.fieldTexts.begin(), job.fieldTexts.end());
  if (read.has("IMAGEFILE")) plat::copyToField(r.szImageFile, job.imageFile);
}

bool isKnownJobType(const std::string& jobType) {
  static const char* const kTypes[] = {"Burn Data",  "Burn Image", "Copy Disc",
                                       "Burn Audio", "Burn Video", "Copy Audio CD"};
  return std::any_of(std::begin(kTypes), std::end(kTypes),
                     [&](const char* t) { return jobType == t; });
}

namespace {

// Whether a line before the first DATA line holds a key the front ends write
// (the file lines, DATA, FILE and AUDIOPATH, are not looked at: a reader of
// the settings alone never sees them).
bool holdsAJobKey(const std::vector<jobfile::Line>& lines) {
  static const char* const kKeys[] = {"JOBTYPE",     "JOBTITLE",   "OPTION",           "DISC",
                                      "FILESYSTEM",  "SPEED",      "COPIES",           "TIMEOUT",
                                      "LABEL",       "PRINTLABEL", "FIELDTEXT",        "IMAGEFILE",
                                      "QUALITY",     "AUTOLOADER", "CLIENTID",         "PRIORITY",
                                      "AUDIOARTIST", "AUDIOTITLE", "VIDEO SOURCE PATH"};
  for (const auto& line : lines) {
    if (line.key == "DATA") break;
    const std::string key = jobfile::keyedLine(line).key;
    if (std::any_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; }))
      return true;
  }
  return false;
}

}  // namespace

std::string refusalReason(const JobRecord& record, const std::vector<jobfile::Line>& lines,
                          int maxCopies) {
  // Random bytes, a picture, a text of another program: said as what it is,
  // not as the copies it lacks.
  if (!holdsAJobKey(lines)) return "it is no job file (no line holds a job file's key)";
  for (const auto& line : lines) {
    if (line.key == "DATA") break;
    if ((line.key == "COPIES" || line.key == "TIMEOUT") && !plat::parseNumber<int>(line.value))
      return line.key + " value [" + line.value + "] is not a number";
  }
  if (record.nCopies < 1) return "copies " + std::to_string(record.nCopies) + " is below 1";
  if (record.nCopies > maxCopies)
    return "copies " + std::to_string(record.nCopies) + " is above " + std::to_string(maxCopies);
  if (record.nTimeout < 1) return "timeout " + std::to_string(record.nTimeout) + " is below 1";
  return {};
}

}  // namespace kestrin
