// TfrmMessage, the hidden mailbox window of every GUI program: it shows what
// the frame received (the kind in lblMonitor) and the robot list the last
// scan found. A thin window over Frame.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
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

}  // namespace frame
