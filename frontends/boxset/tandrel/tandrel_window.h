// Tandrel's window: the autoloader page, the settings of the set (found or
// given, copies, speed, labels with Cover Setting), the output order with
// its pictures, and the run page (the set list, the memo, a bar per writer
// and, while the writers leave room, per printer); the label dialog, the label assignment and the
// stamp dialog shown over it.
#pragma once

#include <memory>
#include <vector>

#include "frontends/boxset/tandrel/tandrel_app.h"
#include "frontends/drivecycle/forms/run_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeView;

namespace labelforms {
class TfrmPrintPopup;
}

namespace tandrel {

// The pictures of the output page: each order's discs coming out, in full
// colour when chosen, greyed otherwise (210 x 150).
QImage outputPicture(boxset::OutputOrder order, bool chosen);

class TfrmMain : public drivecycle::CycleWindow {
  Q_OBJECT
 public:
  TfrmMain(TandrelApp& owner, const wizard::WizardCaptions& captions);
  ~TfrmMain() override;

  // The settings page.
  QRadioButton *rbtnAllDiscs, *rbtnAssignDiscs;
  QSpinBox *cseDiscs, *cseSetCopies;
  QComboBox* cbxSpeed;
  QCheckBox *ckbMarkLabeling, *ckbUseOneFile;
  // Why Next waits on the settings page: labeling is on and no label is
  // chosen yet.
  QLabel* lblLabelHint;
  QPushButton* btnCoverSetting;
  // The output page.
  QLabel *imgMode1, *imgMode2;
  QRadioButton *rbtnModeParallel, *rbtnModeSerial;
  // The run page's set list.
  QTreeView* lvProcessing;
  std::unique_ptr<labelforms::TfrmPrintPopup> frmPrintPopup;

  void btnCoverSettingClick();
  // The label dialog; the label it ended with, or nothing.
  std::optional<boxset::DiscLabel> chooseLabel();

 private:
  QWidget* buildSettings();
  QWidget* buildOutput();
  void showSettings();
  void ShowModePictures();
  void ckbUseOneFileClick(bool on);
  void showStampDialog();
  void addPrinterBars(const QStringList& writers);

  TandrelApp& owner_;
  // The bars of the printers, in the robot's order, of the run shown.
  std::vector<QProgressBar*> printerBars_;
  QString nextCaption_;
};

}  // namespace tandrel
