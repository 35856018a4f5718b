// The compilation window's columns; see source_list.h.
#include "frontends/data/pellara/source_list.h"

#include "frontends/common/forms/source_list_model.h"

namespace pellara {
namespace {

// Adapts the shared source-list helpers to the Column enum, casting column numbers straight to
// SourceColumn, so both enums must keep the same order.
frontends::SourceColumn sourceColumn(int column) {
  return static_cast<frontends::SourceColumn>(column);
}

}  // namespace

QStringList columnCaptions() {
  QStringList captions;
  for (int column = 0; column < ColumnCount; ++column)
    captions << frontends::sourceColumnCaption(sourceColumn(column));
  return captions;
}

QVariant rowDecoration(int column, bool isParent, bool isFolder, const QString& mimeType) {
  if (column != TitleColumn) return {};
  return frontends::sourceRowIcon(isParent, isFolder, mimeType);
}

// A column outside 0 to ColumnCount - 1 gets an empty QVariant, so no invalid number reaches the
// cast.
QVariant columnAlignment(int column) {
  if (column < 0 || column >= ColumnCount) return {};
  return frontends::sourceColumnAlignment(sourceColumn(column));
}

}  // namespace pellara
