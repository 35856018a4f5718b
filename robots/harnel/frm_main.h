// TfrmMain, the robots manager's window (caption "ZR Robot Manager:"): a
// trace view of the command queue, the robots, the pending answers, the
// callers and a trace memo, laid out as fixed bands on an 800 x 600 window,
// and the tray icon with its menu ("About", "Exit"). It only shows what
// HarnelApp and its engine hold and sends the user's actions there.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTreeWidget>

#include "robots/harnel/harnel_app.h"

class TfrmAbout;

class TfrmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfrmMain(robots::HarnelApp& app);

  TfrmAbout* about() const { return frmAbout; }
  QSystemTrayIcon* trayIcon() const { return TrayIcon1; }
  QMenu* trayMenu() const { return popTrayIcon; }

  QListWidget* ListBox1 = nullptr;
  QTreeWidget* lvRobots = nullptr;
  QTreeWidget* lvNotifyMessage = nullptr;
  QTreeWidget* lvCallers = nullptr;
  QPlainTextEdit* Memo1 = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildControls();
  void buildTrayIcon();
  void layOut();
  void layOutRobotColumns();
  void Memo1Change();
  void RefreshView();
  void About1Click();
  void TrayIcon1Activated(QSystemTrayIcon::ActivationReason reason);

  robots::HarnelApp& app_;

  QLabel* statusPanel0 = nullptr;
  QLabel* statusPanel1 = nullptr;
  QSystemTrayIcon* TrayIcon1 = nullptr;
  QMenu* popTrayIcon = nullptr;
  QAction* About1 = nullptr;
  QAction* popExit = nullptr;
  TfrmAbout* frmAbout = nullptr;
};
