// The run monitor: the box-set run's queue of copies in the robot, one row
// per blank disc from the moment it is found in a writer until it leaves
// the robot, in the order the blanks were found. Row 0 is the head: only
// the head goes on to the printer or out of its writer, so the copies leave
// in the order they were given. Devices are compared by their whole names.
//
// A table model ("Device Name", "Labeling", "Disc #", "Copy #", "Status"),
// widget-free; never shown by the program, kept as the engine's table.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

namespace boxset {

struct QueuedDisc {
  enum class Status { Waiting, Burning, BurntWaiting, Printing, Error };
  std::string device;              // the writer's drive, then the printer's name
  std::filesystem::path labeling;  // its set disc's label bitmap, empty: not printed
  int disc = -1;                   // set disc index (from 0), -1 before it is given one
  int copy = 0;                    // the copy number of that set disc
  Status status = Status::Waiting;
};

class DiscQueue : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { ColDevice, ColLabeling, ColDisc, ColCopy, ColStatus, ColumnCount };

  explicit DiscQueue(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void clear();
  int size() const { return static_cast<int>(rows_.size()); }
  const QueuedDisc& row(int i) const { return rows_.at(std::size_t(i)); }
  // A blank disc found in `device`: the first row whose copy failed takes
  // it, else a row is appended. Returns the row.
  int addBlank(const std::string& device);
  // The row whose device is `device` (whole name), -1 when none.
  int find(const std::string& device) const;
  int count(QueuedDisc::Status status) const;
  void set(int i, const QueuedDisc& row);
  void setStatus(int i, QueuedDisc::Status status);
  void remove(int i);

  // ---- the table
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  static QString statusText(QueuedDisc::Status status, const QString& errorWord = {});

  QString errorWord = QStringLiteral("Error");

 private:
  std::vector<QueuedDisc> rows_;
};

}  // namespace boxset
