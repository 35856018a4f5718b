// The print-area preset dialogs behind the calibration dialog's Save
// Setting and Select Setting buttons: TfrmSavePrintArea stores the area on
// screen under a title, TfrmSelectPrintArea lists the stored ones to apply
// (both diameters at once) or delete (at once, without asking).
#pragma once

#include <QDialog>

#include "labels/print/dialogs/model/print_calibration.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace labelforms {

// The captions the preset dialogs take from the calibration dialog.
struct AreaCaptions {
  QString maxSize = "Outer Dianeter (mm)";
  QString centerBlank = "Center Blank (mm)";
  QString ok = "&OK";
  QString cancel = "&Cancel";
};

class TfrmSavePrintArea : public QDialog {
  Q_OBJECT
 public:
  TfrmSavePrintArea(const labeldialogs::CalibrationValues& values, const AreaCaptions& captions,
                    QWidget* parent = nullptr);

  QLabel* lblOuterDiameter = nullptr;
  QLabel* txtOuterDiameter = nullptr;
  QLabel* lblInnerDiameter = nullptr;
  QLabel* txtInnerDiameter = nullptr;
  QLabel* lblTitle = nullptr;
  QLineEdit* edTitle = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnOKClick();

 private:
  labeldialogs::CalibrationValues values_;
};

class TfrmSelectPrintArea : public QDialog {
  Q_OBJECT
 public:
  TfrmSelectPrintArea(const AreaCaptions& captions, QWidget* parent = nullptr);

  QTreeWidget* lvSettings = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnCancel = nullptr;

  // Lists the stored presets (FormActivate).
  void listPresets();
  void btnOKClick();
  void btnDeleteClick();
  // The area chosen by OK.
  std::optional<labeldialogs::CalibrationValues> chosen;

 private:
  void selectionChanged();
};

}  // namespace labelforms
