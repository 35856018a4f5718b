// TfrmPrintPopup, the label source dialog: a thin window over LabelSource.
// Page 0 chooses the source, page 1 holds a template's field bars, page 2
// confirms with the disc-shaped thumbnail, the print quality and the disc
// colour (printer type 1) or the printer-setting hint (type 4). A click on a
// thumbnail opens the preview. In the print-label program the window stands
// in for the wizard's step 1 page (the owner hides its own window while this
// one shows); every other program shows it modally.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <array>
#include <vector>

#include "labels/print/dialogs/model/label_source.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace labelforms {

class PictureBox;

class TfrmPrintPopup : public QDialog {
  Q_OBJECT
 public:
  // `hostWindow`: the program's main window, whose place the dialog takes in
  // wizard mode and whose button captions it copies.
  TfrmPrintPopup(labeldialogs::LabelSource& model, labeldialogs::DialogHost& host,
                 QWidget* hostWindow);

  QWidget* pnlBottom = nullptr;
  QPushButton* btnSetup = nullptr;
  QPushButton* btnBack = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnAbout = nullptr;
  QStackedWidget* pages = nullptr;
  // Page 0.
  QGroupBox* gpbPage1 = nullptr;
  QLabel* lblSourceFrom = nullptr;
  QRadioButton* rbtnFromFile = nullptr;
  QRadioButton* rbtnFromTemplate = nullptr;
  QRadioButton* rbtnNewDesign = nullptr;
  // Page 1.
  PictureBox* imgMainPreview = nullptr;
  QLabel* lblMergeIntroduction = nullptr;
  QScrollArea* sbxMergeFields = nullptr;
  std::vector<QLineEdit*> fieldEdits;
  // Page 2.
  PictureBox* imgPage3Preview = nullptr;
  QLabel* lblPage3Preview = nullptr;
  QComboBox* cbxQualityLS = nullptr;
  QLabel* lblPrintSetup = nullptr;
  std::array<QToolButton*, labeldialogs::kTintCount> tintButtons{};

  // Opens the preview window (a click on a thumbnail).
  void OpenPreview();
  // Escape is Cancel, while Cancel is usable.
  void reject() override;

 signals:
  // Setup (printer type 4, print-label program): the calibration dialog.
  void setupRequested();
  void aboutRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildWindow();
  QWidget* buildSourcePage();
  QWidget* buildFieldPage();
  QWidget* buildConfirmPage();
  QWidget* buildBottomPanel();
  void observe();
  void loadTexts();
  void btnNextClick();
  void showPage(int page);
  void showButtons();
  void showThumbnail();
  void showFieldBars();
  void closeWindow(labeldialogs::LabelSource::Closed how);

  labeldialogs::LabelSource& model_;
  labeldialogs::DialogHost& host_;
  QWidget* hostWindow_;
  QButtonGroup tintGroup_;
};

}  // namespace labelforms
