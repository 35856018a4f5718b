// Reading a job project's shared keys; see job_project.h.
#include "frontends/common/job_project.h"

#include <system_error>

#include "platform/core/regular_file.h"

namespace frontends {
namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

std::optional<int> number(const std::string& value) {
  bool ok = false;
  const int n = text(value).trimmed().toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

void applyOption(const QString& word, OptionFlags& options) {
  if (word == u"AUTOERASE") options.erase = true;
  if (word == u"EMULATE") options.emulate = options.emulateOnly = true;
  if (word == u"EMULATEBURN") options.emulate = true;
  if (word == u"VERIFY") options.verify = true;
}

bool ofKind(const std::vector<jobfile::Line>& lines, jobfile::JobKind kind) {
  for (const auto& line : lines)
    if (line.key == "JOBTYPE") return line.value == jobfile::jobTypeText(kind);
  return false;
}

// One shared key into the settings; false when the key is not a shared one.
bool applyShared(const jobfile::Line& line, const QStringList& online, JobSettings& s,
                 ProjectRead& result) {
  const std::string& key = line.key;
  const QString value = text(line.value);
  if (key == "AUTOLOADER") {
    const int at = static_cast<int>(online.indexOf(value));
    if (at >= 0) {
      result.autoloaderIndex = at;
      s.autoloader = value;
    } else {
      result.messages.push_back({LoadProblem::Autoloader, value});
    }
  } else if (key == "JOBTITLE") {
    s.jobTitle = value;
  } else if (key == "PRIORITY") {
    if (auto n = number(line.value)) s.priority = *n;
  } else if (key == "COPIES") {
    if (auto n = number(line.value); n && *n >= 1 && *n <= 999) s.copies = *n;
  } else if (key == "SPEED") {
    s.speed = value;
  } else if (key == "DISC") {
    s.discType = value;
  } else if (key == "LABEL") {
    s.discTitle = value;
  } else if (key == "PRINTLABEL") {
    if (sourceUsable(value))
      s.labelPath = value;
    else
      result.messages.push_back({LoadProblem::LabelFile, value});
  } else if (key == "QUALITY") {
    if (auto n = number(line.value)) s.quality = *n;
  } else if (key == "OPTION") {
    applyOption(value, s.options);
  } else {
    // JOBTYPE was checked; CLIENTID, TIMEOUT and FIELDTEXT are not read
    // back; the rest is the program's.
    return key == "JOBTYPE" || key == "CLIENTID" || key == "TIMEOUT" || key == "FIELDTEXT";
  }
  return true;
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
    case LoadProblem::SourceFile:
      break;
  }
  return QStringLiteral(
      "Can not find source files.\\nSource files may have been deleted or renamed.");
}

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
  const auto lines = jobfile::load(path);
  if (!lines) {
    result.messages.push_back({LoadProblem::FileUnreadable, QString::fromStdString(path.string())});
    return result;
  }
  if (!ofKind(*lines, kind)) {
    result.messages.push_back({LoadProblem::JobType, QString::fromStdString(path.string())});
    return result;
  }
  result.applied = true;
  settings.options = {};
  for (const auto& line : *lines)
    if (!applyShared(line, onlineAutoloaders, settings, result) && payload) payload(line);
  return result;
}

}  // namespace frontends
