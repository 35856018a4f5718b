// Row texts of the job lists.
#include "queue/kestrin/job_rows.h"

#include "frame/language.h"
#include "platform/core/text.h"

namespace kestrin {
namespace {

QString q(const char* field, std::size_t size) {
  return QString::fromStdString(plat::fieldText(field, size));
}
#define FIELD(f) q(f, sizeof(f))

QString statusText(const Job& job) {
  return QString::fromUtf8(jobStatusText(job.rec.nStatus).data(),
                           static_cast<int>(jobStatusText(job.rec.nStatus).size()));
}

}  // namespace

QStringList queueColumnCaptions(const std::filesystem::path& iniPath, const std::string& section) {
  static const char* const kKeys[14][2] = {
      {nullptr, "Autoloader"},
      {"QueueView.ListColumn.JobTitle.Caption", "Job Title"},
      {"QueueView.ListColumn.DiscType.Caption", "Disc Type"},
      {"QueueView.ListColumn.DiscFormat.Caption", "Disc Format"},
      {"QueueView.ListColumn.Labeled.Caption", "Labeled"},
      {"QueueView.ListColumn.StartTime.Caption", "Start Time"},
      {"QueueView.ListColumn.DoneTime.Caption", "Done Time"},
      {"QueueView.ListColumn.Copies.Caption", "Copies"},
      {"QueueView.ListColumn.DoneDiscs.Caption", "Done Discs"},
      {"QueueView.ListColumn.JobType.Caption", "Job Type"},
      {"QueueView.ListColumn.DiscTitle.Caption", "Disc Title"},
      {"QueueView.ListColumn.Status.Caption", "Status"},
      {"QueueView.ListColumn.CreateTime.Caption", "Create Time"},
      {nullptr, "ID"},
  };
  QStringList captions;
  for (const auto& entry : kKeys) {
    const std::string text = entry[0] && !iniPath.empty()
                                 ? frame::languageText(iniPath, section, entry[0], entry[1], 32)
                                 : std::string(entry[1]);
    captions << QString::fromStdString(text);
  }
  return captions;
}

QStringList queueRowTexts(const Job& job) {
  const JobRecord& r = job.rec;
  return {FIELD(r.szCallName),   FIELD(r.szJobTitle),        FIELD(r.szDiscType),
          FIELD(r.szDiscFormat), r.bLabeled ? "Yes" : "No",  FIELD(r.szStartTime),
          FIELD(r.szDoneTime),   QString::number(r.nCopies), QString::number(r.nDoneDiscs),
          FIELD(r.szJobType),    FIELD(r.szDiscTitle),       statusText(job),
          FIELD(r.szCreateTime), QString::number(r.nJobId)};
}

QStringList robotListCaptions() {
  return {"Job Title", "Job Type", "Disc Type",   "Disc Title", "Disc Format",
          "Copies",    "Labeled",  "Create Time", "Status"};
}

QStringList historyListCaptions() {
  return {"Job Title", "Job Type",   "Disc Type",  "Disc Title", "Disc Format",
          "Copies",    "Done Discs", "Start Time", "Done Time"};
}

QStringList mainRowTexts(const Job& job) {
  const JobRecord& r = job.rec;
  if (job.robot && job.robot->isHistory())
    return {FIELD(r.szJobTitle),           FIELD(r.szJobType),    FIELD(r.szDiscType),
            FIELD(r.szDiscTitle),          FIELD(r.szDiscFormat), QString::number(r.nCopies),
            QString::number(r.nDoneDiscs), FIELD(r.szStartTime),  FIELD(r.szDoneTime)};
  return {FIELD(r.szJobTitle),
          FIELD(r.szJobType),
          FIELD(r.szDiscType),
          FIELD(r.szDiscTitle),
          FIELD(r.szDiscFormat),
          QString::number(r.nDoneDiscs) + " / " + QString::number(r.nCopies),
          r.bLabeled ? "Yes" : "No",
          FIELD(r.szCreateTime),
          statusText(job)};
}

}  // namespace kestrin
