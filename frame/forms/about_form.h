// TfrmAbout, the about window of every GUI program, which also carries the
// scan display (while the first robot scan runs) and the busy animation. A
// thin window over Frame.
#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include "frame/app_registration.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace frame {

class Frame;

class TfrmAbout : public QDialog {
  Q_OBJECT
 public:
  TfrmAbout(Frame& frame, const suite::AppInfo& app, QWidget* parent = nullptr);

  // The owner's lblModel, which the scan display borrows while it runs.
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
