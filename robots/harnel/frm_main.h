// TfrmMain, the robots manager's window: a trace view of the command queue,
// the robots, the pending answers, the callers and a trace memo, with a tray
// icon ("About", "Exit") where the desktop offers one. The work is done by
// the RobotManager engine; the form only shows it and forwards its events.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTreeWidget>
#include <memory>

#include "devices/drives/media_events.h"
#include "platform/mailbox/mailbox.h"
#include "robots/engine/robot_manager.h"
#include "robots/engine/world_watch.h"

class TfrmAbout;

class TfrmMain : public QMainWindow {
  Q_OBJECT
 public:
  TfrmMain(plat::mailbox::Claim claim, bool showWindow);
  ~TfrmMain() override;
  void start(const std::string& argumentText);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Memo1Change();
  void RefreshView();
  void TrayIcon1Click();
  void About1Click();
  void closeProgram();

  robots::RobotManager engine_;
  std::unique_ptr<plat::mailbox::Receiver> receiver_;
  robots::WorldWatch worldWatch_;
  drives::MediaEvents mediaEvents_;
  bool bShowWindow_ = false;
  bool bExitChosen_ = false;
  qint64 lastTrayClick_ = 0;

  QListWidget* ListBox1 = nullptr;
  QTreeWidget* lvRobots = nullptr;
  QTreeWidget* lvNotifyMessage = nullptr;
  QTreeWidget* lvCallers = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* lblSimulated = nullptr;
  QLabel* statusPanel0 = nullptr;
  QLabel* statusPanel1 = nullptr;
  QSystemTrayIcon* TrayIcon1 = nullptr;
  QAction* popExit = nullptr;
  TfrmAbout* frmAbout = nullptr;
};
