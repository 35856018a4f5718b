// TfrmAbout, the robots manager's about box (316 x 207, centred on the
// screen): the product picture at the top, the program's name and version,
// "OK" and a status bar. A click on the picture's pixel (2, 2), where the
// cursor turns into an hourglass, opens the trace window: the only way to
// see it when Harnel was started without "UI".
#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>

class QLabel;
class QPushButton;
class QStatusBar;

class TfrmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAbout(std::function<void()> showDebugWindow, QWidget* parent = nullptr);

  // "About" in the tray menu opens the box through this 15 ms timer.
  void showSoon() { tmrShowAbout.start(); }

  QLabel* Image1 = nullptr;
  QLabel* lblAppName = nullptr;
  QLabel* lblVersion = nullptr;
  QPushButton* btnOK = nullptr;
  QStatusBar* StatusBar1 = nullptr;

 private:
  void tmrShowAboutTimer();

  QTimer tmrShowAbout;
  std::function<void()> showDebugWindow_;
};
