// The robot list of the main window: one entry per robot with its picture
// (model group, online or offline) and History; the selected entry brings
// its job list forward and stays visibly selected when the list loses the
// focus. A robot is renamed in place (double click or F2); an offline robot
// is removed from the list by its menu or the Delete key.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <functional>

#include "queue/kestrin/main_form.h"
#include "queue/kestrin/pictures.h"

namespace kestrin {
namespace {

// Hands a typed robot name to the form instead of writing it into the
// entry: the entry shows the name the manager accepted.
class RenameDelegate : public QStyledItemDelegate {
 public:
  RenameDelegate(std::function<void(int, const QString&)> renamed, QObject* parent)
      : QStyledItemDelegate(parent), renamed_(std::move(renamed)) {}

  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    if (const auto* line = qobject_cast<QLineEdit*>(editor)) renamed_(index.row(), line->text());
  }

 private:
  std::function<void(int, const QString&)> renamed_;
};

}  // namespace

void TfrmMain::buildRobotList() {
  lvQueue = new QListWidget;
  lvQueue->setFixedWidth(112);
  lvQueue->setViewMode(QListView::IconMode);
  lvQueue->setIconSize(QSize(48, 48));
  lvQueue->setFlow(QListView::TopToBottom);
  lvQueue->setWrapping(false);
  lvQueue->setMovement(QListView::Static);
  lvQueue->setResizeMode(QListView::Adjust);
  // Room for the picture and three lines of the robot's name.
  lvQueue->setGridSize(QSize(100, 48 + 3 * lvQueue->fontMetrics().lineSpacing() + 12));
  lvQueue->setWordWrap(true);
  lvQueue->setSpacing(2);
  lvQueue->setSelectionMode(QAbstractItemView::SingleSelection);
  lvQueue->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  lvQueue->setContextMenuPolicy(Qt::CustomContextMenu);
  // The selection keeps its colours when the list loses the focus.
  QPalette palette = lvQueue->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  lvQueue->setPalette(palette);
  lvQueue->setItemDelegate(new RenameDelegate(
      [this](int row, const QString& text) { robotEdited(row, text); }, lvQueue));
  connect(lvQueue, &QListWidget::currentItemChanged, this, [this] { lvQueueSelectItem(); });
  connect(lvQueue, &QWidget::customContextMenuRequested, this, &TfrmMain::lvQueueMouseDown);
  lvQueue->installEventFilter(this);
}

std::string TfrmMain::robotIdOf(const QListWidgetItem* item) const {
  return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}

void TfrmMain::lvQueueSelectItem() {
  QListWidgetItem* item = lvQueue->currentItem();
  if (!item) return;
  const std::string id = robotIdOf(item);
  if (auto it = robotLists_.find(id); it != robotLists_.end())
    jobLists->setCurrentWidget(it->second);
  clearProgress();
  manager_.selectRobot(id);
}

void TfrmMain::showSelectedRobot(const QString& robotId) {
  if (auto it = robotEntries_.find(robotId.toStdString()); it != robotEntries_.end())
    lvQueue->setCurrentItem(it->second);
}

void TfrmMain::addRobotEntry(RobotQueue* queue) {
  const std::string& id = queue->szAutoloaderKey;
  if (robotEntries_.count(id) || manager_.robotRemoved(id)) return;
  // History stays the last entry.
  const auto history = robotEntries_.find(kHistoryName);
  auto* item = new QListWidgetItem;
  if (history != robotEntries_.end() && !queue->isHistory())
    lvQueue->insertItem(lvQueue->row(history->second), item);
  else
    lvQueue->addItem(item);
  item->setData(Qt::UserRole, QString::fromStdString(id));
  item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
  if (!queue->isHistory()) item->setFlags(item->flags() | Qt::ItemIsEditable);
  robotEntries_[id] = item;
  if (!robotLists_.count(id)) {
    QTreeWidget* list = createJobList(*queue);
    jobLists->addWidget(list);
    robotLists_[id] = list;
    showJobs(list, *queue);
  }
  showRobotEntry(queue);
}

void TfrmMain::showRobotEntry(RobotQueue* queue) {
  const auto it = robotEntries_.find(queue->szAutoloaderKey);
  if (it == robotEntries_.end()) return;
  QListWidgetItem* item = it->second;
  item->setText(QString::fromStdString(queue->szCallName));
  item->setIcon(robotPicture(*queue));
  QString tip = QString::fromStdString(queue->szCallName);
  if (!queue->isHistory()) {
    tip += QStringLiteral("\n%1\n%2\n%3")
               .arg(QString::fromStdString(queue->szModel),
                    QString::fromStdString(queue->szAutoloaderKey),
                    queue->online() ? QStringLiteral("online") : QStringLiteral("offline"));
  }
  item->setToolTip(tip);
}

void TfrmMain::removeRobotEntry(const QString& robotId) {
  const auto it = robotEntries_.find(robotId.toStdString());
  if (it == robotEntries_.end()) return;
  QListWidgetItem* item = it->second;
  robotEntries_.erase(it);
  delete lvQueue->takeItem(lvQueue->row(item));
  // The robot's job list stays (its jobs are kept) but is no longer shown.
  if (const auto history = robotEntries_.find(kHistoryName); history != robotEntries_.end())
    lvQueue->setCurrentItem(history->second);
}

// Right click: an offline robot offers only "Delete" (its removal from the
// list); History and online robots open no menu.
void TfrmMain::lvQueueMouseDown(const QPoint& at) {
  QListWidgetItem* item = lvQueue->itemAt(at);
  if (!item) return;
  const std::string id = robotIdOf(item);
  if (!manager_.canRemoveRobot(id)) return;
  popProcess->setVisible(false);
  popContinue->setVisible(false);
  popCancel->setVisible(false);
  popDelete->setEnabled(true);
  QAction* chosen = popJobOperation->exec(lvQueue->viewport()->mapToGlobal(at));
  popProcess->setVisible(true);
  popContinue->setVisible(true);
  popCancel->setVisible(true);
  if (chosen == popDelete) manager_.DeleteAutoloader(id);
}

void TfrmMain::deleteSelectedRobot() {
  const std::string id = robotIdOf(lvQueue->currentItem());
  if (manager_.canRemoveRobot(id)) manager_.DeleteAutoloader(id);
}

// The entry shows the manager's name for the robot: the new one, or the old
// one when the name was refused.
void TfrmMain::robotEdited(int row, const QString& text) {
  const std::string id = robotIdOf(lvQueue->item(row));
  manager_.lvQueueEdited(id, text.toStdString());
  if (RobotQueue* queue = manager_.queues().robot(id)) showRobotEntry(queue);
}

}  // namespace kestrin
