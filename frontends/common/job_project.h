// Reading a saved job project (or a job file) back into a job-writing
// wizard. The keys every job writer shares are read here into the wizard's
// JobSettings, with their checks; the lines of the job type's payload
// (FILESYSTEM, DATA, IMAGEFILE, AUDIOPATH, ...) go to the program, in order.
//
// Nothing that can be read is lost: a file of another kind of job is not
// applied at all; otherwise every line is read, and what could not be taken
// (an autoloader that is not online, a label file or source files that no
// longer exist, a number of copies that is not 1 to 999) is listed in the
// messages, which name every missing path and the refused value.
// Paths named by a project are taken only when they are regular files (or,
// for a source, folders), checked without opening them: a named pipe in a
// project never holds the window.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "frontends/common/job_settings.h"
#include "suite/job.h"

namespace frontends {

enum class LoadProblem {
  FileUnreadable,
  JobType,
  Autoloader,
  LabelFile,
  SourceFile,
  DiscPath,
  Copies
};

struct LoadMessage {
  LoadProblem problem;
  QString detail;  // the robot id, label path, missing source paths or "COPIES=<value>"
};

// The language key of a problem's text ("Popup.JobLoadError.Autoloader", ...)
// and its built-in English text; the caption is "Popup.JobLoadError.Caption",
// "Load Failed".
QString loadProblemKey(LoadProblem problem);
QString loadProblemDefault(LoadProblem problem);

struct ProjectRead {
  bool applied = false;                // false: nothing of the file was taken
  std::optional<int> autoloaderIndex;  // position among the online autoloaders
  std::vector<LoadMessage> messages;   // in the order found
};

// A line the shared keys do not take, for the program (also an OPTION line
// whose word the shared options do not know).
using PayloadLine = std::function<void(const jobfile::Line& line)>;

// `onlineAutoloaders` are the ids of the online autoloaders in list order.
// The settings' options are cleared before reading; what the file does not
// name keeps its value.
ProjectRead readJobProject(const std::filesystem::path& path, jobfile::JobKind kind,
                           const QStringList& onlineAutoloaders, JobSettings& settings,
                           const PayloadLine& payload);

// Whether a project's source path can be taken: a regular file, or a folder
// when `folders` allows one. Nothing is opened.
bool sourceUsable(const QString& path, bool folders = false);

}  // namespace frontends
