// The saving-path page of the programs that save discs on the hard disk:
// the explanation, the list of folders with the free space of their file
// systems, and Add and Remove, over a SavingStep.
#pragma once

#include <QGroupBox>
#include <functional>

#include "frontends/single/common/saving_app.h"

class QPushButton;
class QTreeWidget;

namespace single {

class SavingPage : public QGroupBox {
  Q_OBJECT
 public:
  // `info` is the explanation above the list; the page follows the
  // owner's list.
  SavingPage(SavingApp& owner, const QString& info, QWidget* parent = nullptr);

  QTreeWidget* lvSavingPath;
  QPushButton *btnAdd, *btnRemove;
  // The folder dialog (tests give their own); empty: cancelled.
  std::function<QString()> chooseFolder;

  // Shows the list as the step holds it.
  void showPaths();

 private:
  SavingStep& step_;
};

}  // namespace single
