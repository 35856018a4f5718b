// TfrmSpanMode, the span-mode dialog over the owner's SpanMode: how files
// would be arranged over several discs and where a list file would go. The
// program creates it at start; no control of the compilation window opens
// it, and a data disc is always one disc.
#pragma once

#include <QDialog>

#include "frontends/data/span_mode.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace pellara {

class TfrmSpanMode : public QDialog {
  Q_OBJECT
 public:
  TfrmSpanMode(compilation::SpanMode& span, QWidget* parent = nullptr);

  QGroupBox* gbxSpan;
  QComboBox* cbxSpanMethod;
  QCheckBox* ckbAddListFile;
  QRadioButton *rbtnInFirstDisc, *rbtnInLastDisc, *rbtnInAllDisc;
  QPushButton* Button1;

 protected:
  // Over its parent, inside its parent's screen.
  void showEvent(QShowEvent* event) override;

 private:
  void showControls();
  compilation::SpanMode& span_;
};

}  // namespace pellara
