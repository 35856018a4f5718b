// Reading a data-disc project (or job file) back into the wizard's settings
// and the compilation.
//
// The file is UTF-16 with its byte-order mark, or 8-bit text (UTF-8). Keys
// are applied as they come; the job's entries are added to the compilation
// through the same operations as the user's own adding, keeping the names
// they had on the disc (renamed entries too) and checking them for clashes.
//
// Nothing that can be read is lost: a file of another kind of job is not
// applied at all; otherwise every line is read, and what could not be taken
// (an autoloader that is not online, a label file or source files that no
// longer exist) is listed in the messages, which name every missing path.
// A truncated file gives what it holds.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <vector>

#include "frontends/data/compilation.h"
#include "frontends/data/data_job.h"

namespace compilation {

enum class LoadProblem { FileUnreadable, JobType, Autoloader, LabelFile, SourceFile };

struct LoadMessage {
  LoadProblem problem;
  QString detail;  // the robot id, label path or missing source paths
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
  std::vector<RefusedEntry> refused;   // entries the compilation refused
};

// `onlineAutoloaders` are the ids of the online autoloaders in list order.
ProjectRead readDataProject(const std::filesystem::path& path, const QStringList& onlineAutoloaders,
                            DataDiscSettings& settings, Compilation& compilation);

// One DATA entry: the folders of `discPath` are found (by name, else by the
// name in capitals) or made, then the file (with a source) or the empty
// folder (without) is added, each under its name on the disc. False when the
// source cannot be found.
bool addPathFromJob(Compilation& compilation, const QString& discPath, const QString& sourcePath,
                    std::vector<RefusedEntry>* refused = nullptr);

}  // namespace compilation
