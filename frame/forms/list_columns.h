// Columns of the suite's report lists that never cut their texts: each
// column is as wide as the layout gives it, or wider when its caption or one
// of its texts needs more, in the window's own font.
#pragma once

#include <QList>

class QTreeView;

namespace frame {

// The width column `column` needs to show its caption and every one of its
// texts (with its pictures) whole.
int neededColumnWidth(QTreeView* view, int column);

// Gives each column the larger of `widths[i]` and what it needs; the column
// `fill` (if any, else none) then takes what the others leave of the list's
// inside, but never less than it needs. Returns the widths set.
QList<int> fitColumns(QTreeView* view, const QList<int>& widths, int fill = -1);

}  // namespace frame
