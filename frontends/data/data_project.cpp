// Reading a data-disc project; see data_project.h.
#include "frontends/data/data_project.h"

#include <QFileInfo>

#include "frontends/common/carried_text.h"
#include "frontends/data/image_size.h"

namespace compilation {
namespace {

// Replays a saved job into a compilation that may already hold entries. readDataProject hands
// frontends::readJobProject a callback for the job's lines: FILESYSTEM goes to applyFileSystem,
// while DATA and FILE are checked by discPathTakeable and then placed by addPathFromJob. Entries
// that fail are collected during the reading and turned into messages after it. The additions run
// between beginBatch and endBatch, and the image is measured once they are complete.
constexpr auto kKeepName = Compilation::Naming::AsGiven;

Folder* childFolder(Folder* folder, const QString& name) {
  if (Folder* exact = folder->subfolderNamed(name)) return exact;
  const QString key = capitals(name);
  // Tried only without an exact match, so entries under "Docs" and "DOCS" share one folder instead
  // of asking for a second that differs only in case.
  for (Folder* sub : folder->subfolders())
    if (capitals(sub->name()) == key) return sub;
  return nullptr;
}

FileFacts factsOf(const QFileInfo& info) {
  return {static_cast<std::uint64_t>(info.size()),
          info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
}

// The file system of the job becomes the compilation's while it is empty; a
// compilation that already holds entries keeps its own.
void applyFileSystem(const QString& value, Compilation& compilation) {
  // A FILESYSTEM line that comes after the first added entry therefore changes nothing, and
  // neither does a text that names no known file system.
  if (auto fs = fileSystemOfText(value); fs && compilation.isEmpty()) {
    compilation.setFileSystem(*fs);
  }
}

}  // namespace

bool discPathTakeable(const QString& discPath) {
  // Empty parts do not count towards the depth, but the entry's own name does: "/a//b" has a depth
  // of 2.
  const QStringList parts = discPath.split(u'/', Qt::SkipEmptyParts);
  if (parts.size() > kMaxDiscPathDepth) return false;
  for (const QString& part : parts)
    if (!frontends::jobFileCanCarryName(part)) return false;
  return true;
}

bool addPathFromJob(Compilation& compilation, const QString& discPath, const QString& sourcePath,
                    std::vector<RefusedEntry>* refused) {
  const QStringList parts = discPath.split(u'/');
  const QString own = parts.last();
  if (own.isEmpty()) return true;
  auto keep = [&](const Compilation::Added& added) {
    if (added.refused && refused) refused->push_back(*added.refused);
    return added.folder;
  };
  Folder* folder = compilation.disc();
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].isEmpty()) continue;
    Folder* next = childFolder(folder, parts[i]);
    if (!next) next = keep(compilation.addFolder(folder, parts[i], kKeepName));
    // The result is true although nothing was added, because false makes the caller list the
    // source as missing.
    if (!next) return true;  // refused, or below the ISO 9660 depth limit
    folder = next;
  }
  if (sourcePath.isEmpty()) {
    if (!childFolder(folder, own)) keep(compilation.addFolder(folder, own, kKeepName));
    return true;
  }
  // A regular file or a folder, checked without opening it (a named pipe
  // would hold the window).
  if (!frontends::sourceUsable(sourcePath, true)) return false;
  const QFileInfo info(sourcePath);
  if (info.isDir()) {
    // Only the folder itself is made; what the source folder contains is not read here.
    if (!childFolder(folder, own)) keep(compilation.addFolder(folder, own, kKeepName));
    return true;
  }
  keep(compilation.addFile(folder, own, sourcePath, factsOf(info), kKeepName));
  return true;
}

DataProjectRead readDataProject(const std::filesystem::path& path,
                                const QStringList& onlineAutoloaders,
                                frontends::JobSettings& settings, Compilation& compilation) {
  DataProjectRead result;
  QStringList missing, unplaced;
  compilation.beginBatch();
  const auto payload = [&](const jobfile::Line& line) {
    if (line.key == "FILESYSTEM")
      return applyFileSystem(QString::fromStdString(line.value), compilation);
    if (line.key != "DATA" && line.key != "FILE") return;
    const jobfile::DataEntry entry = jobfile::dataEntryOf(line.value);
    const QString discPath = QString::fromStdString(entry.discPath);
    const QString source = QString::fromStdString(entry.sourcePath);
    if (!discPathTakeable(discPath)) {
      unplaced << discPath.left(260);
      return;
    }
    if (!addPathFromJob(compilation, discPath, source, &result.refused)) missing << source;
  };
  // Only the base part is assigned, so the refused entries that the callback stores in `result`
  // during this same call are kept.
  static_cast<frontends::ProjectRead&>(result) = frontends::readJobProject(
      path, jobfile::JobKind::BurnData, onlineAutoloaders, settings, payload);
  if (!unplaced.isEmpty())
    result.messages.push_back({frontends::LoadProblem::DiscPath, unplaced.join(u'\n')});
  if (!missing.isEmpty())
    result.messages.push_back({frontends::LoadProblem::SourceFile, missing.join(u'\n')});
  compilation.endBatch();
  if (result.applied) compilation.setImageSectors(measureImageSectors(compilation));
  return result;
}

}  // namespace compilation
