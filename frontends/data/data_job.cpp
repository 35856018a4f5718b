// Writing the data-disc job; see data_job.h.
#include "frontends/data/data_job.h"

#include "frontends/common/carried_text.h"

namespace compilation {
namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// The entries a job file cannot carry, one per line; empty when all can.
QString uncarriedEntries(const std::vector<jobfile::DataEntry>& entries) {
  QStringList bad;
  for (const auto& entry : entries) {
    const QString disc = QString::fromStdString(entry.discPath);
    const QString source = QString::fromStdString(entry.sourcePath);
    bool fits = frontends::jobFileCanCarryPath(source);
    // The disc path is checked name by name, since its '/' only separates folders; the source is
    // checked as one path. One bad part is enough to list the entry.
    for (const QString& part : disc.split(u'/'))
      fits = fits && frontends::jobFileCanCarryName(part);
    // The entry of an empty folder has no source path, so its disc path stands for it in the
    // message.
    if (!fits) bad << (source.isEmpty() ? disc : source);
  }
  if (bad.isEmpty()) return {};
  return QStringLiteral(
             "These entries cannot be written into a job file "
             "(a line break, '<', '|' or '\\' in a name):\n") +
         bad.join(u'\n');
}

jobfile::Job jobOf(const frontends::JobSettings& s, const Compilation& compilation) {
  jobfile::Job job = frontends::jobOfSettings(s, frontends::PageNumbers::Written);
  job.fileSystem = utf8(fileSystemText(compilation.fileSystem()));
  job.data = dataEntries(compilation);
  return job;
}

}  // namespace

// These texts go into the job file, and fileSystemOfText() finds a file system by comparing with
// them, so changing one here changes what is recognised there too.
QString fileSystemText(FileSystem fileSystem) {
  switch (fileSystem) {
    case FileSystem::Iso9660:
      return QStringLiteral("ISO9660");
    case FileSystem::Joliet:
      return QStringLiteral("ISO9660 JOLIET");
    case FileSystem::Udf:
      break;
  }
  return QStringLiteral("UDF");
}

// The match is exact, case included: "UDF" gives Udf, "udf" gives nothing.
std::optional<FileSystem> fileSystemOfText(const QString& text) {
  for (FileSystem fs : {FileSystem::Iso9660, FileSystem::Joliet, FileSystem::Udf}) {
    if (fileSystemText(fs) == text) return fs;
  }
  return std::nullopt;
}

// Folders are mostly implied by the paths of their files. With x.txt on the disc and a folder A
// holding only an empty folder B, the entries are "x.txt" with its source, then "A/B" with an
// empty source; A gets none of its own.
std::vector<jobfile::DataEntry> dataEntries(const Compilation& compilation) {
  std::vector<jobfile::DataEntry> entries;
  for (const Folder* folder : compilation.foldersInCreationOrder()) {
    const QString path = folder->discPath();
    if (!folder->files().empty()) {
      for (const auto& file : folder->files()) {
        const QString discPath = path.isEmpty() ? file->name : path + u'/' + file->name;
        entries.push_back({utf8(discPath), utf8(file->sourcePath())});
      }
    } else if (!folder->isDisc() && folder->subfolders().empty()) {
      entries.push_back({utf8(path), {}});
    }
  }
  return entries;
}

std::optional<std::vector<jobfile::Line>> dataJobLines(const frontends::JobSettings& settings,
                                                       const Compilation& compilation,
                                                       QString* error) {
  const jobfile::Job job = jobOf(settings, compilation);
  // Checked before the lines are made, so that one message names all the entries at fault and not
  // just the first.
  if (QString bad = uncarriedEntries(job.data); !bad.isEmpty()) {
    if (error) *error = bad;
    return std::nullopt;
  }
  return frontends::jobLinesOf(job, jobfile::JobKind::BurnData, error);
}

bool saveDataProject(const std::filesystem::path& path, const frontends::JobSettings& settings,
                     const Compilation& compilation, QString* error) {
  // On failure dataJobLines() has been given error to fill, and nothing is saved. A failed save
  // puts its own reason there; error may be null in both cases.
  auto lines = dataJobLines(settings, compilation, error);
  if (!lines) return false;
  std::string why;
  if (jobfile::save(path, *lines, &why)) return true;
  if (error) *error = QString::fromStdString(why);
  return false;
}

}  // namespace compilation
