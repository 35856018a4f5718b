// The window every front-end wizard shares: its steps as pages, the bottom
// row of buttons (About, Cancel, Next, Back, and Process, Save Log, Save Job,
// Open Job and Continue where a program has them), the separator above that
// row, the scan display and busy animation of the about window, and the
// owner's message boxes. A thin window over the owner: the buttons send the
// owner the user's clicks; the pages and buttons follow the owner's state.
#pragma once

#include <QMessageBox>
#include <QWidget>
#include <map>
#include <memory>

#include "frame/forms/about_form.h"
#include "frame/wizard/wizard_owner.h"

class QPushButton;
class QStackedWidget;

namespace wizard {

class AutoloaderPage;

class WizardWindow : public QWidget {
  Q_OBJECT
 public:
  WizardWindow(WizardOwner& owner, const WizardCaptions& captions, QWidget* parent = nullptr);
  ~WizardWindow() override;

  QWidget* pnlBottom;
  QStackedWidget* pages;
  AutoloaderPage* autoloaderPage;
  QPushButton *btnAbout, *btnCancel, *btnNext, *btnBack, *btnProcess, *btnSaveLog, *btnSaveJob,
      *btnOpenJob, *btnContinue;
  std::unique_ptr<frame::TfrmAbout> frmAbout;

  // The page shown at `step` (the autoloader page is the owner's first step).
  void addStepPage(int step, QWidget* page);
  // The message boxes the owner asked for and that are still open.
  QList<QMessageBox*> openNotices() const;
  // The button Enter presses on the step shown: Next, else Process; none
  // when neither is shown.
  QPushButton* defaultButton() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showButtons();
  void showStep(int step);
  void showNotice(const Notice& notice);
  QWidget* noticeParent();

  WizardOwner& owner_;
  WizardCaptions captions_;
  std::map<int, QWidget*> stepPages_;
};

}  // namespace wizard
