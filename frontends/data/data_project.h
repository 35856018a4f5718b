// Reading a data-disc project (or job file) back into the wizard's settings
// and the compilation. The shared keys and their checks are the job project
// reader's (frontends/common/job_project.h); here are the data disc's own:
// the file system, and the DATA entries, added to the compilation through
// the same operations as the user's own adding, keeping the names they had
// on the disc (renamed entries too) and checking them for clashes.
//
// A DATA entry whose place on the disc climbs out of the disc ("." or ".."),
// holds a name no disc carries, or lies deeper than kMaxDiscPathDepth levels
// is not taken (it would only cost discs when burned), and is named in the
// messages.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <vector>

#include "frontends/common/job_project.h"
#include "frontends/data/compilation.h"
#include "frontends/data/data_job.h"

namespace compilation {

// The deepest place on the disc a project may name.
inline constexpr int kMaxDiscPathDepth = 255;

struct DataProjectRead : frontends::ProjectRead {
  std::vector<RefusedEntry> refused;  // entries the compilation refused
};

// `onlineAutoloaders` are the ids of the online autoloaders in list order.
DataProjectRead readDataProject(const std::filesystem::path& path,
                                const QStringList& onlineAutoloaders,
                                frontends::JobSettings& settings, Compilation& compilation);

// Whether a DATA entry's disc path names a place on the disc: components
// that a disc name can carry (no "." or ".."), at most kMaxDiscPathDepth.
bool discPathTakeable(const QString& discPath);

// One DATA entry: the folders of `discPath` are found (by name, else by the
// name in capitals) or made, then the file (with a source) or the empty
// folder (without) is added, each under its name on the disc. False when the
// source cannot be found.
bool addPathFromJob(Compilation& compilation, const QString& discPath, const QString& sourcePath,
                    std::vector<RefusedEntry>* refused = nullptr);

}  // namespace compilation
