// TfrmAbout, the robots manager's about box: the program name and version;
// a click on the picture's pixel (2, 2) opens the trace window.
#pragma once

#include <QDialog>
#include <functional>

class TfrmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAbout(std::function<void()> showDebugWindow, QWidget* parent = nullptr);
};
