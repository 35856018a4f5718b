// TfrmMergeLabel, the stamp dialog: a thin window over StampDialog. The top
// row holds the font, its size and colour, bold, italic and underline, and
// the buttons that put the stamp in the middle; below them the disc picture
// the stamp is dragged on (with the previous and next disc in its lower
// corners), the prefix, number and postfix, Apply and Next.
#pragma once

#include <QDialog>

#include "frontends/boxset/labels/stamp_dialog.h"

class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace boxsetforms {

class TfrmMergeLabel : public QDialog {
  Q_OBJECT
 public:
  // `nextCaption`: the wizard's Next caption.
  TfrmMergeLabel(boxset::StampDialog& model, const QString& nextCaption, QWidget* parent = nullptr);

  QFontComboBox* RzFontComboBox1 = nullptr;
  QComboBox* cbxFontSize = nullptr;
  QComboBox* RzColorComboBox1 = nullptr;
  QToolButton* sbtnBold = nullptr;
  QToolButton* sbtnItalic = nullptr;
  QToolButton* sbtnUnderline = nullptr;
  QToolButton* sbtnCenter = nullptr;
  QToolButton* sbtnMiddle = nullptr;
  QWidget* imgViwer = nullptr;  // the disc picture (mouse on it moves the stamp)
  QToolButton* sbtnPrevious = nullptr;
  QToolButton* sbtnNext = nullptr;
  QLineEdit* edPrefix = nullptr;
  QLineEdit* edNumber = nullptr;
  QLineEdit* edPostfix = nullptr;
  QPushButton* btnApply = nullptr;
  QPushButton* btnNext = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void takeControls();  // the controls' values into the stamp settings

  boxset::StampDialog& model_;
};

}  // namespace boxsetforms
