// Reading a job project's shared keys; see job_project.h.
#include "frontends/common/job_project.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "platform/core/regular_file.h"

namespace frontends {
namespace {

// Loads a saved job project into the settings and reports what could not be taken over.
// readJobProject() first reads the settings and checks the job type, then applyShared() copies the
// shared keys, and a second pass hands the remaining lines to the program's callback. Problems are
// collected as a kind with the text concerned, and loadProblemKey() and loadProblemDefault() give
// each kind its language key and default message. An unreadable file or a wrong job type ends the
// load before any setting changes; later problems skip just the value concerned.
QString text(const std::string& value) { return QString::fromStdString(value); }

void applyOptions(const jobfile::Job& job, OptionFlags& options) {
  options.erase = job.autoErase;
  // Emulation has three outcomes in two flags: Off clears both, EmulateOnly sets both, and any
  // other value sets only this one.
  options.emulate = job.emulation != jobfile::Emulation::Off;
  options.emulateOnly = job.emulation == jobfile::Emulation::EmulateOnly;
  options.verify = job.verify;
}

// The keys every job writer shares; the other lines are the program's.
bool isShared(const std::string& key) {
  // Has to name the shared keys that are not read back as well, such as CLIENTID; otherwise
  // readJobProject() would pass them to the program as its own lines.
  static const std::set<std::string> kShared = {
      "AUTOLOADER", "JOBTITLE", "PRIORITY", "COPIES",  "SPEED",    "DISC",    "LABEL",
      "PRINTLABEL", "QUALITY",  "OPTION",   "JOBTYPE", "CLIENTID", "TIMEOUT", "FIELDTEXT"};
  return kShared.count(key) > 0;
}

// An OPTION word the shared options know; the others (an audio CD's CDTEXT
// and CDGAPLESS) are the program's.
bool isSharedOption(const std::string& word) {
  return word == "AUTOERASE" || word == "EMULATE" || word == "EMULATEBURN" || word == "VERIFY";
}

// The shared keys the file names into the settings (CLIENTID, TIMEOUT and
// FIELDTEXT are not read back); a key the file does not name keeps its value.
void applyShared(const jobfile::ReadJob& read, const QStringList& online, JobSettings& s,
                 ProjectRead& result) {
  const jobfile::Job& job = read.job;
  // Tells whether a line with this key is among the numbers that could not be read, in which case
  // the job's field must not be used.
  const auto bad = [&](const char* key) {
    return std::any_of(read.badNumbers.begin(), read.badNumbers.end(),
                       [&](const jobfile::Line& line) { return line.key == key; });
  };
  if (read.has("AUTOLOADER")) {
    const QString id = text(job.autoloader);
    // The match is exact. With "A1" and "B2" online, a project naming "B2" gives index 1; a name
    // not in the list leaves the chosen autoloader as it was and adds a message.
    if (const int at = static_cast<int>(online.indexOf(id)); at >= 0) {
      result.autoloaderIndex = at;
      s.autoloader = id;
    } else {
      result.messages.push_back({LoadProblem::Autoloader, id});
    }
  }
  if (read.has("JOBTITLE")) s.jobTitle = text(job.jobTitle);
  // An unreadable priority is passed over without a message, unlike the copies below.
  if (read.has("PRIORITY") && !bad("PRIORITY")) s.priority = job.priority;
  if (read.has("COPIES")) {
    if (!bad("COPIES") && job.copies >= 1 && job.copies <= 999) {
      s.copies = job.copies;
    } else {
      // Never turned into some other number unsaid: the copies stay as they were.
      const auto line = std::find_if(read.badNumbers.begin(), read.badNumbers.end(),
                                     [](const jobfile::Line& l) { return l.key == "COPIES"; });
      // Quotes the text from the file if it was no number, and otherwise the number out of range:
      // a value read as 1000 is reported as "COPIES=1000".
      const std::string value =
          line != read.badNumbers.end() ? line->value : std::to_string(job.copies);
      result.messages.push_back({LoadProblem::Copies, text("COPIES=" + value)});
    }
  }
  if (read.has("SPEED")) s.speed = text(job.speed);
  if (read.has("DISC")) s.discType = text(job.disc);
  if (read.has("LABEL")) s.discTitle = text(job.label);
  // A label is taken only if its file is usable now; otherwise the earlier label path stays and
  // the missing one is reported.
  if (job.printLabel) {
    const QString label = text(*job.printLabel);
    if (sourceUsable(label))
      s.labelPath = label;
    else
      result.messages.push_back({LoadProblem::LabelFile, label});
  }
  if (job.quality) s.quality = *job.quality;
  // Not tied to a key being present: these options are overwritten on each load, so one the
  // project leaves out does not survive from the settings before.
  applyOptions(job, s.options);
}

}  // namespace

QString loadProblemKey(LoadProblem problem) {
  switch (problem) {
    case LoadProblem::FileUnreadable:
      return QStringLiteral("Popup.JobLoadError.FileUnreadable");
    case LoadProblem::JobType:
      return QStringLiteral("Popup.JobLoadError.JobType");
    case LoadProblem::Autoloader:
      return QStringLiteral("Popup.JobLoadError.Autoloader");
    case LoadProblem::LabelFile:
      return QStringLiteral("Popup.JobLoadError.LabelFile");
    case LoadProblem::DiscPath:
      return QStringLiteral("Popup.JobLoadError.DiscPath");
    case LoadProblem::Copies:
      return QStringLiteral("Popup.JobLoadError.Copies");
    // Leaves the switch for the return at the end, which also answers for a value outside the
    // enumeration.
    case LoadProblem::SourceFile:
      break;
  }
  return QStringLiteral("Popup.JobLoadError.SourceFile");
}

QString loadProblemDefault(LoadProblem problem) {
  switch (problem) {
    case LoadProblem::FileUnreadable:
      return QStringLiteral("Can not read the job file.");
    case LoadProblem::JobType:
      return QStringLiteral("File contects does not mismach the application.");
    case LoadProblem::Autoloader:
      return QStringLiteral(
          "Can not find supported autoloader.\\nPlease connect the autoloader when you saved the "
          "job.");
    case LoadProblem::LabelFile:
      return QStringLiteral(
          "Can not find label design.\\nlabel design may have been deleted or renamed.");
    case LoadProblem::DiscPath:
      return QStringLiteral(
          "These entries are not taken: their place on the disc climbs out of the disc or "
          "lies deeper than a disc can hold.");
    case LoadProblem::Copies:
      return QStringLiteral(
          "The number of copies in the job is not a number from 1 to 999; the number of copies "
          "was not changed.");
    case LoadProblem::SourceFile:
      break;
  }
  return QStringLiteral(
      "Can not find source files.\\nSource files may have been deleted or renamed.");
}

// Folders count only when the caller asks for them. The error code form of is_directory() does not
// throw, so a path that cannot be examined falls through to the regular file test.
bool sourceUsable(const QString& path, bool folders) {
  if (path.isEmpty()) return false;
  const std::filesystem::path file = path.toStdString();
  std::error_code ec;
  if (folders && std::filesystem::is_directory(file, ec)) return true;
  return plat::isRegularFile(file);
}

ProjectRead readJobProject(const std::filesystem::path& path, jobfile::JobKind kind,
                           const QStringList& onlineAutoloaders, JobSettings& settings,
                           const PayloadLine& payload) {
  ProjectRead result;
  // Read twice, a line at a time (a project may name a million files): its
  // settings first, then the program's lines in order.
  const auto read = jobfile::readJobSettings(path);
  if (!read) {
    result.messages.push_back({LoadProblem::FileUnreadable, QString::fromStdString(path.string())});
    return result;
  }
  if (read->jobType != jobfile::jobTypeText(kind)) {
    result.messages.push_back({LoadProblem::JobType, QString::fromStdString(path.string())});
    return result;
  }
  // Set once the file is accepted, so a result can be applied and still carry messages about
  // single values.
  result.applied = true;
  // Clears the program's own options too, which applyShared() does not write; it must come before
  // that call, or the options just read would be lost.
  settings.options = {};
  applyShared(*read, onlineAutoloaders, settings, result);
  // Without a callback the second pass over the file is skipped.
  if (payload)
    jobfile::forEachLine(path, [&payload](jobfile::Line&& raw) {
      // OPTION is divided by its value: "OPTION=VERIFY" is held back as a shared option, while
      // "OPTION=CDTEXT" goes to the program.
      if (const jobfile::Line line = jobfile::keyedLine(raw);
          !isShared(line.key) || (line.key == "OPTION" && !isSharedOption(line.value)))
        payload(line);
      return true;
    });
  return result;
}

}  // namespace frontends
