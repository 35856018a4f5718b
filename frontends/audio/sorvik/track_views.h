// The two lists of the track list window as tables for their views:
//  - the source list (a frontends::SourceListModel): the folders of the
//    folder shown and its MP3, WMA and WAV files (by their last four
//    letters), each with its picture, size, type and time; its files are
//    dragged as file URIs, as the desktop's file manager drags them;
//  - the track list: Track, Duration, Artist, Title and File of each track;
//    file URIs dropped on it (from the source list or the file manager)
//    become tracks where they were dropped, regular files only.
#pragma once

#include <QAbstractTableModel>

#include "frontends/common/forms/source_list_model.h"

namespace sorvik {

class AudioCdWizard;

// Whether the source list shows a file: its fourth character from the end
// is a dot and the three after it are MP3, WMA or WAV in any case.
bool listedAsAudio(const QString& name);

// The regular files among dropped URIs, in their order (folders and names
// that do not exist are skipped).
QStringList droppedFiles(const class QMimeData* data);

// The source list's model: Title, Size, Type and Update of the listed rows.
frontends::SourceListModel* makeAudioSourceModel(QObject* parent);

class TrackTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { TrackColumn, DurationColumn, ArtistColumn, TitleColumn, FileColumn, ColumnCount };
  explicit TrackTableModel(AudioCdWizard& owner, QObject* parent = nullptr);

  QString columnCaption(int column) const;
  void refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

 private:
  AudioCdWizard& owner_;
};

}  // namespace sorvik
