// The frame's two windows: TfrmMessage, the hidden mailbox window that shows
// what the frame received, and TfrmAbout, the about window that also carries
// the scan display and the busy animation. Both are thin layers over Frame.
#pragma once

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include "frame/app_registration.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace frame {

class Frame;

class TfrmMessage : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmMessage(Frame& frame, QWidget* parent = nullptr);

  QTreeWidget* tvAutoloaders;
  QComboBox* cbxDevices;
  QLabel* lblMonitor;
  QPlainTextEdit* Memo1;

  // Rebuilds tvAutoloaders and cbxDevices from the frame's robot list.
  void showRobots();

 private:
  Frame& frame_;
};

class TfrmAbout : public QDialog {
  Q_OBJECT
 public:
  TfrmAbout(Frame& frame, const suite::AppInfo& app, QWidget* parent = nullptr);

  // The host's lblModel, which the scan display borrows while it runs.
  void setModelLabel(QLabel* label) { lblModel_ = label; }
  // Scan display (first call) and the busy animation in `panel`.
  void ShowScanProgress(QWidget* panel, bool busy);
  bool animationOn() const { return bAnimationOn; }

  QLabel* lblAppName;
  QLabel* lblVersion;
  QPushButton* btnOK;
  QTimer tmrShowMyHourGlass;  // 80 ms

 private:
  void tmrShowMyHourGlassTimer();
  void scanShown();

  Frame& frame_;
  QLabel* lblModel_ = nullptr;
  QString wszSavedModelCaption;
  int nSavedModelWidth = 0;
  QProgressBar* ScanProgressBar = nullptr;
  QWidget* BusyAnimation = nullptr;
  bool bAnimationOn = false;
  int nFrame = 0;
};

}  // namespace frame
