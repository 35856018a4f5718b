// The tray icon of the queue manager with its menu ("About", "Advanced
// View", "Exit"): the windows go there at their first close, a double click
// on the icon brings the main window back. Where the desktop has no tray,
// the window shown is minimised instead of hidden, so it can still be
// found, and the user log says so.
#include <QMenu>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>

#include "frame/icons/suite_icons.h"
#include "queue/kestrin/main_form.h"

namespace kestrin {

void TfrmMain::buildTray() {
  popTrayIcon = new QMenu(this);
  connect(popTrayIcon->addAction(QStringLiteral("About")), &QAction::triggered, this,
          &TfrmMain::popAboutClick);
  connect(popTrayIcon->addAction(QStringLiteral("Advanced View")), &QAction::triggered, this,
          &TfrmMain::popAdvacedViewClick);
  popTrayIcon->addSeparator();
  connect(popTrayIcon->addAction(QStringLiteral("Exit")), &QAction::triggered, this,
          &TfrmMain::popExitClick);
  setWindowIcon(icons::queueManagerTray());
  if (!manager_.showWindows() || !QSystemTrayIcon::isSystemTrayAvailable()) return;
  TrayIcon1 = new QSystemTrayIcon(icons::queueManagerTray(), this);
  TrayIcon1->setToolTip(QStringLiteral("Queue Manager"));
  TrayIcon1->setContextMenu(popTrayIcon);
  connect(TrayIcon1, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick) popAdvacedViewClick();
          });
  TrayIcon1->show();
}

void TfrmMain::goToTray() {
  if (TrayIcon1 && TrayIcon1->isVisible() && QSystemTrayIcon::isSystemTrayAvailable()) {
    frmSimpleView->hide();
    hide();
    return;
  }
  // No tray to go to: the windows shown are minimised where they are (the
  // main window at least, so the program can be found), and the user log
  // says where the program went.
  memoUserLog->appendPlainText(
      QStringLiteral("The Queue Manager keeps running, minimised: the desktop has no system tray. "
                     "Closing its window again ends it."));
  if (frmSimpleView->isVisible()) frmSimpleView->showMinimized();
  if (isVisible() || !frmSimpleView->isVisible()) showMinimized();
}

void TfrmMain::TrayIcon1Restore() { manager_.TrayIcon1Restore(); }

}  // namespace kestrin
