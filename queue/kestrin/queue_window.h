// TfrmQueueData, the queue window that is never shown: one tab per queue
// (caption = robot id, or "History") holding every job of the queue with
// all 14 columns. It follows the queues through their signals.
#pragma once

#include <QWidget>
#include <map>

#include "queue/model/queue_data.h"

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrin {

class TfrmQueueData : public QWidget {
  Q_OBJECT
 public:
  TfrmQueueData(QueueData& queues, QStringList captions, QWidget* parent = nullptr);

  QTabWidget* pgctlQueues;
  // The list of a queue's tab, or null.
  QTreeWidget* tabList(const std::string& id) const;

 private:
  void addTab(RobotQueue* queue);
  void showJob(Job* job);
  void dropJob(Job* job);

  QueueData& queues_;
  QStringList captions_;
  std::map<std::string, QTreeWidget*> tabs_;
  std::map<const Job*, QTreeWidgetItem*> rows_;
};

}  // namespace kestrin
