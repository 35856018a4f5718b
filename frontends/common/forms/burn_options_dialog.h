// TfrmAdvaced, the burn-options dialog: emulation (alone or before the
// burn), verify after burning and erasing rewritable discs, over the
// owner's BurnOptions (which keeps the choices last accepted).
#pragma once

#include <QDialog>

#include "frontends/common/burn_options.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace frontends {

class TfrmAdvaced : public QDialog {
  Q_OBJECT
 public:
  // `cancelCaption`: the host's Cancel caption.
  TfrmAdvaced(BurnOptions& options, const QString& cancelCaption, QWidget* parent = nullptr);

  QGroupBox* gbxStep1;
  QCheckBox *ckbEmulate, *ckbVerify, *ckbEraseRW;
  QRadioButton *rbtnEmulateCopy, *rbtnEmulateOnly;
  QPushButton *btnOK, *btnCancel;

  // Shows the stored choices (FormActivate); call before showing.
  void activate();

 private:
  void showControls();
  BurnOptions& options_;
};

}  // namespace frontends
