// The rows of the source list (lvSourceItems) as a table for the view:
// Title, Size, Type, Sectors and Update, each row with its picture; rows are
// dragged as file URIs, the way the desktop's file manager drags them.
#pragma once

#include <QAbstractTableModel>

#include "frontends/common/source_folder.h"

namespace pellara {

// The five columns both lists of the compilation window show.
enum Column { TitleColumn, SizeColumn, TypeColumn, SectorsColumn, UpdateColumn, ColumnCount };
QStringList columnCaptions();
// What both lists show of a row besides its texts: its picture (in the
// title column) and the alignment of its column.
QVariant rowDecoration(int column, bool isParent, bool isFolder, const QString& mimeType);
QVariant columnAlignment(int column);

class SourceListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit SourceListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // Lists a folder below a place; false when it cannot be listed (no rows).
  bool list(const QString& path, const QString& placePath);
  const frontends::SourceFolder& folder() const { return folder_; }
  const frontends::SourceRow& row(int index) const { return folder_.rows()[std::size_t(index)]; }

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
};

}  // namespace pellara
