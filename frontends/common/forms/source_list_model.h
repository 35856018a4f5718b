// The list of a source browser (the data-disc and audio-CD windows) as a
// table for its view: the rows of one folder that the program lists, each
// with its picture, in the columns it shows, captioned from the suite's
// language texts. Rows are dragged as file URIs, the way the desktop's file
// manager drags them.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <functional>
#include <vector>

#include "frontends/common/source_folder.h"

namespace frontends {

enum class SourceColumn { Title, Size, Type, Sectors, Update };

// "Title", "Size", "Type", "Sector", "Update" (or the suite language's).
QString sourceColumnCaption(SourceColumn column);
// Sizes and sectors stand to the right; the other columns have no alignment.
QVariant sourceColumnAlignment(SourceColumn column);
// The picture of a row's title: "..", a folder, or a file by its MIME type.
QIcon sourceRowIcon(bool isParent, bool isFolder, const QString& mimeType);

class SourceListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Rules {
    std::vector<SourceColumn> columns;
    // The files listed, by name (folders and ".." always are); every file
    // when empty.
    std::function<bool(const QString& name)> listsFile;
    // Whether folders are dragged as well as files (".." never is).
    bool dragsFolders = true;
  };

  explicit SourceListModel(Rules rules, QObject* parent = nullptr);

  // Lists a folder below a place; false when it cannot be listed (no rows).
  bool list(const QString& path, const QString& placePath);
  const SourceFolder& folder() const { return folder_; }
  const SourceRow& row(int index) const { return rows_[std::size_t(index)]; }
  // The view's column of `column`; -1 where it is not shown.
  int columnOf(SourceColumn column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
  QMimeData* mimeData(const QModelIndexList& indexes) const override;

 private:
  bool dragged(const SourceRow& row) const;

  Rules rules_;
  SourceFolder folder_;
  std::vector<SourceRow> rows_;
};

}  // namespace frontends
