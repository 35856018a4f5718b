// TfrmMain, the queue manager's main window (the advanced view): the robot
// list with each robot's job list, the user log, the status bar, the job
// and robot menus and the tray icon with its menu; it also owns the
// program's other forms (the mailbox window, the hidden queue window, the
// about window and the simple view). It observes the queue manager
// (QueueManager) and its queues and sends it the user's actions; the work
// and the rules are the manager's.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/forms/about_form.h"
#include "frame/forms/message_form.h"
#include "queue/kestrin/queue_window.h"
#include "queue/kestrin/simple_view.h"
#include "queue/manager/queue_manager.h"

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QSystemTrayIcon;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrin {

class TfrmMain : public QMainWindow {
  Q_OBJECT
 public:
  // Builds the window and the program's other forms over a started manager.
  TfrmMain(QueueManager& manager, const suite::AppInfo& app);
  ~TfrmMain() override;

  void ShowCurrentView();
  void popAdvacedViewClick();
  void popAboutClick();
  void popExitClick();

  // The robot list and the job lists.
  QListWidget* lvQueue = nullptr;
  QStackedWidget* jobLists = nullptr;
  QTreeWidget* jobList(const std::string& robotId) const;
  QPlainTextEdit* memoUserLog = nullptr;
  QLabel* statusPanels[3] = {};

  // The job menu ("Process", "Continue", "Cancel", "Delete"; only "Delete"
  // for an offline robot) and the tray's menu.
  QMenu* popJobOperation = nullptr;
  QAction* popProcess = nullptr;
  QAction* popContinue = nullptr;
  QAction* popCancel = nullptr;
  QAction* popDelete = nullptr;
  QSystemTrayIcon* TrayIcon1 = nullptr;  // none where the desktop has no tray
  QMenu* popTrayIcon = nullptr;

  std::unique_ptr<frame::TfrmMessage> frmMessage;
  std::unique_ptr<TfrmQueueData> frmQueueData;
  std::unique_ptr<frame::TfrmAbout> frmAbout;
  std::unique_ptr<TfrmSimpleView> frmSimpleView;

  // Opens the job menu of a row (the screens helper shows it without a
  // mouse); `at` is a position on the screen.
  void BuildJobMenu(QTreeWidgetItem* row, const QPoint& at);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // main_form.cpp: the window, the views and the status bar.
  void buildWindow(const suite::AppInfo& app);
  void observe();
  void showView(ViewRequest request);
  void bringForward();
  void showWriterProgress(int writerNumber, const QString& drive, const QString& text);
  void clearProgress();
  bool askExit(const Job& runningJob);
  QWidget* shownWindow();
  int widthForColumns() const;

  // robot_entries.cpp: the robot list.
  void buildRobotList();
  void lvQueueSelectItem();
  void showSelectedRobot(const QString& robotId);
  void addRobotEntry(RobotQueue* queue);
  void showRobotEntry(RobotQueue* queue);
  void removeRobotEntry(const QString& robotId);
  void lvQueueMouseDown(const QPoint& at);
  void robotEdited(int row, const QString& text);
  void deleteSelectedRobot();
  std::string robotIdOf(const QListWidgetItem* item) const;

  // job_lists.cpp: the job lists and the job menu.
  void buildJobMenu();
  QTreeWidget* createJobList(const RobotQueue& queue);
  void fitJobList(QTreeWidget* list);
  // Fits the list once the jobs of this turn are shown (a start lists
  // thousands: fitting after each would measure every row each time).
  void fitJobListSoon(QTreeWidget* list);
  void showJob(Job* job);
  void showJobs(QTreeWidget* list, const RobotQueue& queue);
  QTreeWidgetItem* newJobRow(const Job& job);
  void showJobRow(const Job& job, QTreeWidgetItem* row);
  void dropJob(Job* job);
  void popDeleteClick();
  std::vector<std::uint64_t> selectedJobs() const;
  QTreeWidget* currentJobList() const;

  // tray.cpp: the tray icon and its menu.
  void buildTray();
  void goToTray();
  void TrayIcon1Restore();

  QueueManager& manager_;
  bool firstShow_ = true;
  QSplitter* logSplitter_ = nullptr;
  QTimer tmrCloseApp;  // 10 ms: the simple view was closed
  std::uint64_t MenuJobRow = 0;
  std::map<std::string, QListWidgetItem*> robotEntries_;
  std::map<std::string, QTreeWidget*> robotLists_;
  std::map<const Job*, QTreeWidgetItem*> jobRows_;
  std::set<QTreeWidget*> listsToFit_;
};

}  // namespace kestrin
