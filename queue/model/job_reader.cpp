// The queue manager's reading of a job file into a job record.
#include "queue/model/job_reader.h"

#include <algorithm>

#include "platform/core/text.h"
#include "suite/merge_line.h"

namespace kestrin {

std::string JobLabelPlan::mergeFieldLine() const {
  // The suite's one quoting rule: a quote inside a text is doubled, so the
  // renderer reads every text back as it was typed.
  return suite::joinMergeFields(fieldTexts, ", ");
}

void applyJobLines(JobRecord& r, const std::vector<jobfile::Line>& lines, JobLabelPlan* plan) {
  for (const auto& line : lines) {
    const std::string& key = line.key;
    const std::string& value = line.value;
    if (key == "DATA") break;
    if (key == "JOBTYPE") {
      plat::copyToField(r.szJobType, value);
      // An audio CD, burned or copied, goes on a CD only.
      if (value == "Burn Audio" || value == "Copy Audio CD") {
        plat::copyToField(r.szDiscType, "CD");
        r.bCD = true;
      }
    } else if (key == "JOBTITLE") {
      plat::copyToField(r.szJobTitle, value);
    } else if (key == "OPTION") {
      if (value == "AUTOERASE")
        r.bAutoErase = true;
      else if (value == "EMULATE")
        r.bEmulate = true;
      else if (value == "VERIFY")
        r.bVerify = true;
    } else if (key == "DISC") {
      plat::copyToField(r.szDiscType, value);
      setDiscFlags(r, value);
    } else if (key == "FILESYSTEM") {
      plat::copyToField(r.szDiscFormat, value);
    } else if (key == "SPEED") {
      plat::copyToField(r.szSpeed, value);
    } else if (key == "COPIES") {
      r.nCopies = plat::leadingNumber<int>(value).value_or(0);
    } else if (key == "TIMEOUT") {
      r.nTimeout = plat::leadingNumber<int>(value).value_or(0);
    } else if (key == "LABEL") {
      plat::copyToField(r.szDiscTitle, value);
    } else if (key == "PRINTLABEL") {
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
    } else if (key == "FIELDTEXT") {
      if (plan) plan->fieldTexts.push_back(value);
    } else if (key == "IMAGEFILE") {
      plat::copyToField(r.szImageFile, value);
    }
  }
}

bool isKnownJobType(const std::string& jobType) {
  static const char* const kTypes[] = {"Burn Data",  "Burn Image", "Copy Disc",
                                       "Burn Audio", "Burn Video", "Copy Audio CD"};
  return std::any_of(std::begin(kTypes), std::end(kTypes),
                     [&](const char* t) { return jobType == t; });
}

std::string refusalReason(const JobRecord& record, const std::vector<jobfile::Line>& lines,
                          int maxCopies) {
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
