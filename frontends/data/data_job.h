// The data-disc job: the wizard's settings and the compilation written as a
// "Burn Data" job file, for the queue manager or as a saved project (".O3D",
// the same content under a name the user chose).
//
// Entries whose disc path or source path a job file line cannot carry are
// refused with a message naming them, and nothing is written.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <vector>

#include "frontends/common/job_settings.h"
#include "frontends/data/compilation.h"
#include "suite/job.h"

namespace compilation {

// The file-system texts of the wizard and the job file, by FileSystem.
QString fileSystemText(FileSystem fileSystem);
std::optional<FileSystem> fileSystemOfText(const QString& text);

// The DATA entries in the compilation's order: the folders as they were
// made, in each its files as they were added; a folder with neither files
// nor subfolders stands alone.
std::vector<jobfile::DataEntry> dataEntries(const Compilation& compilation);

// The job's lines; nothing (with `error`) when an entry cannot be carried.
std::optional<std::vector<jobfile::Line>> dataJobLines(const frontends::JobSettings& settings,
                                                       const Compilation& compilation,
                                                       QString* error = nullptr);

// A project file, replacing the file the user chose.
bool saveDataProject(const std::filesystem::path& path, const frontends::JobSettings& settings,
                     const Compilation& compilation, QString* error = nullptr);

}  // namespace compilation
