// What every job-writing wizard asks the user for and writes into its job:
// the robot, the job's title and priority, the disc type and title, the
// copies, the speed, the label to print (with its quality and merge-field
// texts) and the burn options. The job's payload (the files of a data disc,
// an image, audio tracks) is the program's own.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "frontends/common/burn_options.h"
#include "suite/job.h"

namespace frontends {

struct JobSettings {
  QString autoloader;  // the chosen robot's id
  QString jobTitle;
  int priority = 5;
  QString discType = QStringLiteral("DVD");
  int copies = 1;
  int timeout = 45;
  QString speed = QStringLiteral("MAX");
  QString discTitle = QStringLiteral("My Disc");
  std::optional<QString> labelPath;  // set exactly when printing
  std::optional<int> quality;        // written only with a label and printer type 1
  QStringList fieldTexts;            // the label's merge-field texts
  OptionFlags options;
};

// The page-number rule of the merge-field texts: the data disc writes each
// "|p" as its disc number (and the count when there are several discs), the
// other job writers drop it.
enum class PageNumbers { Written, Dropped };

// The title a new job gets: `prefix`, "_" and the date and time now
// ("Data_20261218_002505").
QString newJobTitle(const QString& prefix);

// The job every key of the settings makes (the payload left empty).
jobfile::Job jobOfSettings(const JobSettings& settings, PageNumbers pageNumbers);

// The lines `kind` writes of `job`; nothing, with the reason in `error`,
// when a line cannot carry what the job holds.
std::optional<std::vector<jobfile::Line>> jobLinesOf(const jobfile::Job& job,
                                                     jobfile::JobKind kind, QString* error);

}  // namespace frontends
