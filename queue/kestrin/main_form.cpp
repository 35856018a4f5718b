// The queue manager's main window (see main_form.h).
#include "queue/kestrin/main_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTreeWidget>

#include "frame/language.h"
#include "platform/core/process.h"
#include "queue/kestrin/job_rows.h"

namespace kestrin {

TfrmMain::TfrmMain(QueueManager& manager, const suite::AppInfo& app) : manager_(manager) {
  buildWindow(app);
  frmMessage = std::make_unique<frame::TfrmMessage>(manager_.frame());
  const frame::LanguageSetup& language = frame::currentLanguage();
  frmQueueData = std::make_unique<TfrmQueueData>(
      manager_.queues(), queueColumnCaptions(language.suiteIniPath, language.section));
  frmAbout = std::make_unique<frame::TfrmAbout>(manager_.frame(), app);
  for (const auto& queue : manager_.queues().robots()) addRobotEntry(queue.get());
  observe();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::buildWindow(const suite::AppInfo& app) {
  setWindowTitle(app.title);
  resize(800, 600);
  lvQueue = new QListWidget;
  lvQueue->setFixedWidth(112);
  jobLists = new QStackedWidget;
  memoUserLog = new QPlainTextEdit;
  memoUserLog->setReadOnly(true);
  memoUserLog->setMinimumHeight(89);
  auto* top = new QSplitter(Qt::Horizontal);
  top->addWidget(lvQueue);
  top->addWidget(jobLists);
  auto* all = new QSplitter(Qt::Vertical);
  all->addWidget(top);
  all->addWidget(memoUserLog);
  setCentralWidget(all);
  for (auto*& panel : statusPanels) {
    panel = new QLabel;
    statusBar()->addWidget(panel, 1);
  }
  statusPanels[2]->setText("Orvane Pro 3 Queue Manager");
  statusPanels[2]->setAlignment(Qt::AlignCenter);
  memoUserLog->appendPlainText(QString::fromStdString(manager_.commandLine()));
}

void TfrmMain::observe() {
  QueueData& queues = manager_.queues();
  connect(&manager_, &QueueManager::userLogLine, memoUserLog, &QPlainTextEdit::appendPlainText);
  connect(&manager_, &QueueManager::writerProgress, this, &TfrmMain::showWriterProgress);
  connect(&manager_, &QueueManager::viewRequested, this, &TfrmMain::showView);
  connect(&manager_, &QueueManager::robotSelected, this, &TfrmMain::showSelectedRobot);
  connect(&manager_, &QueueManager::closed, this, &QWidget::hide);
  connect(&queues, &QueueData::robotAdded, this, [this](RobotQueue* q) { addRobotEntry(q); });
  connect(&queues, &QueueData::robotChanged, this, [this](RobotQueue* q) { showRobotEntry(q); });
  connect(&queues, &QueueData::jobAdded, this, [this](Job* j) { showJob(j); });
  connect(&queues, &QueueData::jobChanged, this, [this](Job* j) { showJob(j); });
  connect(&queues, &QueueData::jobRemoving, this, [this](Job* j) { dropJob(j); });
  connect(lvQueue, &QListWidget::currentItemChanged, this, [this] { lvQueueSelectItem(); });
}

void TfrmMain::showView(ViewRequest request) {
  if (request == ViewRequest::Advanced)
    popAdvacedViewClick();
  else
    ShowCurrentView();
}

void TfrmMain::ShowCurrentView() {
  if (plat::startedShow() == plat::Show::Hidden) return;
  // The simple view comes with the queue window's user operations; until
  // then both view modes show this window.
  if (firstShow_) {
    firstShow_ = false;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
  }
  showNormal();
  raise();
  activateWindow();
}

void TfrmMain::popAdvacedViewClick() {
  if (plat::startedShow() == plat::Show::Hidden) return;
  showNormal();
  raise();
  activateWindow();
}

void TfrmMain::showWriterProgress(int writerNumber, const QString& text) {
  if (writerNumber >= 0 && writerNumber < 2) statusPanels[writerNumber]->setText(text);
}

void TfrmMain::lvQueueSelectItem() {
  QListWidgetItem* item = lvQueue->currentItem();
  if (!item) return;
  const std::string id = item->data(Qt::UserRole).toString().toStdString();
  if (auto it = robotLists_.find(id); it != robotLists_.end())
    jobLists->setCurrentWidget(it->second);
  statusPanels[0]->clear();
  statusPanels[1]->clear();
  manager_.selectRobot(id);
}

void TfrmMain::showSelectedRobot(const QString& robotId) {
  if (auto it = robotEntries_.find(robotId.toStdString()); it != robotEntries_.end())
    lvQueue->setCurrentItem(it->second);
}

void TfrmMain::addRobotEntry(RobotQueue* queue) {
  const std::string& id = queue->szAutoloaderKey;
  if (robotEntries_.count(id)) return;
  auto* item = new QListWidgetItem(lvQueue);
  item->setData(Qt::UserRole, QString::fromStdString(id));
  robotEntries_[id] = item;
  auto* list = new QTreeWidget;
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(queue->isHistory() ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
  list->setHeaderLabels(queue->isHistory() ? historyListCaptions() : robotListCaptions());
  jobLists->addWidget(list);
  robotLists_[id] = list;
  showRobotEntry(queue);
  for (const auto& job : queue->JobList) showJob(job.get());
}

void TfrmMain::showRobotEntry(RobotQueue* queue) {
  const auto it = robotEntries_.find(queue->szAutoloaderKey);
  if (it == robotEntries_.end()) return;
  QString text = QString::fromStdString(queue->szCallName);
  if (!queue->isHistory() && !queue->online()) text += "\n(offline)";
  it->second->setText(text);
  it->second->setToolTip(QString::fromStdString(queue->szModel + " " + queue->szAutoloaderKey));
  it->second->setForeground(queue->isHistory() || queue->online() ? palette().text()
                                                                  : palette().mid());
}

void TfrmMain::showJob(Job* job) {
  if (!job->robot) return;
  const auto listIt = robotLists_.find(job->robot->szAutoloaderKey);
  if (listIt == robotLists_.end()) return;
  QTreeWidget* list = listIt->second;
  auto it = jobRows_.find(job);
  if (it == jobRows_.end()) {
    // The row goes where the job stands in its queue's order.
    const auto& jobs = job->robot->JobList;
    int index = 0;
    for (const auto& j : jobs) {
      if (j.get() == job) break;
      if (jobRows_.count(j.get())) ++index;
    }
    auto* row = new QTreeWidgetItem;
    list->insertTopLevelItem(index, row);
    it = jobRows_.emplace(job, row).first;
  }
  const QStringList texts = mainRowTexts(*job);
  for (int i = 0; i < texts.size(); ++i) it->second->setText(i, texts[i]);
}

void TfrmMain::dropJob(Job* job) {
  const auto it = jobRows_.find(job);
  if (it == jobRows_.end()) return;
  QTreeWidgetItem* row = it->second;
  jobRows_.erase(it);
  if (QTreeWidget* list = row->treeWidget())
    std::unique_ptr<QTreeWidgetItem>(list->takeTopLevelItem(list->indexOfTopLevelItem(row)));
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  event->accept();
  manager_.close();
}

}  // namespace kestrin
