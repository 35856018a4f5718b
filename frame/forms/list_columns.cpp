// Columns that show their texts whole (see list_columns.h).
#include "frame/forms/list_columns.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>

namespace frame {

int neededColumnWidth(QTreeView* view, int column) {
  const int kept = view->columnWidth(column);
  view->resizeColumnToContents(column);
  const int needed = view->columnWidth(column);
  view->setColumnWidth(column, kept);
  return needed;
}

QList<int> fitColumns(QTreeView* view, const QList<int>& widths, int fill) {
  QList<int> set;
  int others = 0;
  for (int i = 0; i < widths.size(); ++i) {
    set << std::max(widths[i], neededColumnWidth(view, i));
    if (i != fill) others += set.back();
  }
  if (fill >= 0 && fill < set.size()) {
    // The inside of the list, less a vertical scroll bar's room.
    const int inside = view->width() - 2 * view->frameWidth() -
                       view->verticalScrollBar()->sizeHint().width();
    set[fill] = std::max(set[fill], inside - others);
  }
  for (int i = 0; i < set.size(); ++i) view->setColumnWidth(i, set[i]);
  return set;
}

}  // namespace frame
