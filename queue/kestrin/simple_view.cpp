// The simple view (see simple_view.h).
#include "queue/kestrin/simple_view.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "frame/forms/list_columns.h"
#include "frame/forms/log_view.h"
#include "frame/forms/window_place.h"
#include "frame/icons/suite_icons.h"
#include "frame/language.h"
#include "queue/kestrin/job_rows.h"
#include "queue/kestrin/pictures.h"

namespace kestrin {
namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 350;
constexpr int kBottomHeight = 48;

QPushButton* textButton(const char* key, const char* fallback, QWidget* parent) {
  return new QPushButton(QString::fromStdString(frame::formText(key, fallback)), parent);
}

}  // namespace

TfrmSimpleView::TfrmSimpleView(QueueManager& manager, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      manager_(manager) {
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral("Orvane Pro 3: "));
  setWindowIcon(icons::queueManagerTray());
  pnlBottom = new QWidget(this);
  btnAbout = textButton("Button.About.Caption", "&About", pnlBottom);
  btnAdvance = textButton("Button.Advanced.Caption", "Ad&vanced", pnlBottom);
  gbxSinple = new QFrame(this);
  gbxSinple->setFrameShape(QFrame::HLine);
  gbxSinple->setFrameShadow(QFrame::Sunken);
  lvStepReport = new QTreeWidget(this);
  lvStepReport->setRootIsDecorated(false);
  lvStepReport->setUniformRowHeights(true);
  lvStepReport->setSelectionMode(QAbstractItemView::SingleSelection);
  lvStepReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvStepReport->setHeaderLabels(simpleViewCaptions());
  lvStepReport->header()->setSectionsClickable(false);
  memoLog = new QPlainTextEdit(this);
  memoLog->setReadOnly(true);
  memoLog->setMaximumBlockCount(kUserLogShownLines);
  frame::keepNewestLineVisible(memoLog);
  for (auto*& bar : progressBars) {
    bar = new QProgressBar(this);
    bar->setRange(0, 100);
    bar->setTextVisible(false);
  }
  // What each bar shows: the first writer's work, the second writer's or
  // the printer's.
  barLabels[0] = new QLabel(
      QString::fromStdString(frame::formText("SimpleView.Label.Writer1.Caption", "Writer 1")),
      this);
  barLabels[1] = new QLabel(QString::fromStdString(frame::formText(
                                "SimpleView.Label.Writer2.Caption", "Writer 2 / Printer")),
                            this);
  for (int i = 0; i < 2; ++i) barLabels[i]->setBuddy(progressBars[i]);
  ArrangeUI();

  connect(btnAbout, &QPushButton::clicked, this, &TfrmSimpleView::aboutRequested);
  connect(btnAdvance, &QPushButton::clicked, this, [this] {
    hide();
    emit advancedRequested();
  });
  QueueData& queues = manager_.queues();
  connect(&manager_, &QueueManager::robotSelected, this, &TfrmSimpleView::tmrRestartContentTimer);
  connect(&manager_, &QueueManager::userLogLine, this, [this](const QString& line) {
    if (manager_.viewMode() == 1) memoLog->appendPlainText(line);
  });
  connect(&manager_, &QueueManager::writerProgress, this,
          [this](int n, const QString&, const QString&, int percent) { showProgress(n, percent); });
  connect(&manager_, &QueueManager::printProgress, this,
          [this](const QString&, int percent) { showProgress(1, percent); });
  connect(&manager_, &QueueManager::progressCleared, this, [this] {
    for (auto* bar : progressBars) bar->setValue(0);
  });
  connect(&queues, &QueueData::jobAdded, this, [this](Job* job) {
    if (job->robotId == robotId_) addRow(*job);
  });
  connect(&queues, &QueueData::jobChanged, this, [this](Job* job) { UpdateJobRow(*job); });
  connect(&queues, &QueueData::jobRemoving, this, [this](Job* job) { jobGone(*job); });
  connect(&queues, &QueueData::robotChanged, this, [this](RobotQueue* robot) {
    if (robot->szAutoloaderKey == robotId_)
      setWindowTitle(
          QStringLiteral("Orvane Pro 3: %1").arg(QString::fromStdString(robot->szCallName)));
  });
  if (!manager_.selectedRobot().empty())
    tmrRestartContentTimer(QString::fromStdString(manager_.selectedRobot()));
}

// The places of the controls, from the bottom panel up.
void TfrmSimpleView::ArrangeUI() {
  pnlBottom->setGeometry(0, kHeight - kBottomHeight, kWidth, kBottomHeight);
  const QSize button = btnAbout->sizeHint().expandedTo(QSize(88, 0));
  const int margin = (kBottomHeight - button.height()) / 2;
  btnAbout->setGeometry(kWidth - margin - button.width(), margin, button.width(), button.height());
  btnAdvance->setGeometry(btnAbout->x() - margin - button.width(), margin, button.width(),
                          button.height());
  const int panelTop = pnlBottom->y();
  gbxSinple->setGeometry(4, panelTop - margin, kWidth - 8, 8);
  // Each bar on a row of its own, its label at its left.
  const int barHeight = progressBars[0]->sizeHint().height() / 2;
  const int labelWidth =
      std::max(barLabels[0]->sizeHint().width(), barLabels[1]->sizeHint().width());
  const int rowHeight = std::max(barHeight, barLabels[0]->sizeHint().height());
  const int barLeft = 16 + labelWidth + 8;
  int rowTop = panelTop - 16 - rowHeight;
  for (int i = 1; i >= 0; --i) {
    barLabels[i]->setGeometry(16, rowTop, labelWidth, rowHeight);
    progressBars[i]->setGeometry(barLeft, rowTop + (rowHeight - barHeight) / 2,
                                 kWidth - 16 - barLeft, barHeight);
    if (i > 0) rowTop -= rowHeight + 2;
  }
  lvStepReport->setGeometry(16, 16, kWidth - 32, 96);
  const int listWidth = lvStepReport->width();
  fitColumns();
  const int memoTop = lvStepReport->geometry().bottom() + 1 + 8;
  memoLog->setGeometry(16, memoTop, listWidth, rowTop - 8 - memoTop);
}

// "Job Title" takes what 108, 72 and 96 pixels for the others leave; a
// column whose texts need more gets it.
void TfrmSimpleView::fitColumns() {
  frame::fitColumns(lvStepReport, {lvStepReport->width() - 108 - 72 - 96 - 18, 108, 72, 96}, 0);
}

// Once for all the rows a batch of changes touched (a start lists every
// queued job): fitting measures every row, so once per row would cost the
// square of the rows.
void TfrmSimpleView::fitColumnsSoon() {
  if (fitPending_) return;
  fitPending_ = true;
  QTimer::singleShot(0, this, [this] {
    fitPending_ = false;
    fitColumns();
  });
}

void TfrmSimpleView::showView() {
  frame::placeWindow(this, frame::Place::ScreenTopRight);
  showNormal();
  raise();
  activateWindow();
}

void TfrmSimpleView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  btnAbout->setFocus();
}

void TfrmSimpleView::closeEvent(QCloseEvent* event) {
  event->ignore();
  emit closeRequested();
}

// The content of the newly selected robot (History changes nothing).
void TfrmSimpleView::tmrRestartContentTimer(const QString& robotId) {
  const RobotQueue* robot = manager_.queues().robot(robotId.toStdString());
  if (!robot || robot->isHistory()) return;
  robotId_ = robot->szAutoloaderKey;
  setWindowTitle(QStringLiteral("Orvane Pro 3: %1").arg(QString::fromStdString(robot->szCallName)));
  lvStepReport->clear();
  rows_.clear();
  memoLog->clear();
  // Every job in list order, added as one batch: a row added alone looks
  // for its place among the rows after it, for each of thousands of jobs.
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(robot->JobList.size()));
  for (const auto& job : robot->JobList)
    if (!rows_.count(job->serial)) rows << newRow(*job);
  lvStepReport->addTopLevelItems(rows);
}

// A new row goes before the row of the first job listed after it (a job
// listed last, as a hand-over's is, goes last at once).
void TfrmSimpleView::addRow(const Job& job) {
  if (rows_.count(job.serial)) return;
  int index = lvStepReport->topLevelItemCount();
  const RobotQueue* robot = job.robot;
  if (robot && !robot->JobList.empty() && robot->JobList.back().get() != &job) {
    bool after = false;
    for (const auto& other : robot->JobList) {
      if (other.get() == &job) {
        after = true;
        continue;
      }
      const auto it = rows_.find(other->serial);
      if (after && it != rows_.end()) {
        index = lvStepReport->indexOfTopLevelItem(it->second);
        break;
      }
    }
  }
  lvStepReport->insertTopLevelItem(index, newRow(job));
}

// The row of a job with its texts, not yet in the list.
QTreeWidgetItem* TfrmSimpleView::newRow(const Job& job) {
  auto* row = new QTreeWidgetItem;
  rows_[job.serial] = row;
  row->setText(0, QString::fromUtf8(job.rec.szJobTitle));
  row->setText(1, QString::fromUtf8(job.rec.szDiscType));
  row->setToolTip(0, row->text(0));
  UpdateJobRow(job);
  return row;
}

// A row that reached Finished keeps its last look.
void TfrmSimpleView::UpdateJobRow(const Job& job) {
  const auto it = rows_.find(job.serial);
  if (it == rows_.end()) return;
  QTreeWidgetItem* row = it->second;
  if (row->data(0, Qt::UserRole).toInt() == static_cast<int>(JobStatus::Finished)) return;
  row->setData(0, Qt::UserRole, job.rec.nStatus);
  row->setIcon(0, jobPicture(job));
  row->setText(2, copiesText(job));
  row->setText(3, statusText(job));
  fitColumnsSoon();
}

// The row of a job that left the list stays as it was last shown.
void TfrmSimpleView::jobGone(const Job& job) { rows_.erase(job.serial); }

void TfrmSimpleView::showProgress(int writerNumber, int percent) {
  if (writerNumber < 0 || writerNumber > 1) return;
  progressBars[writerNumber]->setValue(percent);
}

}  // namespace kestrin
