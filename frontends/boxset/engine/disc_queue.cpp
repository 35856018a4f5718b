// The run monitor's queue; see disc_queue.h.
#include "frontends/boxset/engine/disc_queue.h"

#include <algorithm>

namespace boxset {

void DiscQueue::clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

int DiscQueue::addBlank(const std::string& device) {
  QueuedDisc blank;
  blank.device = device;
  // A row in Error is overwritten whole, so its disc falls back to -1 and its copy to 0, and the
  // blank inherits that place in the queue. With rows Burning, Error, Waiting the new blank
  // becomes row 1 and nothing is appended.
  for (int i = 0; i < size(); ++i)
    if (rows_[std::size_t(i)].status == QueuedDisc::Status::Error) {
      set(i, blank);
      return i;
    }
  // The insert is announced before the vector grows, so size() is still the new row's index here;
  // with two rows it announces row 2, and size() - 1 gives 2 afterwards.
  beginInsertRows({}, size(), size());
  rows_.push_back(blank);
  endInsertRows();
  return size() - 1;
}

int DiscQueue::find(const std::string& device) const {
  for (int i = 0; i < size(); ++i)
    if (rows_[std::size_t(i)].device == device) return i;
  return -1;
}

int DiscQueue::count(QueuedDisc::Status status) const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(),
                                        [&](const QueuedDisc& r) { return r.status == status; }));
}

// The index must exist: a -1 from find() turns into a huge size_t and at() throws.
void DiscQueue::set(int i, const QueuedDisc& row) {
  rows_.at(std::size_t(i)) = row;
  emit dataChanged(index(i, 0), index(i, ColumnCount - 1));
}

// Edits a copy and stores it through set(), so attached views are told of the change.
void DiscQueue::setStatus(int i, QueuedDisc::Status status) {
  QueuedDisc row = rows_.at(std::size_t(i));
  row.status = status;
  set(i, row);
}

// An index outside the table is ignored, so -1 does nothing. Later rows move up by one, so row
// numbers kept from before the call no longer fit.
void DiscQueue::remove(int i) {
  if (i < 0 || i >= size()) return;
  beginRemoveRows({}, i, i);
  rows_.erase(rows_.begin() + i);
  endRemoveRows();
}

int DiscQueue::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : size(); }

int DiscQueue::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QString DiscQueue::statusText(QueuedDisc::Status status, const QString& errorWord) {
  switch (status) {
    case QueuedDisc::Status::Waiting:
      return QStringLiteral("Waiting");
    case QueuedDisc::Status::Burning:
      return QStringLiteral("Burning");
    case QueuedDisc::Status::BurntWaiting:
      return QStringLiteral("Burnt Waiting");
    case QueuedDisc::Status::Printing:
      return QStringLiteral("Printing");
    case QueuedDisc::Status::Error:
      break;
  }
  return errorWord.isEmpty() ? QStringLiteral("Error") : errorWord;
}

QVariant DiscQueue::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= size() || role != Qt::DisplayRole) return {};
  const QueuedDisc& r = rows_[std::size_t(index.row())];
  switch (index.column()) {
    case ColDevice:
      return QString::fromStdString(r.device);
    case ColLabeling:
      return QString::fromStdString(r.labeling.string());
    case ColDisc:
      // Set disc index 0 shows as "0", unlike the set list, which numbers from 1; -1 gives an
      // empty cell.
      return r.disc < 0 ? QString() : QString::number(r.disc);
    case ColCopy:
      return r.copy <= 0 ? QString() : QString::number(r.copy);
    case ColStatus:
      return statusText(r.status, errorWord);
    default:
      return {};
  }
}

QVariant DiscQueue::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // The titles stand in the order of the Column enum, which indexes them.
  static const char* const titles[] = {"Device Name", "Labeling", "Disc #", "Copy #", "Status"};
  return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}

}  // namespace boxset
