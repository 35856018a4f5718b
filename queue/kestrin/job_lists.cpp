// The job lists of the main window: one per robot and one for History, each
// row with its job's state picture; the job menu on a right click, and the
// Delete key. The menu enables what the manager's rules allow for the row;
// the list of a robot whose job is being canceled takes no action until the
// job has ended.
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "frame/forms/list_columns.h"
#include "queue/kestrin/job_rows.h"
#include "queue/kestrin/main_form.h"
#include "queue/kestrin/pictures.h"

namespace kestrin {
namespace {

constexpr int kSerialRole = Qt::UserRole;
constexpr int kFitRows = 200;
constexpr const char* kWidthsProperty = "layoutWidths";

std::uint64_t serialOf(const QTreeWidgetItem* row) {
  return row ? row->data(0, kSerialRole).toULongLong() : 0;
}

bool hasCancelingJob(const RobotQueue& queue) {
  return std::any_of(queue.JobList.begin(), queue.JobList.end(),
                     [](const auto& job) { return job->rec.status() == JobStatus::Canceling; });
}

}  // namespace

void TfrmMain::buildJobMenu() {
  popJobOperation = new QMenu(this);
  popProcess = popJobOperation->addAction(QStringLiteral("Process"));
  popContinue = popJobOperation->addAction(QStringLiteral("Continue"));
  popCancel = popJobOperation->addAction(QStringLiteral("Cancel"));
  popDelete = popJobOperation->addAction(QStringLiteral("Delete"));
  popDelete->setShortcut(QKeySequence::Delete);
}

QTreeWidget* TfrmMain::createJobList(const RobotQueue& queue) {
  auto* list = new QTreeWidget;
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(queue.isHistory() ? QAbstractItemView::ExtendedSelection
                                           : QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setHeaderLabels(queue.isHistory() ? historyListCaptions() : robotListCaptions());
  list->header()->setSectionsClickable(false);
  // Columns fit the texts of the rows around those shown, not of every row
  // of a queue of thousands.
  list->header()->setResizeContentsPrecision(kFitRows);
  const QList<int> widths = mainListWidths(queue.isHistory(), list->header()->defaultSectionSize());
  for (int i = 0; i < widths.size(); ++i) list->setColumnWidth(i, widths[i]);
  list->setProperty(kWidthsProperty, QVariant::fromValue(widths));
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
    if (QTreeWidgetItem* row = list->itemAt(at))
      BuildJobMenu(row, list->viewport()->mapToGlobal(at));
  });
  list->installEventFilter(this);
  if (queue.isHistory()) {
    // The history is read a page at a time: the next older page comes when
    // the list is scrolled to its end.
    QScrollBar* bar = list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
      if (value == bar->maximum() && manager_.queues().historyUnread() > 0)
        manager_.queues().readMoreHistory();
    });
  }
  return list;
}

QTreeWidget* TfrmMain::jobList(const std::string& robotId) const {
  const auto it = robotLists_.find(robotId);
  return it == robotLists_.end() ? nullptr : it->second;
}

QTreeWidget* TfrmMain::currentJobList() const {
  return qobject_cast<QTreeWidget*>(jobLists->currentWidget());
}

void TfrmMain::showJob(Job* job) {
  if (!job->robot) return;
  QTreeWidget* list = jobList(job->robot->szAutoloaderKey);
  if (!list) return;
  auto it = jobRows_.find(job);
  if (it == jobRows_.end()) {
    // The row goes where the job stands in its queue's order (a job listed
    // last goes last at once).
    int index = list->topLevelItemCount();
    if (job->robot->JobList.empty() || job->robot->JobList.back().get() != job) {
      index = 0;
      for (const auto& j : job->robot->JobList) {
        if (j.get() == job) break;
        if (jobRows_.count(j.get())) ++index;
      }
    }
    it = jobRows_.emplace(job, newJobRow(*job)).first;
    list->insertTopLevelItem(index, it->second);
  } else {
    showJobRow(*job, it->second);
  }
  // A list takes no action while a job of it is being canceled (dropJob
  // enables it again); only a change to or from Canceling can alter that.
  if (job->rec.status() == JobStatus::Canceling)
    list->setEnabled(false);
  else if (!list->isEnabled())
    list->setEnabled(!hasCancelingJob(*job->robot));
  fitJobListSoon(list);
}

// The rows of every job of a new list, in list order, added as one batch:
// a start lists thousands, and a row added alone looks for its place among
// the rows before it.
void TfrmMain::showJobs(QTreeWidget* list, const RobotQueue& queue) {
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(queue.JobList.size()));
  for (const auto& job : queue.JobList) {
    const auto [it, added] = jobRows_.emplace(job.get(), nullptr);
    if (!added) continue;
    it->second = newJobRow(*job);
    rows << it->second;
  }
  list->addTopLevelItems(rows);
  list->setEnabled(!hasCancelingJob(queue));
  fitJobListSoon(list);
}

QTreeWidgetItem* TfrmMain::newJobRow(const Job& job) {
  auto* row = new QTreeWidgetItem;
  row->setData(0, kSerialRole, QVariant::fromValue<qulonglong>(job.serial));
  showJobRow(job, row);
  return row;
}

void TfrmMain::showJobRow(const Job& job, QTreeWidgetItem* row) {
  const QStringList texts = mainRowTexts(job);
  for (int i = 0; i < texts.size(); ++i) row->setText(i, texts[i]);
  row->setIcon(0, jobPicture(job));
  // History has no Status column: the title's tip tells how the job ended.
  row->setToolTip(0, job.robot && job.robot->isHistory()
                         ? QStringLiteral("%1 (%2)").arg(texts.value(0), statusText(job))
                         : texts.value(0));
}

// Each column as wide as the layout gives it, or as its texts need; the
// title takes what the others leave.
void TfrmMain::fitJobList(QTreeWidget* list) {
  frame::fitColumns(list, list->property(kWidthsProperty).value<QList<int>>(), 0);
}

void TfrmMain::fitJobListSoon(QTreeWidget* list) {
  const bool first = listsToFit_.empty();
  listsToFit_.insert(list);
  if (!first) return;
  QTimer::singleShot(0, this, [this] {
    const std::set<QTreeWidget*> lists = std::move(listsToFit_);
    listsToFit_.clear();
    for (QTreeWidget* l : lists)
      if (std::any_of(robotLists_.begin(), robotLists_.end(),
                      [l](const auto& entry) { return entry.second == l; }))
        fitJobList(l);
  });
}

void TfrmMain::dropJob(Job* job) {
  const auto it = jobRows_.find(job);
  if (it == jobRows_.end()) return;
  QTreeWidgetItem* row = it->second;
  jobRows_.erase(it);
  QTreeWidget* list = row->treeWidget();
  if (!list) return;
  delete list->takeTopLevelItem(list->indexOfTopLevelItem(row));
  // The list takes actions again once its canceled job has left.
  if (job->robot) {
    const bool canceling = std::any_of(
        job->robot->JobList.begin(), job->robot->JobList.end(),
        [job](const auto& j) { return j.get() != job && j->rec.status() == JobStatus::Canceling; });
    list->setEnabled(!canceling);
  }
}

// The menu of a row: the entries its job allows now.
void TfrmMain::BuildJobMenu(QTreeWidgetItem* row, const QPoint& at) {
  MenuJobRow = serialOf(row);
  const QueueManager::JobMenu allowed = manager_.jobMenu(MenuJobRow);
  popProcess->setEnabled(allowed.process);
  popContinue->setEnabled(allowed.cont);
  popCancel->setEnabled(allowed.cancel);
  popDelete->setEnabled(allowed.remove);
  QAction* chosen = popJobOperation->exec(at);
  const std::uint64_t serial = MenuJobRow;
  MenuJobRow = 0;
  if (chosen == popProcess)
    manager_.popProcessClick(serial);
  else if (chosen == popContinue)
    manager_.popContinueClick(serial);
  else if (chosen == popCancel)
    manager_.popCancelClick(serial);
  else if (chosen == popDelete)
    popDeleteClick();
}

// "Delete" acts on the selected rows of the shown list, in list order.
void TfrmMain::popDeleteClick() { manager_.popDeleteClick(selectedJobs()); }

std::vector<std::uint64_t> TfrmMain::selectedJobs() const {
  std::vector<std::uint64_t> serials;
  const QTreeWidget* list = currentJobList();
  if (!list) return serials;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list->topLevelItem(i);
    if (row->isSelected()) serials.push_back(serialOf(row));
  }
  return serials;
}

}  // namespace kestrin
