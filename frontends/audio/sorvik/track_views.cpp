// The source list's and the track list's tables; see track_views.h.
#include "frontends/audio/sorvik/track_views.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <set>

#include "frame/icons/suite_icons.h"
#include "frontends/audio/wizard/audio_cd_wizard.h"

namespace sorvik {

// The length is tested first because the dot is looked up at size - 4. "a.flac" fails, as its
// fourth character from the end is "f"; a bare ".mp3" passes.
bool listedAsAudio(const QString& name) {
  if (name.size() < 4 || name[name.size() - 4] != u'.') return false;
  const QString ext = name.right(3).toUpper();
  return ext == u"MP3" || ext == u"WMA" || ext == u"WAV";
}

// Null data gives an empty list, the same as a drop with nothing usable in it, and dropMimeData
// refuses both.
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

frontends::SourceListModel* makeAudioSourceModel(QObject* parent) {
  using frontends::SourceColumn;
  return new frontends::SourceListModel(
      {{SourceColumn::Title, SourceColumn::Size, SourceColumn::Type, SourceColumn::Update},
       listedAsAudio,
       false},
      parent);
}

// ---------------------------------------------------------------- the track list

TrackTableModel::TrackTableModel(AudioCdWizard& owner, QObject* parent)
    : QAbstractTableModel(parent), owner_(owner) {}

// headerData shows these captions as well. A column outside the enum, ColumnCount included, gives
// an empty text.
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

// The model keeps no rows of its own: rowCount and data read the owner's list each time. After the
// list changes the view has to be told, and this reset does that for any kind of change, at the
// price of the view's selection and current row.
void TrackTableModel::refresh() {
  beginResetModel();
  endResetModel();
}

// A table has no rows below a row, so a valid parent has to give 0.
int TrackTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : owner_.tracks().count();
}

int TrackTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrackTableModel::data(const QModelIndex& index, int role) const {
  // The view may still ask for a row the owner's list has already lost; the row is compared with
  // the present count before the track is fetched.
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
  // The invalid index stands for the area outside the rows. It has to accept drops too, or nothing
  // could be dropped into an empty list.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
}

QStringList TrackTableModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

bool TrackTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction /*action*/, int /*row*/,
                                      int /*column*/, const QModelIndex& /*parent*/) const {
  // Looks only at whether there are URIs, not at what they name: a dragged folder is accepted here
  // and refused in dropMimeData, once droppedFiles has left nothing.
  return data && data->hasUrls() && !owner_.adding();
}

// Dropped on a track: the files go in before it; between or below the
// tracks: at that place (the end below the last).
bool TrackTableModel::dropMimeData(const QMimeData* data, Qt::DropAction /*action*/, int row,
                                   int /*column*/, const QModelIndex& parent) {
  // Asked again, since the drop itself does not depend on canDropMimeData having been called.
  if (owner_.adding()) return false;
  const QStringList files = droppedFiles(data);
  if (files.isEmpty()) return false;
  // Qt passes row -1 for a drop right on a track, so the parent is looked at first. In the empty
  // area row is -1 as well, and goes on to addFiles unchanged.
  const int at = parent.isValid() ? parent.row() : row;
  owner_.addFiles(files, at);
  return true;
}

}  // namespace sorvik
