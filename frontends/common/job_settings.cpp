// The settings' part of a job; see job_settings.h.
#include "frontends/common/job_settings.h"

#include <QDateTime>

#include "frontends/common/queued_job.h"

namespace frontends {

QString newJobTitle(const QString& prefix) {
  return prefix + u'_' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

// The print quality and the merge-field texts are copied only when a label path is set, so values
// left over from an earlier label never reach a job that prints nothing.
jobfile::Job jobOfSettings(const JobSettings& s, PageNumbers pageNumbers) {
  const auto utf8 = [](const QString& text) { return text.toStdString(); };
  jobfile::Job job;
  job.autoloader = utf8(s.autoloader);
  job.clientId = utf8(clientId());
  job.jobTitle = utf8(s.jobTitle);
  job.priority = s.priority;
  job.disc = utf8(s.discType);
  job.copies = s.copies;
  job.timeout = s.timeout;
  job.speed = utf8(s.speed);
  job.label = utf8(s.discTitle);
  if (s.labelPath) {
    job.printLabel = utf8(*s.labelPath);
    job.quality = s.quality;
    // mergeFieldText runs with its default disc number and count of 1 here: "Disc |p" becomes
    // "Disc 1" when page numbers are written, and "Disc " when they are dropped.
    for (const QString& field : s.fieldTexts)
      job.fieldTexts.push_back(utf8(mergeFieldText(field, pageNumbers == PageNumbers::Written)));
  }
  job.autoErase = s.options.erase;
  // emulateOnly counts only together with emulate; without emulate the job keeps its default
  // emulation.
  if (s.options.emulate) {
    job.emulation = s.options.emulateOnly ? jobfile::Emulation::EmulateOnly
                                          : jobfile::Emulation::EmulateBeforeBurning;
  }
  job.verify = s.options.verify;
  return job;
}

std::optional<std::vector<jobfile::Line>> jobLinesOf(const jobfile::Job& job,
                                                     jobfile::JobKind kind, QString* error) {
  std::string why;
  auto lines = jobfile::jobLines(job, kind, &why);
  // The reason is passed on only after a failure, and a null error is allowed.
  if (!lines && error) *error = QString::fromStdString(why);
  return lines;
}

}  // namespace frontends
