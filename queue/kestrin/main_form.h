// TfrmMain, the queue manager's main window: the robot list with each
// robot's job list, the user log and the status bar. It observes the queue
// manager (QueueManager) and its queues, and sends it the user's actions;
// the work is the manager's.
#pragma once

#include <QMainWindow>
#include <map>
#include <memory>
#include <string>

#include "frame/forms/about_form.h"
#include "frame/forms/message_form.h"
#include "queue/kestrin/queue_window.h"
#include "queue/manager/queue_manager.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QStackedWidget;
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

  QListWidget* lvQueue = nullptr;
  QStackedWidget* jobLists = nullptr;
  QPlainTextEdit* memoUserLog = nullptr;
  QLabel* statusPanels[3] = {};

  std::unique_ptr<frame::TfrmMessage> frmMessage;
  std::unique_ptr<TfrmQueueData> frmQueueData;
  std::unique_ptr<frame::TfrmAbout> frmAbout;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildWindow(const suite::AppInfo& app);
  void observe();
  void showView(ViewRequest request);
  void showWriterProgress(int writerNumber, const QString& text);
  void lvQueueSelectItem();
  void showSelectedRobot(const QString& robotId);
  void addRobotEntry(RobotQueue* queue);
  void showRobotEntry(RobotQueue* queue);
  void showJob(Job* job);
  void dropJob(Job* job);

  QueueManager& manager_;
  bool firstShow_ = true;
  std::map<std::string, QListWidgetItem*> robotEntries_;
  std::map<std::string, QTreeWidget*> robotLists_;
  std::map<const Job*, QTreeWidgetItem*> jobRows_;
};

}  // namespace kestrin
