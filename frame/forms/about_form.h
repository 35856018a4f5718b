// TfrmAbout, the about window of every GUI program, which also carries the
// scan display (while the first robot scan runs) and the busy animation. A
// thin window over Frame: the suite's banner (Image1), the program's file
// name, version and title, the maker, an OK button and a status bar with the
// program's mailbox caption; its caption is "OrvanePro3:" and the main
// window's caption whenever it shows. A program without a frame (the
// launcher, which has no mailbox) shows the same window without the status
// bar.
#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include "frame/app_registration.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace frame {

class Frame;

class TfrmAbout : public QDialog {
  Q_OBJECT
 public:
  TfrmAbout(Frame& frame, const suite::AppInfo& app, QWidget* parent = nullptr);
  // Without a frame: no mailbox to name, no robot scan to show.
  explicit TfrmAbout(const suite::AppInfo& app, QWidget* parent = nullptr);

  // The owner's lblModel, which the scan display borrows while it runs.
  void setModelLabel(QLabel* label) { lblModel_ = label; }
  // Scan display (first call) and the busy animation in `panel`.
  void ShowScanProgress(QWidget* panel, bool busy);
  bool animationOn() const { return bAnimationOn; }

  QLabel* Image1;
  QLabel* lblAppName;
  QLabel* lblVersion;
  QLabel* Label1;  // the application title
  QLabel* Label2;  // the maker
  QPushButton* btnOK;
  QStatusBar* StatusBar1;
  QTimer tmrShowMyHourGlass;  // 80 ms

 protected:
  // FormActivate: the caption follows the main window's.
  void showEvent(QShowEvent* event) override;

 private:
  void tmrShowMyHourGlassTimer();
  void scanShown();

  Frame* frame_ = nullptr;
  QLabel* lblModel_ = nullptr;
  QString wszSavedModelCaption;
  int nSavedModelWidth = 0;
  QProgressBar* ScanProgressBar = nullptr;
  QWidget* BusyAnimation = nullptr;
  bool bAnimationOn = false;
  int nFrame = 0;
};

}  // namespace frame
