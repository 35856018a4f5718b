// TfrmDropping, "In Progress": shown while an adding run works on the
// compilation, with the entry being added, the count so far and a Cancel
// that stops the run after the entry being added.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace pellara {

class DataDiscWizard;

class TfrmDropping : public QDialog {
  Q_OBJECT
 public:
  TfrmDropping(DataDiscWizard& owner, QWidget* parent = nullptr);

  QLabel* lblItemGoing;
  QLabel* lblCount;
  QPushButton* btnCancel;

 private:
  void started();
  DataDiscWizard& owner_;
};

}  // namespace pellara
