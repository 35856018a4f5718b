// The source list's and the track list's tables; see track_views.h.
#include "frontends/audio/sorvik/track_views.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <set>

#include "frame/icons/suite_icons.h"
#include "frame/language.h"
#include "frontends/audio/wizard/audio_cd_wizard.h"

namespace sorvik {
namespace {

QString suiteText(const char* key, const char* fallback) {
  const frame::LanguageSetup& l = frame::currentLanguage();
  return QString::fromStdString(frame::languageText(l.suiteIniPath, l.section, key, fallback));
}

QString thousands(std::uint64_t n) {
  QString digits = QString::number(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, u',');
  return digits;
}

}  // namespace

bool listedAsAudio(const QString& name) {
  if (name.size() < 4 || name[name.size() - 4] != u'.') return false;
  const QString ext = name.right(3).toUpper();
  return ext == u"MP3" || ext == u"WMA" || ext == u"WAV";
}

QStringList droppedFiles(const QMimeData* data) {
  QStringList files;
  if (!data) return files;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QFileInfo info(url.toLocalFile());
    if (info.exists() && !info.isDir()) files << info.absoluteFilePath();
  }
  return files;
}

// ---------------------------------------------------------------- the source list

bool AudioSourceModel::list(const QString& path, const QString& placePath) {
  beginResetModel();
  const bool listed = folder_.list(path, placePath);
  rows_.clear();
  for (const frontends::SourceRow& r : folder_.rows())
    if (r.isFolder || r.isParent || listedAsAudio(r.name)) rows_.push_back(r);
  endResetModel();
  return listed;
}

int AudioSourceModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int AudioSourceModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant AudioSourceModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const frontends::SourceRow& r = row(index.row());
  if (role == Qt::DecorationRole && index.column() == TitleColumn) {
    if (r.isParent) return icons::parentFolder();
    return r.isFolder ? icons::folder() : icons::fileOfType(r.mimeType);
  }
  if (role == Qt::TextAlignmentRole && index.column() == SizeColumn)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case TitleColumn:
      return r.name;
    case SizeColumn:
      return r.isFolder ? QString() : thousands(r.sizeKb()) + QStringLiteral(" KB");
    case TypeColumn:
      return r.typeText;
    case UpdateColumn:
      return r.isParent ? QString() : r.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
      return {};
  }
}

QVariant AudioSourceModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case TitleColumn:
      return suiteText("Explorer.ListColumn.Title.Caption", "Title");
    case SizeColumn:
      return suiteText("Explorer.ListColumn.Size.Caption", "Size");
    case TypeColumn:
      return suiteText("Explorer.ListColumn.Type.Caption", "Type");
    case UpdateColumn:
      return suiteText("Explorer.ListColumn.Update.Caption", "Update");
    default:
      return {};
  }
}

Qt::ItemFlags AudioSourceModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!row(index.row()).isFolder) f |= Qt::ItemIsDragEnabled;
  return f;
}

QStringList AudioSourceModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* AudioSourceModel::mimeData(const QModelIndexList& indexes) const {
  std::set<int> rows;
  for (const QModelIndex& index : indexes)
    if (index.isValid() && !row(index.row()).isFolder) rows.insert(index.row());
  QList<QUrl> urls;
  for (int r : rows) urls << QUrl::fromLocalFile(row(r).path);
  auto* data = new QMimeData;
  data->setUrls(urls);
  return data;
}

// ---------------------------------------------------------------- the track list

TrackTableModel::TrackTableModel(AudioCdWizard& owner, QObject* parent)
    : QAbstractTableModel(parent), owner_(owner) {}

QString TrackTableModel::columnCaption(int column) const {
  const wizard::Texts& t = owner_.texts();
  switch (column) {
    case TrackColumn:
      return t.own("Step2.Disc.ListColumn.Track.Caption", "Track");
    case DurationColumn:
      return t.own("Step2.Disc.ListColumn.Duration.Caption", "Duration");
    case ArtistColumn:
      return t.own("Step2.Disc.ListColumn.Artist.Caption", "Artist");
    case TitleColumn:
      return t.own("Step2.Disc.ListColumn.Title.Caption", "Title");
    case FileColumn:
      return t.own("Step2.Disc.ListColumn.File.Caption", "File");
    default:
      return {};
  }
}

void TrackTableModel::refresh() {
  beginResetModel();
  endResetModel();
}

int TrackTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : owner_.tracks().count();
}

int TrackTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrackTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= owner_.tracks().count()) return {};
  const tracklist::Track& t = owner_.tracks().at(index.row());
  if (role == Qt::DecorationRole && index.column() == TrackColumn) return icons::audioFile();
  if (role == Qt::ToolTipRole && index.column() == FileColumn) return t.file;
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case TrackColumn:
      return tracklist::trackCaption(index.row());
    case DurationColumn:
      return tracklist::durationText(t.seconds);
    case ArtistColumn:
      return t.artist;
    case TitleColumn:
      return t.title;
    case FileColumn:
      return t.file;
    default:
      return {};
  }
}

QVariant TrackTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return columnCaption(section);
}

Qt::ItemFlags TrackTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
}

QStringList TrackTableModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

bool TrackTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction /*action*/, int /*row*/,
                                      int /*column*/, const QModelIndex& /*parent*/) const {
  return data && data->hasUrls() && !owner_.adding();
}

// Dropped on a track: the files go in before it; between or below the
// tracks: at that place (the end below the last).
bool TrackTableModel::dropMimeData(const QMimeData* data, Qt::DropAction /*action*/, int row,
                                   int /*column*/, const QModelIndex& parent) {
  if (owner_.adding()) return false;
  const QStringList files = droppedFiles(data);
  if (files.isEmpty()) return false;
  const int at = parent.isValid() ? parent.row() : row;
  owner_.addFiles(files, at);
  return true;
}

}  // namespace sorvik
