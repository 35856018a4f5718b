// The run of a robot-drive program, shown: the report rows (their number,
// the program's columns and the status), one progress bar per writer, and
// the log memo with every line of the run; Save Log writes the memo's
// lines into a file the user chooses. CycleWindow is the wizard window of
// such a program, with the run page at its run step.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "frame/wizard/forms/wizard_window.h"
#include "frontends/drivecycle/cycle_owner.h"

class QPlainTextEdit;
class QProgressBar;
class QTreeWidget;
class QVBoxLayout;

namespace drivecycle {

class RunPage : public QWidget {
  Q_OBJECT
 public:
  // `columns`: the captions of the program's columns between the number
  // and the status.
  RunPage(CycleOwner& owner, const QStringList& columns, QWidget* parent = nullptr);

  QTreeWidget* lvStepReport;
  std::vector<QProgressBar*> bars;  // one per writer of the run, then any added
  QPlainTextEdit* memoLog;

  // A bar for a device after the writers (a printer) named `name`, until the
  // next run starts.
  QProgressBar* addDeviceBar(const QString& name);

 private:
  void showRow(int row);
  void makeBars(const QStringList& drives);
  // A lone device's bar stands twice as high as the bars of several.
  void evenHeights();

  CycleOwner& owner_;
  QVBoxLayout* barBox_;
};

class CycleWindow : public wizard::WizardWindow {
  Q_OBJECT
 public:
  CycleWindow(CycleOwner& owner, const wizard::WizardCaptions& captions, int runStep,
              const QStringList& columns);

  RunPage* runPage;
  // Where Save Log writes; by default the save dialog ("Log Text Files
  // (*.log)"); empty: nothing is saved.
  std::function<QString()> chooseLogFile;

  void btnSaveLogClick();

 private:
  CycleOwner& owner_;
};

}  // namespace drivecycle
