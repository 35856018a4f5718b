// The queue manager's windows over a running owner (offscreen): the robot
// list's pictures and order, rename by F2, removal of an offline robot by
// the Delete key, the job rows' pictures and column widths, the Delete key on
// a job list, the first close to the tray, and the simple view's rows.
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>

#include "frame/forms/list_columns.h"
#include "frame/icons/suite_icons.h"
#include "queue/kestrin/job_rows.h"
#include "queue/kestrin/main_form.h"
#include "queue/manager/tests/manager_fixture.h"
#include "tests/support/event_pump.h"

using namespace managertest;
using enginetest::settle;
using enginetest::settleIdle;

namespace {

const std::string kSecondRobot = "20240101000002";

// The windows need a QApplication, made before the tests' own Qt helpers
// would make a plain QCoreApplication, and gone before the program's static
// objects (the picture plug-ins) are.
class WidgetApplication : public ::testing::Environment {
 public:
  void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  char name_[19] = "kestrin-forms-test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};
[[maybe_unused]] ::testing::Environment* const widgetApplication =
    ::testing::AddGlobalTestEnvironment(new WidgetApplication);

bool samePicture(const QIcon& a, const QIcon& b) {
  return a.pixmap(48, 48).toImage() == b.pixmap(48, 48).toImage();
}

class KestrinFormsTest : public QueueManagerTest {
 protected:
  void SetUp() override {
    QueueManagerTest::SetUp();
    addOnlineRobot();
    addRobot(kSecondRobot, "Robot Two", {"F:"}, "TG71A Duo");
    plat::RegistryKey::open(plat::RegRoot::CurrentUser,
                            std::string(suite::kRobotTreeKey) + "\\" + kSecondRobot)
        ->setDword("Online", 0);
  }
  void openWindow(std::vector<std::string> args = {}) {
    start(std::move(args));
    form = std::make_unique<TfrmMain>(*manager, *suite::findApp("Kestrin"));
    receive(checkAnswer());
    ASSERT_TRUE(settle([&] { return manager->queues().robot(kRobot)->online(); }));
  }
  QListWidgetItem* entry(const std::string& id) const {
    for (int i = 0; i < form->lvQueue->count(); ++i)
      if (form->lvQueue->item(i)->data(Qt::UserRole).toString().toStdString() == id)
        return form->lvQueue->item(i);
    return nullptr;
  }
  Job* listJob(const std::string& title, JobStatus status) {
    JobRecord r;
    plat::copyToField(r.szJobTitle, title);
    plat::copyToField(r.szJobType, "Burn Data");
    plat::copyToField(r.szDiscType, "DVD");
    r.nCopies = 3;
    r.setStatus(status);
    const fs::path state = QueueFolder::ensure(kRobot) / (title + ".jif");
    EXPECT_TRUE(JobStateFile::write(state, r));
    return manager->queues().addJob(*manager->queues().robot(kRobot), r, state);
  }

  std::unique_ptr<TfrmMain> form;
};

}  // namespace

TEST_F(KestrinFormsTest, TheRobotListShowsEachRobotsPictureAndTakesRenameAndRemoval) {
  openWindow();
  QListWidget* list = form->lvQueue;
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(2)->text(), "History");
  EXPECT_TRUE(samePicture(entry(kHistoryName)->icon(), icons::history()));
  EXPECT_TRUE(
      samePicture(entry(kRobot)->icon(), icons::robot(icons::RobotGroup::VeskorAmbrel, true)));
  EXPECT_TRUE(
      samePicture(entry(kSecondRobot)->icon(), icons::robot(icons::RobotGroup::TG71A, false)));
  EXPECT_FALSE(entry(kHistoryName)->flags() & Qt::ItemIsEditable);
  // The selection keeps its colour when the list loses the focus.
  EXPECT_EQ(list->palette().color(QPalette::Inactive, QPalette::Highlight),
            list->palette().color(QPalette::Active, QPalette::Highlight));
  EXPECT_EQ(list->currentItem(), entry(kRobot));

  // F2 on the selected robot, a new name and Enter.
  form->show();
  QTest::keyClick(list, Qt::Key_F2);
  auto* editor = list->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText("Front Robot");
  QTest::keyClick(editor, Qt::Key_Return);
  // The editor hands its text over once the key is handled.
  ASSERT_TRUE(settle([&] { return manager->queues().robot(kRobot)->szCallName == "Front Robot"; }));
  EXPECT_EQ(entry(kRobot)->text(), "Front Robot");
  EXPECT_TRUE(startedWith("--action Rename"));

  // The Delete key on an online robot does nothing; on the offline one it
  // removes the entry.
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_NE(entry(kRobot), nullptr);
  list->setCurrentItem(entry(kSecondRobot));
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(entry(kSecondRobot), nullptr);
  EXPECT_EQ(list->count(), 2);
}

TEST_F(KestrinFormsTest, JobRowsShowTheirStateAndTheDeleteKeyRemovesTheSelectedJob) {
  openWindow();
  Job* waiting = listJob("waiting", JobStatus::Waiting);
  listJob("held", JobStatus::Pending);
  listJob("empty bin", JobStatus::OutOfDiscs);
  QTreeWidget* list = form->jobList(kRobot);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const Job* job = manager->queues().robot(kRobot)->JobList[std::size_t(i)].get();
    SCOPED_TRACE(job->rec.szJobTitle);
    EXPECT_EQ(list->topLevelItem(i)->text(0), QString(job->rec.szJobTitle));
    EXPECT_TRUE(
        samePicture(list->topLevelItem(i)->icon(0), icons::jobStateOfCode(job->rec.nStatus)));
  }
  EXPECT_EQ(list->topLevelItem(0)->text(5), "0 / 3");
  // Each column is as wide as the layout gives it, or as its caption and
  // texts need ("Job Type" in the desktop's font): nothing is cut, once the
  // rows of this turn are shown.
  ASSERT_TRUE(testenv::pumpUntilIdle());
  const QList<int> widths = mainListWidths(false, list->header()->defaultSectionSize());
  for (int c = 0; c < widths.size(); ++c) {
    EXPECT_GE(list->columnWidth(c), c == 0 ? 0 : widths[c]) << c;
    EXPECT_GE(list->columnWidth(c), frame::neededColumnWidth(list, c)) << c;
  }

  list->setCurrentItem(list->topLevelItem(0));
  const fs::path stateFile = waiting->stateFile;
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(list->topLevelItemCount(), 2);
  EXPECT_FALSE(fs::exists(stateFile));
}

// A job the user canceled and one the engine aborted reach the History with
// pictures of their own (not Finished's tick), the simple view says
// "Canceled", and the times show as the user's locale writes them.
TEST_F(KestrinFormsTest, CanceledAndAbortedJobsShowTheirOwnPicturesAndLocalTimes) {
  openWindow({"--CHECKQUEUE", "1"});
  QueueData& queues = manager->queues();
  Job* canceled = listJob("canceled", JobStatus::Processing);
  Job* aborted = listJob("aborted", JobStatus::Processing);
  for (Job* job : {canceled, aborted}) {
    plat::copyToField(job->rec.szStartTime, "20261217_151420");
    plat::copyToField(job->rec.szDoneTime, "20261217_154512");
  }
  queues.setStatus(*canceled, JobStatus::Canceling);
  queues.setStatus(*canceled, JobStatus::Finished);
  QTreeWidgetItem* simpleRow = form->frmSimpleView->lvStepReport->topLevelItem(0);
  EXPECT_EQ(simpleRow->text(3), "Canceled");
  EXPECT_TRUE(samePicture(simpleRow->icon(0), icons::jobState(icons::JobState::Canceling)));
  queues.setStatus(*aborted, JobStatus::Aborted);
  ASSERT_TRUE(queues.moveJobToHistory(*canceled));
  ASSERT_TRUE(queues.moveJobToHistory(*aborted));

  QTreeWidget* history = form->jobList(kHistoryName);
  ASSERT_NE(history, nullptr);
  const auto row = [&](const QString& title) -> QTreeWidgetItem* {
    const auto found = history->findItems(title, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.front();
  };
  ASSERT_TRUE(row("canceled") && row("aborted"));
  EXPECT_TRUE(samePicture(row("canceled")->icon(0), icons::jobState(icons::JobState::Canceling)));
  EXPECT_TRUE(samePicture(row("aborted")->icon(0), icons::jobState(icons::JobState::Aborted)));
  EXPECT_FALSE(samePicture(row("canceled")->icon(0), icons::jobState(icons::JobState::Finished)));
  EXPECT_EQ(row("canceled")->toolTip(0), "canceled (Canceled)");
  EXPECT_EQ(row("aborted")->toolTip(0), "aborted (Aborted)");
  const auto shown = [](QTime time) {
    return QLocale().toString(QDateTime(QDate(2026, 12, 17), time), QLocale::ShortFormat);
  };
  EXPECT_EQ(row("canceled")->text(7), shown(QTime(15, 14, 20)));
  EXPECT_EQ(row("canceled")->text(8), shown(QTime(15, 45, 12)));
  // The mark survives a restart: the history's state file keeps it.
  for (const auto& job : queues.history()->JobList) {
    const auto stored = JobStateFile::read(job->stateFile);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->canceledByUser(), std::string(stored->szJobTitle) == "canceled");
  }
}

// The user log keeps its newest line in sight after the window was hidden
// (in the tray) and shown again.
TEST_F(KestrinFormsTest, TheUserLogFollowsItsNewestLineAfterTheWindowWasHidden) {
  openWindow();
  form->popAdvacedViewClick();
  QScrollBar* bar = form->memoUserLog->verticalScrollBar();
  const auto log = [&](int from, int to) {
    for (int i = from; i < to; ++i) manager->AppendLogLine("line " + std::to_string(i));
    ASSERT_TRUE(settleIdle());
  };
  log(0, 20);
  EXPECT_EQ(bar->value(), bar->maximum());
  form->hide();
  log(20, 40);
  form->popAdvacedViewClick();
  ASSERT_TRUE(settleIdle());
  log(40, 60);
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  const QTextBlock last = form->memoUserLog->document()->lastBlock();
  EXPECT_TRUE(last.text().endsWith("line 59"));

  // A long-running queue manager keeps only the newest lines in the window.
  log(60, 60 + kUserLogShownLines);
  EXPECT_EQ(form->memoUserLog->document()->blockCount(), kUserLogShownLines);
  EXPECT_TRUE(form->memoUserLog->document()->firstBlock().text().endsWith("line 60"));
  EXPECT_TRUE(form->memoUserLog->document()->lastBlock().text().endsWith(
      "line " + QString::number(59 + kUserLogShownLines)));
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(KestrinFormsTest, TheFirstCloseHidesTheWindowsInTheTray) {
  openWindow();
  form->popAdvacedViewClick();
  ASSERT_TRUE(form->isVisible());
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(manager->inTray());
  EXPECT_TRUE(!form->isVisible() || form->isMinimized());
  EXPECT_EQ(closes, 0);
  // The offscreen desktop has no tray: the window is minimised, and says so.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  EXPECT_TRUE(form->isMinimized());
  EXPECT_TRUE(form->memoUserLog->toPlainText().contains("the desktop has no system tray"));
}

TEST_F(KestrinFormsTest, TheSimpleViewListsTheShownRobotsJobsAndKeepsAFinishedRow) {
  openWindow({"--CHECKQUEUE", "1"});
  TfrmSimpleView& view = *form->frmSimpleView;
  Job* job = listJob("report", JobStatus::Processing);
  listJob("later", JobStatus::Waiting);
  ASSERT_EQ(view.lvStepReport->topLevelItemCount(), 2);
  QTreeWidgetItem* row = view.lvStepReport->topLevelItem(0);
  EXPECT_EQ(row->text(0), "report");
  EXPECT_EQ(row->text(2), "0 / 3");
  EXPECT_EQ(row->text(3), "Processing");
  EXPECT_EQ(view.windowTitle(), "Orvane Pro 3: Robot One");
  // Each progress bar says whose work it shows.
  EXPECT_EQ(view.barLabels[0]->text(), "Writer 1");
  EXPECT_EQ(view.barLabels[1]->text(), "Writer 2 / Printer");
  for (int i = 0; i < 2; ++i)
    EXPECT_LT(view.barLabels[i]->geometry().right(), view.progressBars[i]->x());

  job->rec.nDoneDiscs = 3;
  manager->queues().setStatus(*job, JobStatus::Finished);
  EXPECT_EQ(row->text(2), "3 / 3");
  EXPECT_EQ(row->text(3), "Finished");
  manager->queues().setStatus(*job, JobStatus::Waiting);
  EXPECT_EQ(row->text(3), "Finished");

  // The user log reaches it while the simple view is the view.
  manager->AppendLogLine("a line for the simple view");
  EXPECT_TRUE(view.memoLog->toPlainText().contains("a line for the simple view"));

  // Closing it the first time sends the program to the tray.
  view.showView();
  view.close();
  ASSERT_TRUE(settle([&] { return manager->inTray(); }));
  EXPECT_TRUE(view.isMinimized());  // no tray on the offscreen desktop
  EXPECT_EQ(closes, 0);
}

// The jobs a start finds are listed in queue order in the main window's
// lists and the simple view; afterwards a row follows its own job: a job
// removed and listed again under the same name gets a row of its own, and
// a change to a job of one robot reaches only that robot's rows.
TEST_F(KestrinFormsTest, RowsFollowTheirOwnJobsFromTheStartThroughRemovalAndReturn) {
  const auto store = [](const std::string& robot, const std::string& title) {
    JobRecord r;
    plat::copyToField(r.szJobTitle, title);
    plat::copyToField(r.szJobType, "Burn Data");
    r.nCopies = 2;
    r.setStatus(JobStatus::Pending);
    r.nHeldBy = JobRecord::kHeldByUser;  // held: the rows keep their state
    ASSERT_TRUE(JobStateFile::write(QueueFolder::ensure(robot) / (title + ".jif"), r));
  };
  for (const char* title : {"a", "b", "c", "d"}) store(kRobot, title);
  for (const char* title : {"x", "y"}) store(kSecondRobot, title);
  openWindow({"--CHECKQUEUE", "1"});
  QueueData& queues = manager->queues();
  QTreeWidget* simple = form->frmSimpleView->lvStepReport;
  // A column's texts, row by row.
  const auto texts = [](const QTreeWidget* list, int column = 0) {
    QStringList shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      shown << list->topLevelItem(i)->text(column);
    return shown;
  };
  const auto queued = [&](const std::string& robot) {
    QStringList order;
    for (const auto& job : queues.robot(robot)->JobList) order << job->rec.szJobTitle;
    return order;
  };
  ASSERT_EQ(queued(kRobot), QStringList({"a", "b", "c", "d"}));
  EXPECT_EQ(texts(form->jobList(kRobot)), queued(kRobot));
  EXPECT_EQ(texts(form->jobList(kSecondRobot)), QStringList({"x", "y"}));
  EXPECT_EQ(texts(simple), queued(kRobot));

  // "b" leaves and comes back Waiting, before the first Pending job: the
  // simple view keeps the old row as it was and shows the new one apart.
  const auto find = [&](const std::string& robot, const std::string& title) -> Job* {
    for (const auto& job : queues.robot(robot)->JobList)
      if (job->rec.szJobTitle == title) return job.get();
    return nullptr;
  };
  queues.removeJob(*find(kRobot, "b"));
  Job* back = listJob("b", JobStatus::Waiting);
  ASSERT_EQ(queued(kRobot), QStringList({"b", "a", "c", "d"}));
  EXPECT_EQ(texts(form->jobList(kRobot)), queued(kRobot));
  EXPECT_EQ(texts(simple), QStringList({"b", "a", "b", "c", "d"}));
  queues.setStatus(*back, JobStatus::Processing);
  EXPECT_EQ(form->jobList(kRobot)->topLevelItem(0)->text(8), "Processing");
  EXPECT_EQ(simple->topLevelItem(0)->text(3), "Processing");
  EXPECT_EQ(simple->topLevelItem(2)->text(3), "Pending");

  // A change to the other robot's job: its own row only.
  const QStringList simpleBefore = texts(simple, 2);
  const QStringList firstBefore = texts(form->jobList(kRobot), 5);
  Job* x = find(kSecondRobot, "x");
  x->rec.nCopies = 7;
  queues.touch(*x);
  EXPECT_EQ(texts(form->jobList(kSecondRobot), 5), QStringList({"0 / 7", "0 / 2"}));
  EXPECT_EQ(texts(form->jobList(kRobot), 5), firstBefore);
  EXPECT_EQ(texts(simple, 2), simpleBefore);

  // The simple view shown for the other robot lists its jobs in order.
  manager->selectRobot(kSecondRobot);
  EXPECT_EQ(texts(simple), QStringList({"x", "y"}));
  manager->selectRobot(kRobot);
  EXPECT_EQ(texts(simple), queued(kRobot));
}

// A long history shows its newest page first; scrolling its list to the end
// brings the next older page below.
TEST_F(KestrinFormsTest, TheHistoryListShowsOlderPagesWhenScrolledToItsEnd) {
  const fs::path hist = QueueFolder::ensure(kHistoryName);
  const std::size_t total = QueueData::kHistoryPage + 20;
  for (std::size_t i = 0; i < total; ++i) {
    JobRecord r;
    plat::copyToField(r.szJobTitle, "ended " + std::to_string(i));
    plat::copyToField(r.szJobType, "Burn Data");
    r.setStatus(JobStatus::Finished);
    ASSERT_TRUE(JobStateFile::write(hist / plat::format("h%03zu.jif", i), r));
  }
  openWindow();
  QTreeWidget* list = form->jobList(kHistoryName);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), int(QueueData::kHistoryPage));
  list->resize(400, 200);
  ASSERT_TRUE(settleIdle());
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  EXPECT_EQ(list->topLevelItemCount(), int(total));
  EXPECT_EQ(manager->queues().historyUnread(), 0u);
}
