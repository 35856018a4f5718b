// The hidden queue window.
#include "queue/kestrin/queue_window.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "queue/kestrin/job_rows.h"

namespace kestrin {

// Keeps one tree list per queue in step with the queue data. The constructor adds tabs for the
// queues already there, then connects to the signals that bring later queues and job changes. Each
// new tab fills itself through showJob, which creates a job's row on first sight and afterwards
// only rewrites its texts.
TfrmQueueData::TfrmQueueData(QueueData& queues, QStringList captions, QWidget* parent)
    : QWidget(parent), queues_(queues), captions_(std::move(captions)) {
  pgctlQueues = new QTabWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pgctlQueues);
  for (const auto& queue : queues_.robots()) addTab(queue.get());
  connect(&queues_, &QueueData::robotAdded, this, [this](RobotQueue* q) { addTab(q); });
  connect(&queues_, &QueueData::jobAdded, this, [this](Job* j) { showJob(j); });
  connect(&queues_, &QueueData::jobChanged, this, [this](Job* j) { showJob(j); });
  connect(&queues_, &QueueData::jobRemoving, this, [this](Job* j) { dropJob(j); });
}

QTreeWidget* TfrmQueueData::tabList(const std::string& id) const {
  const auto it = tabs_.find(id);
  return it == tabs_.end() ? nullptr : it->second;
}

void TfrmQueueData::addTab(RobotQueue* queue) {
  if (tabs_.count(queue->szAutoloaderKey)) return;
  auto* list = new QTreeWidget;
  list->setRootIsDecorated(false);
  list->setColumnCount(captions_.size());
  list->setHeaderLabels(captions_);
  list->setSelectionMode(queue->isHistory() ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
  pgctlQueues->addTab(list, QString::fromStdString(queue->szAutoloaderKey));
  // Must come before the loop: showJob finds the list through tabs_ and adds no row without it.
  tabs_[queue->szAutoloaderKey] = list;
  for (const auto& job : queue->JobList) showJob(job.get());
}

void TfrmQueueData::showJob(Job* job) {
  if (!job->robot) return;
  QTreeWidget* list = tabList(job->robot->szAutoloaderKey);
  if (!list) return;
  auto it = rows_.find(job);
  if (it == rows_.end()) {
    auto* row = new QTreeWidgetItem;
    if (job->robot->isHistory()) {
      // Where it stands in the history: a newly ended job on top, an older
      // page read on demand below.
      int index = 0;
      // Only jobs ahead that already have rows count, so the index fits a partly filled list: with
      // A, B, C queued and only A shown, C goes to 1, and B later also to 1, between them.
      for (const auto& j : job->robot->JobList) {
        if (j.get() == job) break;
        if (rows_.count(j.get())) ++index;
      }
      list->insertTopLevelItem(index, row);
    } else {
      list->addTopLevelItem(row);
    }
    it = rows_.emplace(job, row).first;
  }
  const QStringList texts = queueRowTexts(*job);
  for (int i = 0; i < texts.size(); ++i) it->second->setText(i, texts[i]);
}

void TfrmQueueData::dropJob(Job* job) {
  const auto it = rows_.find(job);
  if (it == rows_.end()) return;
  QTreeWidgetItem* row = it->second;
  // Rows are keyed by job address, so a stale entry could be mistaken for a later job's row.
  rows_.erase(it);
  // Taking the item passes its ownership here, and the temporary pointer deletes it.
  if (QTreeWidget* list = row->treeWidget())
    std::unique_ptr<QTreeWidgetItem>(list->takeTopLevelItem(list->indexOfTopLevelItem(row)));
}

}  // namespace kestrin
