// The queue manager's main window: its layout, the views it shows, the
// status bar and closing (see main_form.h).
#include "queue/kestrin/main_form.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTreeWidget>
#include <algorithm>

#include "frame/forms/list_columns.h"
#include "frame/forms/log_view.h"
#include "frame/forms/window_place.h"
#include "platform/core/process.h"
#include "platform/core/timescale.h"
#include "queue/kestrin/job_rows.h"

namespace kestrin {
namespace {

constexpr int kWidth = 800;  // the window's size at its first show
constexpr int kHeight = 600;
constexpr int kUserLogHeight = 89;
constexpr int kListSpacing = 2;  // between the robot list and the job lists

}  // namespace

TfrmMain::TfrmMain(QueueManager& manager, const suite::AppInfo& app) : manager_(manager) {
  buildWindow(app);
  frmMessage = std::make_unique<frame::TfrmMessage>(manager_.frame());
  frmQueueData = std::make_unique<TfrmQueueData>(manager_.queues(), queueColumnCaptions());
  frmAbout = std::make_unique<frame::TfrmAbout>(manager_.frame(), app, this);
  frmSimpleView = std::make_unique<TfrmSimpleView>(manager_);
  buildTray();
  for (const auto& queue : manager_.queues().robots()) addRobotEntry(queue.get());
  if (!manager_.selectedRobot().empty())
    showSelectedRobot(QString::fromStdString(manager_.selectedRobot()));
  observe();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::buildWindow(const suite::AppInfo& app) {
  setWindowTitle(app.title);
  resize(kWidth, kHeight);
  buildRobotList();
  jobLists = new QStackedWidget;
  memoUserLog = new QPlainTextEdit;
  memoUserLog->setReadOnly(true);
  memoUserLog->setMaximumBlockCount(kUserLogShownLines);
  frame::keepNewestLineVisible(memoUserLog);
  auto* top = new QWidget;
  auto* row = new QHBoxLayout(top);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kListSpacing);
  row->addWidget(lvQueue);
  row->addWidget(jobLists, 1);
  logSplitter_ = new QSplitter(Qt::Vertical);
  logSplitter_->addWidget(top);
  logSplitter_->addWidget(memoUserLog);
  logSplitter_->setStretchFactor(0, 1);
  logSplitter_->setStretchFactor(1, 0);
  logSplitter_->setSizes({kHeight - kUserLogHeight, kUserLogHeight});
  setCentralWidget(logSplitter_);
  for (auto*& panel : statusPanels) {
    panel = new QLabel;
    panel->setFrameShape(QFrame::StyledPanel);
  }
  statusBar()->addWidget(statusPanels[0]);
  statusBar()->addWidget(statusPanels[1]);
  statusBar()->addWidget(statusPanels[2], 1);
  statusPanels[2]->setText(QStringLiteral("Orvane Pro 3 Queue Manager %1").arg(app.version));
  statusPanels[2]->setAlignment(Qt::AlignCenter);
  memoUserLog->appendPlainText(QString::fromStdString(manager_.commandLine()));
  buildJobMenu();
  tmrCloseApp.setSingleShot(true);
  tmrCloseApp.setInterval(plat::scaledMs(10));
  connect(&tmrCloseApp, &QTimer::timeout, this, &QWidget::close);
}

void TfrmMain::observe() {
  QueueData& queues = manager_.queues();
  connect(&manager_, &QueueManager::userLogLine, memoUserLog, &QPlainTextEdit::appendPlainText);
  connect(&manager_, &QueueManager::writerProgress, this,
          [this](int n, const QString& drive, const QString& text, int) {
            showWriterProgress(n, drive, text);
          });
  connect(&manager_, &QueueManager::printProgress, this,
          [this](const QString& text, int) { statusPanels[1]->setText(text); });
  connect(&manager_, &QueueManager::progressCleared, this, &TfrmMain::clearProgress);
  connect(&manager_, &QueueManager::viewRequested, this, &TfrmMain::showView);
  connect(&manager_, &QueueManager::robotSelected, this, &TfrmMain::showSelectedRobot);
  connect(&manager_, &QueueManager::trayRequested, this, &TfrmMain::goToTray);
  connect(&manager_, &QueueManager::robotEntryRemoved, this, &TfrmMain::removeRobotEntry);
  connect(&manager_, &QueueManager::robotEntryRestored, this, [this](const QString& id) {
    if (RobotQueue* queue = manager_.queues().robot(id.toStdString())) addRobotEntry(queue);
  });
  connect(&manager_, &QueueManager::closed, this, [this] {
    frmSimpleView->hide();
    hide();
  });
  connect(&queues, &QueueData::robotAdded, this, [this](RobotQueue* q) { addRobotEntry(q); });
  connect(&queues, &QueueData::robotChanged, this, [this](RobotQueue* q) { showRobotEntry(q); });
  connect(&queues, &QueueData::jobAdded, this, [this](Job* j) { showJob(j); });
  connect(&queues, &QueueData::jobChanged, this, [this](Job* j) { showJob(j); });
  connect(&queues, &QueueData::jobRemoving, this, [this](Job* j) { dropJob(j); });
  connect(frmSimpleView.get(), &TfrmSimpleView::aboutRequested, this, &TfrmMain::popAboutClick);
  connect(frmSimpleView.get(), &TfrmSimpleView::advancedRequested, this,
          &TfrmMain::popAdvacedViewClick);
  connect(frmSimpleView.get(), &TfrmSimpleView::closeRequested, &tmrCloseApp,
          qOverload<>(&QTimer::start));
}

void TfrmMain::showView(ViewRequest request) {
  if (request == ViewRequest::Advanced)
    popAdvacedViewClick();
  else
    ShowCurrentView();
}

void TfrmMain::ShowCurrentView() {
  if (plat::startedShow() == plat::Show::Hidden) return;
  if (manager_.viewMode() == 1) {
    frmSimpleView->showView();
    return;
  }
  frmSimpleView->hide();
  bringForward();
}

// The main window comes forward (from the tray too); the view mode stays.
void TfrmMain::popAdvacedViewClick() {
  if (plat::startedShow() == plat::Show::Hidden) return;
  TrayIcon1Restore();
  bringForward();
}

// Centred in the screen's work area the first time it shows, and wide
// enough there to show every column of the job lists whole.
void TfrmMain::bringForward() {
  if (firstShow_) {
    firstShow_ = false;
    const QSize room = frame::workAreaOf(this).size();
    resize(QSize(std::max(kWidth, widthForColumns()), kHeight).boundedTo(room));
    frame::placeWindow(this, frame::Place::ScreenCentre);
  }
  showNormal();
  raise();
  activateWindow();
}

void TfrmMain::popAboutClick() { frmAbout->exec(); }

void TfrmMain::popExitClick() {
  manager_.popExitClick([this](const Job& job) { return askExit(job); });
}

bool TfrmMain::askExit(const Job& runningJob) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Exit Program?"),
                  QStringLiteral("The Queue Manager is running, do you want to exit?\n"
                                 "(Warning: The current disc in the drive might be failed.)"),
                  QMessageBox::Yes | QMessageBox::No, shownWindow());
  box.setInformativeText(QStringLiteral("%1: %2").arg(
      QString::fromStdString(runningJob.robot ? runningJob.robot->szCallName : std::string()),
      QString::fromUtf8(runningJob.rec.szJobTitle)));
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

// The window width that shows every column of the widest job list: the
// robot list, the spacing, and the list's columns as the layout gives them
// (each at least as wide as its caption) with its frame and a vertical
// scroll bar. The jobs' texts do not count: the window keeps its size from
// start to start however long the titles grow (a title cut shows whole in
// its tip).
int TfrmMain::widthForColumns() const {
  int widest = 0;
  for (const auto& [id, list] : robotLists_) {
    const QList<int> layout = list->property("layoutWidths").value<QList<int>>();
    const QFontMetrics header = list->header()->fontMetrics();
    int columns = 0;
    for (int c = 0; c < list->columnCount(); ++c) {
      const int caption = header.horizontalAdvance(list->headerItem()->text(c)) + 16;
      columns += std::max(c == 0 ? 0 : layout.value(c), caption);
    }
    widest = std::max(
        widest, columns + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width());
  }
  return lvQueue->width() + kListSpacing + widest;
}

// The window the user sees now (the simple view while it is the view), the
// parent of the questions the program asks.
QWidget* TfrmMain::shownWindow() {
  if (!isVisible() && frmSimpleView && frmSimpleView->isVisible()) return frmSimpleView.get();
  return this;
}

void TfrmMain::showWriterProgress(int writerNumber, const QString& drive, const QString& text) {
  if (writerNumber < 0 || writerNumber > 1) return;
  statusPanels[writerNumber]->setText(QStringLiteral("Writer %1 %2").arg(drive, text));
}

void TfrmMain::clearProgress() {
  statusPanels[0]->clear();
  statusPanels[1]->clear();
}

// The status panels of the writers take a quarter of the bar each.
void TfrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  const int quarter = statusBar()->width() / 4;
  statusPanels[0]->setFixedWidth(quarter);
  statusPanels[1]->setFixedWidth(quarter);
}

// The Delete key: on the robot list it removes an offline robot, on a job
// list the selected jobs.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete)
    return QMainWindow::eventFilter(watched, event);
  if (watched == lvQueue) {
    deleteSelectedRobot();
    return true;
  }
  if (watched == currentJobList()) {
    popDeleteClick();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (manager_.mayClose([this](const Job& job) { return askExit(job); }))
    event->accept();
  else
    event->ignore();
}

}  // namespace kestrin
