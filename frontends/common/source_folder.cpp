// The source browser's places and folder rows; see source_folder.h.
#include "frontends/common/source_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <algorithm>

#include "platform/core/files.h"

namespace frontends {
namespace {

// Collects the places to browse from and turns one folder into sorted rows. SourceFolder::list()
// stores the cleaned paths first, because atPlace_ and parentPath() depend on them, then fills
// separate folder and file lists, sorts each and joins them behind the ".." row. The type texts
// come from the MIME database, by name alone for files. placeHolds() and innermostPlaceHolding()
// map a folder back to its place.
bool lessByName(const SourceRow& a, const SourceRow& b) {
  const int byCase = QString::compare(a.name, b.name, Qt::CaseInsensitive);
  // Names equal but for case are compared exactly, so their order is fixed: "A" before "a".
  return byCase != 0 ? byCase < 0 : a.name < b.name;
}

// Mounted media of the user: the folders below /media/<user> and
// /run/media/<user>.
void addMountedMedia(std::vector<SourcePlace>& places) {
  const QString user = qEnvironmentVariable("USER");
  // With an empty name the base itself would be listed, and the folders in /media would show up as
  // places.
  if (user.isEmpty()) return;
  for (const QString& base : {QStringLiteral("/media/"), QStringLiteral("/run/media/")}) {
    const QDir media(base + user);
    for (const QFileInfo& entry : media.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
      places.push_back({entry.fileName(), entry.absoluteFilePath()});
  }
}

}  // namespace

std::vector<SourcePlace> sourcePlaces() {
  std::vector<SourcePlace> places;
  const QString documents = QString::fromStdString(plat::documentsFolder().string());
  if (QFileInfo(documents).isDir()) places.push_back({QStringLiteral("Documents"), documents});
  const QString home = QDir::homePath();
  // Where the documents folder is the home folder itself, it is listed once, as Documents.
  if (QFileInfo(home).isDir() && home != documents)
    places.push_back({QStringLiteral("Home"), home});
  places.push_back({QStringLiteral("File System"), QStringLiteral("/")});
  addMountedMedia(places);
  return places;
}

QString capitals(const QString& text) {
  QString out = text;
  // Unit by unit the length stays the same: "ß" remains "ß", where QString::toUpper() gives "SS".
  for (QChar& c : out) c = c.toUpper();
  return out;
}

QString extensionOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  // Covers no dot (-1) and a leading dot, as in ".profile"; the loop below also turns down names
  // such as "...x", with nothing but dots before the last one.
  if (dot <= 0) return {};
  for (qsizetype i = 0; i < dot; ++i) {
    if (name[i] != u'.') return name.mid(dot + 1);
  }
  return {};
}

QString folderTypeText() {
  static const QString text = QMimeDatabase().mimeTypeForName("inode/directory").comment();
  return text.isEmpty() ? QStringLiteral("Folder") : text;
}

QString fileTypeText(const QString& name, QString* mimeType) {
  static QHash<QString, std::pair<QString, QString>> byExtension;
  const QString extension = capitals(extensionOf(name));
  if (const auto known = byExtension.constFind(extension); known != byExtension.constEnd()) {
    if (mimeType) *mimeType = known->first;
    return known->second;
  }
  const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  QString text;
  if (!type.isDefault() && !type.comment().isEmpty())
    text = type.comment();
  else if (!extension.isEmpty())
    text = extensionOf(name) + QStringLiteral(" file");
  else
    text = QStringLiteral("file");
  if (mimeType) *mimeType = type.name();
  // The default type is not kept: its text repeats the extension as spelled, and "qqq" and "QQQ"
  // would share one entry.
  if (!extension.isEmpty() && !type.isDefault()) byExtension.insert(extension, {type.name(), text});
  return text;
}

bool SourceFolder::list(const QString& path, const QString& placePath) {
  path_ = QDir::cleanPath(path);
  placePath_ = QDir::cleanPath(placePath);
  atPlace_ = path_ == placePath_;
  // Cleared before the checks, so a folder that cannot be read leaves its path set and no rows of
  // the previous one.
  rows_.clear();
  QDir dir(path_);
  if (!dir.exists() || !dir.isReadable()) return false;
  std::vector<SourceRow> folders, files;
  const auto entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    SourceRow row;
    row.name = entry.fileName();
    row.path = entry.absoluteFilePath();
    row.modified = entry.lastModified();
    // isDir() follows symbolic links, so a link to a folder is sorted and shown as a folder.
    if (entry.isDir()) {
      row.isFolder = true;
      row.mimeType = QStringLiteral("inode/directory");
      row.typeText = folderTypeText();
      folders.push_back(std::move(row));
    } else {
      // Clamped while still signed; a negative size would become a huge unsigned one.
      row.bytes = static_cast<std::uint64_t>(std::max<qint64>(entry.size(), 0));
      row.typeText = fileTypeText(row.name, &row.mimeType);
      files.push_back(std::move(row));
    }
  }
  std::sort(folders.begin(), folders.end(), lessByName);
  std::sort(files.begin(), files.end(), lessByName);
  if (!atPlace_) {
    SourceRow up;
    up.name = QStringLiteral("..");
    up.path = parentPath();
    up.isFolder = up.isParent = true;
    up.mimeType = QStringLiteral("inode/directory");
    up.typeText = folderTypeText();
    rows_.push_back(std::move(up));
  }
  rows_.insert(rows_.end(), folders.begin(), folders.end());
  rows_.insert(rows_.end(), files.begin(), files.end());
  return true;
}

QString SourceFolder::parentPath() const {
  if (atPlace_) return path_;
  const QString up = QFileInfo(path_).absolutePath();
  // Comparing lengths is enough as long as path_ lies below placePath_: its ancestors are then
  // prefixes of it, and one shorter than the place lies above it.
  return up.length() < placePath_.length() ? placePath_ : up;
}

bool placeHolds(const QString& place, const QString& folder) {
  // The added slash keeps "/home/ann" from holding "/home/anna"; the root already ends in one.
  return folder == place || folder.startsWith(place == u"/" ? place : place + u'/');
}

// Places that hold the same folder are prefixes of it, so the longest is the deepest:
// "/home/u/Documents/x" goes to "/home/u/Documents" before "/home/u" or "/". The first of two
// equal ones wins.
int innermostPlaceHolding(const std::vector<QString>& places, const QString& folder) {
  int best = -1;
  for (int i = 0; i < static_cast<int>(places.size()); ++i)
    if (placeHolds(places[i], folder) &&
        (best < 0 || places[i].size() > places[static_cast<std::size_t>(best)].size()))
      best = i;
  return best;
}

}  // namespace frontends
