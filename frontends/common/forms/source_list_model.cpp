// The source browser's list; see source_list_model.h.
#include "frontends/common/forms/source_list_model.h"

#include <QMimeData>
#include <QUrl>
#include <set>

#include "frame/icons/suite_icons.h"
#include "frame/language.h"
#include "suite/disc_capacity.h"

namespace frontends {
namespace {

// Turns one listed folder into a table for a Qt view. list() reads the folder through SourceFolder
// and copies the rows that pass the rules into rows_; the cells, flags and drag data are then
// answered from that copy. A column number is an index into rules_.columns, so that vector fixes
// both which columns show and their order. Row numbers and row references hold only until the next
// list().
QString thousands(std::uint64_t value) { return QString::fromStdString(suite::thousands(value)); }

QString cellText(const SourceRow& r, SourceColumn column) {
  switch (column) {
    case SourceColumn::Title:
      return r.name;
    case SourceColumn::Size:
      // A folder's size and sector cells stay blank rather than showing a zero.
      return r.isFolder ? QString() : thousands(r.sizeKb()) + QStringLiteral(" KB");
    case SourceColumn::Type:
      return r.typeText;
    case SourceColumn::Sectors:
      return r.isFolder ? QString() : thousands(r.sectors());
    case SourceColumn::Update:
      return r.isParent ? QString() : r.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  }
  return {};
}

}  // namespace

QString sourceColumnCaption(SourceColumn column) {
  const frame::LanguageSetup& l = frame::currentLanguage();
  // Looks the caption up in the current language's section of the suite's ini file, with the
  // English word as the fallback. The language is asked for at each call and not stored here.
  auto text = [&](const char* key, const char* fallback) {
    return QString::fromStdString(frame::languageText(l.suiteIniPath, l.section, key, fallback));
  };
  switch (column) {
    case SourceColumn::Title:
      return text("Explorer.ListColumn.Title.Caption", "Title");
    case SourceColumn::Size:
      return text("Explorer.ListColumn.Size.Caption", "Size");
    case SourceColumn::Type:
      return text("Explorer.ListColumn.Type.Caption", "Type");
    case SourceColumn::Sectors:
      return text("Explorer.ListColumn.Sector.Caption", "Sector");
    case SourceColumn::Update:
      return text("Explorer.ListColumn.Update.Caption", "Update");
  }
  return {};
}

QVariant sourceColumnAlignment(SourceColumn column) {
  // An empty variant leaves the alignment to the view.
  if (column != SourceColumn::Size && column != SourceColumn::Sectors) return {};
  return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
}

QIcon sourceRowIcon(bool isParent, bool isFolder, const QString& mimeType) {
  // Tested before isFolder, so a row with both flags set gets the parent picture.
  if (isParent) return icons::parentFolder();
  return isFolder ? icons::folder() : icons::fileOfType(mimeType);
}

SourceListModel::SourceListModel(Rules rules, QObject* parent)
    : QAbstractTableModel(parent), rules_(std::move(rules)) {}

bool SourceListModel::list(const QString& path, const QString& placePath) {
  // The reset encloses the change of both folder_ and rows_, so a view never reads a half-changed
  // table. It is ended on a failed listing too.
  beginResetModel();
  const bool listed = folder_.list(path, placePath);
  rows_.clear();
  for (const SourceRow& r : folder_.rows())
    if (r.isFolder || r.isParent || !rules_.listsFile || rules_.listsFile(r.name))
      rows_.push_back(r);
  endResetModel();
  return listed;
}

// With the columns Title, Size, Type, asking for Type gives 2 and asking for Update gives -1. The
// result must be checked before it is used as an index where a column may be absent.
int SourceListModel::columnOf(SourceColumn column) const {
  for (std::size_t i = 0; i < rules_.columns.size(); ++i)
    if (rules_.columns[i] == column) return static_cast<int>(i);
  return -1;
}

int SourceListModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children. Answering 0 for a valid parent keeps a tree view from finding the whole
  // table again below each row.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SourceListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rules_.columns.size());
}

QVariant SourceListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const SourceRow& r = row(index.row());
  const SourceColumn column = rules_.columns[std::size_t(index.column())];
  if (role == Qt::DecorationRole && column == SourceColumn::Title)
    return sourceRowIcon(r.isParent, r.isFolder, r.mimeType);
  if (role == Qt::TextAlignmentRole) return sourceColumnAlignment(column);
  if (role != Qt::DisplayRole) return {};
  return cellText(r, column);
}

QVariant SourceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // The section is a bare number, not a checked model index, so its range is tested before it
  // indexes the columns.
  if (section < 0 || section >= columnCount()) return {};
  return sourceColumnCaption(rules_.columns[std::size_t(section)]);
}

// Both flags() and mimeData() ask this, so the rows that can start a drag and the rows handed over
// follow the same rule.
bool SourceListModel::dragged(const SourceRow& r) const {
  return !r.isParent && (rules_.dragsFolders || !r.isFolder);
}

Qt::ItemFlags SourceListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (dragged(row(index.row()))) f |= Qt::ItemIsDragEnabled;
  return f;
}

QStringList SourceListModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* SourceListModel::mimeData(const QModelIndexList& indexes) const {
  // A selected row arrives as one index for each of its cells. The set reduces five cells of row 3
  // to a single entry and puts the files in row order.
  std::set<int> rows;
  // Checked again here because a selection may mix rows that can be dragged with ".." or folders
  // that cannot.
  for (const QModelIndex& index : indexes)
    if (index.isValid() && dragged(row(index.row()))) rows.insert(index.row());
  QList<QUrl> urls;
  for (int r : rows) urls << QUrl::fromLocalFile(row(r).path);
  // The caller takes ownership of the returned object.
  auto* data = new QMimeData;
  data->setUrls(urls);
  return data;
}

}  // namespace frontends
