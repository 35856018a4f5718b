// The disc folder's table; see disc_folder_list.h.
#include "frontends/data/pellara/disc_folder_list.h"

#include <QMimeData>
#include <QUrl>

#include "frame/icons/suite_icons.h"
#include "frontends/common/source_folder.h"
#include "frontends/data/capacity.h"
#include "frontends/data/pellara/source_list.h"

namespace pellara {

// Shows the session's current folder from a copied list of rows, and turns edits and drops into
// calls on the session. refresh() fills rows_, which the display, the flags and renaming then
// read. Renames and drops do not alter rows_ themselves, so their outcome appears with a later
// refresh(). Drops count only for their local file URLs, and both refreshing and dropping are
// turned away while the session is adding.
QStringList localPathsOf(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  return paths;
}

DiscFolderModel::DiscFolderModel(compilation::CompilationSession& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session) {}

void DiscFolderModel::refresh() {
  // Leaving before the reset keeps the old rows on view during a run, so a refresh is needed again
  // once it has ended.
  if (session_.adding()) return;
  // The reset makes views drop their old indexes; row() does not check its range, so an index from
  // a longer list must not survive.
  beginResetModel();
  rows_.clear();
  const compilation::Folder* folder = session_.currentFolder();
  if (folder) {
    if (!folder->isDisc()) {
      DiscRow up;
      up.name = QStringLiteral("..");
      up.isFolder = up.isParent = true;
      up.typeText = frontends::folderTypeText();
      rows_.push_back(up);
    }
    for (const compilation::Folder* sub : folder->subfolders()) {
      DiscRow r;
      r.name = sub->name();
      r.isFolder = true;
      // kb stays 0 for a folder: data() leaves its size blank and shows only the sectors of its
      // totals.
      r.sectors = sub->totals().sectors;
      r.date = sub->totals().date;
      r.typeText = frontends::folderTypeText();
      rows_.push_back(r);
    }
    for (const auto& file : folder->files()) {
      DiscRow r;
      r.name = file->name;
      r.kb = file->sizeKb();
      r.sectors = file->sectors();
      r.date = file->date();
      // The call also fills r.mimeType, which data() later hands to rowDecoration.
      r.typeText = frontends::fileTypeText(file->name, &r.mimeType);
      rows_.push_back(r);
    }
  }
  endResetModel();
}

int DiscFolderModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children, so a valid parent reports none, as a flat table must.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DiscFolderModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant DiscFolderModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const DiscRow& r = row(index.row());
  if (role == Qt::DecorationRole)
    return rowDecoration(index.column(), r.isParent, r.isFolder, r.mimeType);
  if (role == Qt::TextAlignmentRole) return columnAlignment(index.column());
  // Editing gets the same value as display, so the name editor opens with the current name.
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (index.column()) {
    case TitleColumn:
      return r.name;
    case SizeColumn:
      return r.isFolder ? QString() : compilation::formatThousands(r.kb) + QStringLiteral(" KB");
    case TypeColumn:
      return r.typeText;
    case SectorsColumn:
      return r.isParent ? QString() : compilation::formatThousands(r.sectors);
    case UpdateColumn:
      return r.date;
    default:
      return {};
  }
}

bool DiscFolderModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || index.column() != TitleColumn) return false;
  const DiscRow& r = row(index.row());
  const QString name = value.toString();
  if (name == r.name) {
    // The name unchanged is a clash with itself: refused, as every clash is.
    session_.renameEntry(r.name, name, r.isFolder);
    return false;
  }
  return session_.renameEntry(r.name, name, r.isFolder);
}

QVariant DiscFolderModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return columnCaptions().value(section);
}

Qt::ItemFlags DiscFolderModel::flags(const QModelIndex& index) const {
  // The area outside the rows has no valid index; allowing drops there lets an empty disc take its
  // first files.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
  // ".." is not an entry on the disc, so its name cannot be edited.
  if (index.column() == TitleColumn && !row(index.row()).isParent) f |= Qt::ItemIsEditable;
  return f;
}

QStringList DiscFolderModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

Qt::DropActions DiscFolderModel::supportedDropActions() const {
  // A drag may propose any of these actions; dropMimeData adds the paths the same way for each and
  // does not remove the sources.
  return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

bool DiscFolderModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                      const QModelIndex&) const {
  return !session_.adding() && !localPathsOf(data).isEmpty();
}

// Every drop goes into the folder shown, whatever row it falls on.
bool DiscFolderModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                   int column, const QModelIndex& parent) {
  // Asked again at the drop itself, since a run may have started after the drag was last checked.
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  session_.addSources(localPathsOf(data));
  return true;
}

}  // namespace pellara
