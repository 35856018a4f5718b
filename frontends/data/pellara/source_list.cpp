// The source list's table; see source_list.h.
#include "frontends/data/pellara/source_list.h"

#include <QMimeData>
#include <QUrl>
#include <set>

#include "frame/icons/suite_icons.h"
#include "frame/language.h"
#include "frontends/data/capacity.h"

namespace pellara {

QStringList columnCaptions() {
  const frame::LanguageSetup& l = frame::currentLanguage();
  auto text = [&](const char* key, const char* fallback) {
    return QString::fromStdString(frame::languageText(l.suiteIniPath, l.section, key, fallback));
  };
  return {text("Explorer.ListColumn.Title.Caption", "Title"),
          text("Explorer.ListColumn.Size.Caption", "Size"),
          text("Explorer.ListColumn.Type.Caption", "Type"),
          text("Explorer.ListColumn.Sector.Caption", "Sector"),
          text("Explorer.ListColumn.Update.Caption", "Update")};
}

QVariant rowDecoration(int column, bool isParent, bool isFolder, const QString& mimeType) {
  if (column != TitleColumn) return {};
  if (isParent) return icons::parentFolder();
  return isFolder ? icons::folder() : icons::fileOfType(mimeType);
}

QVariant columnAlignment(int column) {
  if (column != SizeColumn && column != SectorsColumn) return {};
  return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
}

bool SourceListModel::list(const QString& path, const QString& placePath) {
  beginResetModel();
  const bool listed = folder_.list(path, placePath);
  endResetModel();
  return listed;
}

int SourceListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(folder_.rows().size());
}

int SourceListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant SourceListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const frontends::SourceRow& r = row(index.row());
  if (role == Qt::DecorationRole)
    return rowDecoration(index.column(), r.isParent, r.isFolder, r.mimeType);
  if (role == Qt::TextAlignmentRole) return columnAlignment(index.column());
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case TitleColumn:
      return r.name;
    case SizeColumn:
      return r.isFolder ? QString()
                        : compilation::formatThousands(r.sizeKb()) + QStringLiteral(" KB");
    case TypeColumn:
      return r.typeText;
    case SectorsColumn:
      return r.isFolder ? QString() : compilation::formatThousands(r.sectors());
    case UpdateColumn:
      return r.isParent ? QString() : r.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
      return {};
  }
}

QVariant SourceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return columnCaptions().value(section);
}

Qt::ItemFlags SourceListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!row(index.row()).isParent) f |= Qt::ItemIsDragEnabled;
  return f;
}

QStringList SourceListModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* SourceListModel::mimeData(const QModelIndexList& indexes) const {
  std::set<int> rows;
  for (const QModelIndex& index : indexes)
    if (index.isValid() && !row(index.row()).isParent) rows.insert(index.row());
  QList<QUrl> urls;
  for (int r : rows) urls << QUrl::fromLocalFile(row(r).path);
  auto* data = new QMimeData;
  data->setUrls(urls);
  return data;
}

}  // namespace pellara
