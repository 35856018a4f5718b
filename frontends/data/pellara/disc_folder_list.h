// The contents of the disc folder the compilation window shows
// (lvDiscFolder), as a table: ".." first (except on the disc itself), the
// subfolders, then the files in the order they were added. Names are edited
// in place (a rename of the entry on the disc), and file URIs dropped on it
// (from the source list or the desktop's file manager) are added to the
// folder.
//
// The table holds a copy of the folder's rows, taken when the owner says the
// compilation changed: it never reads the compilation while an adding run
// works on it.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "frontends/data/compilation_session.h"

namespace pellara {

struct DiscRow {
  QString name;
  bool isFolder = false;
  bool isParent = false;
  std::uint64_t kb = 0;
  std::uint64_t sectors = 0;
  QString date;
  QString mimeType;
  QString typeText;
};

// The local paths of the file URIs a drop carries.
QStringList localPathsOf(const QMimeData* data);

class DiscFolderModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DiscFolderModel(compilation::CompilationSession& session, QObject* parent = nullptr);

  void refresh();
  const DiscRow& row(int index) const { return rows_[std::size_t(index)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  Qt::DropActions supportedDropActions() const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

 private:
  compilation::CompilationSession& session_;
  std::vector<DiscRow> rows_;
};

}  // namespace pellara
