// TfrmDropping, "In Progress": shown while an adding run works on the
// compilation, with the entry being added, the count so far and a Cancel
// that stops the run after the entry being added.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace compilation {
class CompilationSession;
}

namespace pellara {

class TfrmDropping : public QDialog {
  Q_OBJECT
 public:
  TfrmDropping(compilation::CompilationSession& session, QWidget* parent = nullptr);

  QLabel* lblItemGoing;
  QLabel* lblCount;
  QPushButton* btnCancel;

 protected:
  // Over its parent, inside its parent's screen.
  void showEvent(QShowEvent* event) override;

 private:
  void started();
  compilation::CompilationSession& session_;
};

}  // namespace pellara
