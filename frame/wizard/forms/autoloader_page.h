// The first step of every front-end wizard: the online autoloaders to choose
// from and what the chosen one is (its picture, model, status, writers,
// printers and style), as the owner's autoloader view says.
#pragma once

#include <QGroupBox>

#include "frame/wizard/wizard_owner.h"

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace wizard {

class AutoloaderPage : public QGroupBox {
  Q_OBJECT
 public:
  AutoloaderPage(WizardOwner& owner, const WizardCaptions& captions, QWidget* parent = nullptr);

  QLabel* lblSelectAutoloader;
  QComboBox* cbxAutoloaders;
  QLabel* imgRobot;
  QLabel *lblModel, *txtModel, *lblStatus, *txtStatus, *lblWriter, *lblPrinter, *lblType, *txtType;
  QWidget* writerLabels;
  QWidget* printerLabels;

 private:
  void showView();
  static void fillDevices(QWidget* box, const QStringList& names, const QIcon& icon);

  WizardOwner& owner_;
};

}  // namespace wizard
