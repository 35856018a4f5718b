// TfrmMain, the print-label program's main window (caption "Print Label"):
// a four-step wizard over FennicApp. Step 1 chooses and reserves an
// autoloader, step 2 shows the chosen label source and the copies, step 3
// lists the covers, step 4 confirms and shows the run: the job list, the
// user log and the printers' progress. The window only observes the owner
// and sends it the user's actions; it also owns the program's other forms
// (the mailbox window, the about window, and the label dialogs: the label
// source dialog takes this window's place after the reservation, and its
// Setup opens the calibration dialog).
#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "frame/forms/about_form.h"
#include "frame/forms/message_form.h"
#include "labels/print/dialogs/forms/print_popup_form.h"
#include "labels/print/dialogs/forms/print_setting_form.h"
#include "labels/print/owner/fennic_app.h"
#include "labels/print/owner/label_dialogs.h"

class QComboBox;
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

class TfrmMain : public QWidget {
  Q_OBJECT
 public:
  TfrmMain(FennicApp& app, LabelDialogs& dialogs, const suite::AppInfo& info);
  ~TfrmMain() override;

  // The bottom panel.
  QWidget* pnlBottom = nullptr;
  QPushButton* btnAbout = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnBack = nullptr;
  QPushButton* btnProcess = nullptr;
  QStackedWidget* pnlSteps = nullptr;
  // Step 1.
  QComboBox* cbxAutoloaders = nullptr;
  QLabel* imgRobot = nullptr;
  QLabel* lblModel = nullptr;
  QLabel* txtModel = nullptr;
  QLabel* lblStatus = nullptr;
  QLabel* txtStatus = nullptr;
  QLabel* lblWriter = nullptr;
  QLabel* txtWriters = nullptr;
  QLabel* lblPrinter = nullptr;
  QLabel* txtPrinters = nullptr;
  QLabel* lblType = nullptr;
  QLabel* txtType = nullptr;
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
  std::unique_ptr<frame::TfrmAbout> frmAbout;
  std::unique_ptr<labelforms::TfrmPrintPopup> frmPrintPopup;
  std::unique_ptr<labelforms::TfrmPrintSetting> frmPrintSetting;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildWindow();
  QWidget* buildBottomPanel();
  QWidget* buildStep1();
  QWidget* buildStep2();
  QWidget* buildStep3();
  QWidget* buildStep4();
  QWidget* stepPage(const std::string& caption, QGroupBox*& group, QVBoxLayout*& inner,
                    QVBoxLayout** outer = nullptr);
  void observe();
  void ShowStep(int step);
  void showRobot();
  void showCovers();
  void showJobRows();
  void showJobRow(int row);
  void showFinish();
  void observeLabelDialogs();
  void chooseLabelSource();
  void btnSetupClick();
  void showMessage(const QString& title, const QString& text);
  void askEmptyLoader(const QString& title, const QString& text);
  bool askExit();

  FennicApp& app_;
  LabelDialogs& dialogs_;
  bool programClosed_ = false;
};

}  // namespace fennic
