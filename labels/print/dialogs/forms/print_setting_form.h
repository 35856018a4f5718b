// TfrmPrintSetting, the calibration dialog ("Print Settings"): a thin window
// over PrintSettings. Its first page moves the print (the test page's
// position on the disc follows the shifts) and sets the printable ring, with
// the test print and, in the print-label program, the print-area presets;
// its second page is the caddy change wizard.
#pragma once

#include <QDialog>
#include <QImage>

#include "labels/print/dialogs/model/print_settings.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace frame {
class TfrmAbout;
}

namespace labelforms {

// The square that shows the print's position: a grey frame and cross, and
// the test page moved by the shifts, with the shifts written in its corners.
class PositionIndicator : public QWidget {
  Q_OBJECT
 public:
  PositionIndicator(const QImage& testPage, QWidget* parent);
  void setShift(int horizontal, int vertical);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage page_;
  int horizontal_ = 0, vertical_ = 0;
};

class TfrmPrintSetting : public QDialog {
  Q_OBJECT
 public:
  // `about`: the program's about window, whose busy animation the caddy
  // change shows (may be null). `presets`: Save and Select Setting work (the
  // print-label program); elsewhere they do nothing.
  TfrmPrintSetting(labeldialogs::PrintSettings& model, frame::TfrmAbout* about, bool presets,
                   QWidget* parent = nullptr);

  QTabWidget* pgctlPrinterSetting = nullptr;
  PositionIndicator* imgIndicator = nullptr;
  QSlider* tbHorizon = nullptr;
  QSlider* tbVertical = nullptr;
  QProgressBar* pgbPrinting = nullptr;
  QGroupBox* gpbxSizeSetting = nullptr;
  QLabel* lblMaxSize = nullptr;
  QSlider* tbMaxSize = nullptr;
  QSpinBox* cseMaxSize = nullptr;
  QLabel* lblCenterBlank = nullptr;
  QSlider* tbCenterBlank = nullptr;
  QSpinBox* cseCenterBlank = nullptr;
  QPushButton* btnSaveSetting = nullptr;
  QPushButton* btnSelectSetting = nullptr;
  QLabel* imgCaddyStep = nullptr;
  QLabel* lblStepText = nullptr;
  QWidget* pnlBottom = nullptr;
  QPushButton* btnReset = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnPrint = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnAbout = nullptr;

  void btnSaveSettingClick();
  void btnSelectSettingClick();
  // Escape and the close box go through the closing rule; every way out ends
  // the dialog's waits.
  void reject() override;
  void done(int result) override;

 signals:
  void aboutRequested();
  // Finish of the caddy change: the program ends.
  void programCloseRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildPositionPage();
  QWidget* buildCaddyPage();
  QWidget* buildBottomPanel();
  void observe();
  void loadTexts();
  void showValues();
  void showButtons();
  void showCaddyStep(int step);
  void showCaddyButtons();
  void takeValues();

  labeldialogs::PrintSettings& model_;
  frame::TfrmAbout* about_;
  bool presets_;
  QString finishCaption_;
  QString cancelCaption_;
  QWidget* positionPage_ = nullptr;
  bool showing_ = false;  // the values are being shown, not edited
};

}  // namespace labelforms
