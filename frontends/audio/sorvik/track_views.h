// The two lists of the track list window as tables for their views:
//  - the source list: the folders of the folder shown and its MP3, WMA and
//    WAV files (by their last four letters), each with its picture, size,
//    type and time; rows are dragged as file URIs, as the desktop's file
//    manager drags them;
//  - the track list: Track, Duration, Artist, Title and File of each track;
//    file URIs dropped on it (from the source list or the file manager)
//    become tracks where they were dropped, regular files only.
#pragma once

#include <QAbstractTableModel>

#include "frontends/common/source_folder.h"

namespace sorvik {

class AudioCdWizard;

// Whether the source list shows a file: its fourth character from the end
// is a dot and the three after it are MP3, WMA or WAV in any case.
bool listedAsAudio(const QString& name);

// The regular files among dropped URIs, in their order (folders and names
// that do not exist are skipped).
QStringList droppedFiles(const class QMimeData* data);

class AudioSourceModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { TitleColumn, SizeColumn, TypeColumn, UpdateColumn, ColumnCount };
  explicit AudioSourceModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // Lists a folder below a place; false when it cannot be listed (no rows).
  bool list(const QString& path, const QString& placePath);
  const frontends::SourceFolder& folder() const { return folder_; }
  const frontends::SourceRow& row(int index) const { return rows_[std::size_t(index)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
  QMimeData* mimeData(const QModelIndexList& indexes) const override;

 private:
  frontends::SourceFolder folder_;
  std::vector<frontends::SourceRow> rows_;
};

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
