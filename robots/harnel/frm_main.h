// TfrmMain, the robots manager's window: a trace view of the command queue,
// the robots, the pending answers, the callers and a trace memo, with a tray
// icon ("About", "Exit") where the desktop offers one. It only shows what
// HarnelApp and its engine hold and sends the user's actions there.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTreeWidget>
#include <memory>

#include "robots/harnel/harnel_app.h"

class TfrmAbout;

class TfrmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfrmMain(robots::HarnelApp& app);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls();
  void buildTrayIcon();
  void Memo1Change();
  void RefreshView();
  void About1Click();

  robots::HarnelApp& app_;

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
