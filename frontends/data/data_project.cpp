// Reading a data-disc project; see data_project.h.
#include "frontends/data/data_project.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "frontends/data/image_size.h"
#include "suite/jobfile.h"

namespace compilation {
namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

std::optional<int> number(const std::string& value) {
  bool ok = false;
  const int n = text(value).trimmed().toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

constexpr auto kKeepName = Compilation::Naming::AsGiven;

bool opensForReading(const QString& path) {
  QFile file(path);
  return !path.isEmpty() && file.open(QIODevice::ReadOnly);
}

Folder* childFolder(Folder* folder, const QString& name) {
  if (Folder* exact = folder->subfolderNamed(name)) return exact;
  const QString key = capitals(name);
  for (Folder* sub : folder->subfolders())
    if (capitals(sub->name()) == key) return sub;
  return nullptr;
}

FileFacts factsOf(const QFileInfo& info) {
  return {static_cast<std::uint64_t>(info.size()),
          info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
}

void applyOption(const QString& word, OptionFlags& options) {
  if (word == u"AUTOERASE") options.erase = true;
  if (word == u"EMULATE") options.emulate = options.emulateOnly = true;
  if (word == u"EMULATEBURN") options.emulate = true;
  if (word == u"VERIFY") options.verify = true;
}

// The file system of the job becomes the compilation's while it is empty; a
// compilation that already holds entries keeps its own.
void applyFileSystem(const QString& value, Compilation& compilation) {
  if (auto fs = fileSystemOfText(value); fs && compilation.isEmpty()) {
    compilation.setFileSystem(*fs);
  }
}

class Reader {
 public:
  Reader(const QStringList& online, DataDiscSettings& settings, Compilation& compilation,
         ProjectRead& result)
      : online_(online), s_(settings), compilation_(compilation), result_(result) {}

  void apply(const jobfile::Line& line) {
    const std::string& key = line.key;
    const QString value = text(line.value);
    if (key == "AUTOLOADER") {
      const int at = online_.indexOf(value);
      if (at >= 0) {
        result_.autoloaderIndex = at;
        s_.autoloader = value;
      } else {
        result_.messages.push_back({LoadProblem::Autoloader, value});
      }
    } else if (key == "JOBTITLE") {
      s_.jobTitle = value;
    } else if (key == "PRIORITY") {
      if (auto n = number(line.value)) s_.priority = *n;
    } else if (key == "COPIES") {
      if (auto n = number(line.value); n && *n >= 1 && *n <= 999) s_.copies = *n;
    } else if (key == "SPEED") {
      s_.speed = value;
    } else if (key == "DISC") {
      s_.discType = value;
    } else if (key == "FILESYSTEM") {
      applyFileSystem(value, compilation_);
    } else if (key == "LABEL") {
      s_.discTitle = value;
    } else if (key == "PRINTLABEL") {
      if (opensForReading(value)) {
        s_.labelPath = value;
      } else {
        result_.messages.push_back({LoadProblem::LabelFile, value});
      }
    } else if (key == "QUALITY") {
      if (auto n = number(line.value)) s_.quality = *n;
    } else if (key == "OPTION") {
      applyOption(value, s_.options);
    } else if (key == "DATA") {
      const qsizetype lt = value.indexOf(u'<');
      const QString source = lt < 0 ? QString() : value.mid(lt + 1);
      if (!addPathFromJob(compilation_, lt < 0 ? value : value.left(lt), source,
                          &result_.refused)) {
        missing_ << source;
      }
    }
  }

  void finish() {
    if (!missing_.isEmpty()) {
      result_.messages.push_back({LoadProblem::SourceFile, missing_.join(u'\n')});
    }
  }

 private:
  const QStringList& online_;
  DataDiscSettings& s_;
  Compilation& compilation_;
  ProjectRead& result_;
  QStringList missing_;
};

bool isDataJob(const std::vector<jobfile::Line>& lines) {
  for (const auto& line : lines)
    if (line.key == "JOBTYPE")
      return line.value == jobfile::jobTypeText(jobfile::JobKind::BurnData);
  return false;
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
    case LoadProblem::SourceFile:
      break;
  }
  return QStringLiteral(
      "Can not find source files.\\nSource files may have been deleted or renamed.");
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
    if (!next) return true;  // refused, or below the ISO 9660 depth limit
    folder = next;
  }
  if (sourcePath.isEmpty()) {
    if (!childFolder(folder, own)) keep(compilation.addFolder(folder, own, kKeepName));
    return true;
  }
  const QFileInfo info(sourcePath);
  if (!info.exists() || !opensForReading(sourcePath)) return false;
  if (info.isDir()) {
    if (!childFolder(folder, own)) keep(compilation.addFolder(folder, own, kKeepName));
    return true;
  }
  keep(compilation.addFile(folder, own, sourcePath, factsOf(info), kKeepName));
  return true;
}

ProjectRead readDataProject(const std::filesystem::path& path, const QStringList& onlineAutoloaders,
                            DataDiscSettings& settings, Compilation& compilation) {
  ProjectRead result;
  std::string error;
  const auto lines = jobfile::load(path, &error);
  if (!lines) {
    result.messages.push_back({LoadProblem::FileUnreadable, QString::fromStdString(path.string())});
    return result;
  }
  if (!isDataJob(*lines)) {
    result.messages.push_back({LoadProblem::JobType, QString::fromStdString(path.string())});
    return result;
  }
  result.applied = true;
  settings.options = {};
  compilation.beginBatch();
  Reader reader(onlineAutoloaders, settings, compilation, result);
  for (const auto& line : *lines) reader.apply(line);
  reader.finish();
  compilation.endBatch();
  compilation.setImageSectors(measureImageSectors(compilation));
  return result;
}

}  // namespace compilation
