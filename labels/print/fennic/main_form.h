// TfrmMain, the print-label program's main window (caption "Print Label"):
// the wizard window over FennicApp with its four steps. Step 1 (the wizard
// pattern's autoloader page) chooses and reserves an autoloader, step 2
// shows the chosen label source and the copies, step 3 lists the covers,
// step 4 confirms and shows the run: the job list, the user log and the
// printers' progress. The window only observes the owner and sends it the
// user's actions; it also owns the program's label dialogs: the label
// source dialog takes this window's place after the reservation, and its
// Setup opens the calibration dialog.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "frame/forms/message_form.h"
#include "frame/wizard/forms/wizard_window.h"
#include "labels/print/dialogs/forms/print_popup_form.h"
#include "labels/print/dialogs/forms/print_setting_form.h"
#include "labels/print/owner/fennic_app.h"
#include "labels/print/owner/label_dialogs.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QVBoxLayout;

namespace fennic {

class TfrmMain : public wizard::WizardWindow {
  Q_OBJECT
 public:
  TfrmMain(FennicApp& app, LabelDialogs& dialogs, const wizard::WizardCaptions& captions);
  ~TfrmMain() override;

  QStackedWidget* pnlSteps;  // the wizard's pages, step 1 first
  // Step 2.
  QLabel* txtFileSource = nullptr;
  QSpinBox* cseCopies = nullptr;
  // Step 3.
  QTreeWidget* lvAllSetting = nullptr;
  QPushButton* btnAnotherCover = nullptr;
  QPushButton* btnRemoveSelect = nullptr;
  // Step 4.
  QTreeWidget* lvPrinting = nullptr;
  QPlainTextEdit* memoUserLog = nullptr;
  std::array<QProgressBar*, 2> progressBars{};

  std::unique_ptr<frame::TfrmMessage> frmMessage;
  std::unique_ptr<labelforms::TfrmPrintPopup> frmPrintPopup;
  std::unique_ptr<labelforms::TfrmPrintSetting> frmPrintSetting;

 private:
  QWidget* buildStep2();
  QWidget* buildStep3();
  QWidget* buildStep4();
  QWidget* stepPage(const std::string& caption, QGroupBox*& group, QVBoxLayout*& inner,
                    QVBoxLayout** outer = nullptr);
  void observe();
  void stepShown(int step);
  void showCovers();
  void showJobRows();
  void showJobRow(int row);
  void showCoverProgress();
  void observeLabelDialogs();
  void chooseLabelSource();
  void btnSetupClick();

  FennicApp& app_;
  LabelDialogs& dialogs_;
  bool programClosed_ = false;
};

}  // namespace fennic
