// The five columns both lists of the compilation window show (the source
// list, a frontends::SourceListModel, and the disc folder's list), and what
// the disc folder's list shows of a row besides its texts.
#pragma once

#include <QStringList>
#include <QVariant>

#include "frontends/common/forms/source_list_model.h"

namespace pellara {

// In the order of frontends::SourceColumn.
enum Column { TitleColumn, SizeColumn, TypeColumn, SectorsColumn, UpdateColumn, ColumnCount };
QStringList columnCaptions();
// A row's picture (in the title column) and the alignment of its column.
QVariant rowDecoration(int column, bool isParent, bool isFolder, const QString& mimeType);
QVariant columnAlignment(int column);

}  // namespace pellara
