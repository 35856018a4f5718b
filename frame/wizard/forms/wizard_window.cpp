// The front-end wizard window; see wizard_window.h.
#include "frame/wizard/forms/wizard_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "frame/wizard/forms/autoloader_page.h"

namespace wizard {
namespace {

void apply(QPushButton* button, const ButtonState& state) {
  button->setVisible(state.visible);
  button->setEnabled(state.enabled);
}

QMessageBox::Icon iconOf(Notice::Kind kind) {
  switch (kind) {
    case Notice::Kind::Error:
      return QMessageBox::Critical;
    case Notice::Kind::Warning:
      return QMessageBox::Warning;
    case Notice::Kind::Question:
      return QMessageBox::Question;
    case Notice::Kind::Information:
      break;
  }
  return QMessageBox::Information;
}

}  // namespace

// Builds the pages and the button row, then the about window, which needs the autoloader page's
// model label, then the connections. Clicks go to the owner, and nothing here changes a step or a
// button directly: the owner's signals bring the result back to showStep and showButtons.
WizardWindow::WizardWindow(WizardOwner& owner, const WizardCaptions& captions, QWidget* parent)
    : QWidget(parent), owner_(owner), captions_(captions) {
  setWindowTitle(QString::fromStdString(owner.windowCaptionText()));
  // Setting the flags replaces the whole set, so the window gets a minimize and a close button but
  // no maximize button.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setMinimumSize(540, 400);
  pages = new QStackedWidget;
  autoloaderPage = new AutoloaderPage(owner, captions);
  // The first widget added to a QStackedWidget becomes the current one, so this page shows before
  // any stepChanged has arrived.
  addStepPage(owner.firstStepNumber(), autoloaderPage);

  pnlBottom = new QWidget;
  pnlBottom->setFixedHeight(48);
  auto make = [](const QString& caption) { return new QPushButton(caption); };
  btnAbout = make(captions.about);
  btnCancel = make(captions.cancel);
  btnNext = make(captions.next);
  btnBack = make(captions.back);
  btnProcess = make(captions.process);
  btnSaveLog = make(captions.saveLog);
  btnSaveJob = make(captions.saveJob);
  btnOpenJob = make(captions.openJob);
  btnContinue = make(captions.continueRun);
  auto* row = new QHBoxLayout(pnlBottom);
  row->setContentsMargins(8, 8, 8, 8);
  row->addWidget(btnSaveJob);
  row->addWidget(btnOpenJob);
  // Save Job and Open Job stay at the left; the stretch pushes the other buttons to the right.
  row->addStretch(1);
  for (QPushButton* button :
       {btnBack, btnContinue, btnNext, btnProcess, btnSaveLog, btnCancel, btnAbout})
    row->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 0);
  layout->addWidget(pages, 1);
  layout->addWidget(pnlBottom);

  frmAbout = std::make_unique<frame::TfrmAbout>(owner.frame(), owner.app(), this);
  frmAbout->setModelLabel(autoloaderPage->lblModel);

  connect(btnAbout, &QPushButton::clicked, &owner, &WizardOwner::about);
  // The owner is the context object, so these connections end with it and the captured reference
  // is not used after that.
  connect(btnCancel, &QPushButton::clicked, &owner, [&owner] { owner.cancelClicked(); });
  connect(btnNext, &QPushButton::clicked, &owner, [&owner] { owner.nextClicked(); });
  connect(btnBack, &QPushButton::clicked, &owner, [&owner] { owner.backClicked(); });
  connect(btnProcess, &QPushButton::clicked, &owner, [&owner] { owner.processClicked(); });
  connect(btnContinue, &QPushButton::clicked, &owner, [&owner] { owner.continueClicked(); });
  connect(&owner, &WizardOwner::aboutRequested, this, [this] { frmAbout->exec(); });
  connect(&owner, &WizardOwner::buttonsChanged, this, &WizardWindow::showButtons);
  connect(&owner, &WizardOwner::stepChanged, this, &WizardWindow::showStep);
  connect(&owner, &WizardOwner::noticeRaised, this, &WizardWindow::showNotice);
  connect(&owner, &WizardOwner::scanDisplayChanged, this,
          [this](bool on) { frmAbout->ShowScanProgress(pnlBottom, on); });
  connect(&owner, &WizardOwner::closed, this, &QWidget::hide);
  // The signals only tell of changes, so the state the owner already has is fetched once here.
  showButtons();
}

WizardWindow::~WizardWindow() = default;

// The stack becomes the page's parent and so owns it. A second page for the same step takes over
// the map entry, and showStep then finds only the newer one.
void WizardWindow::addStepPage(int step, QWidget* page) {
  stepPages_[step] = page;
  pages->addWidget(page);
}

// Reads the owner's whole button state afresh each time, so it can be called at any moment and in
// any order with the signals.
void WizardWindow::showButtons() {
  const Buttons& b = owner_.buttons();
  apply(btnNext, b.next);
  apply(btnBack, b.back);
  apply(btnProcess, b.process);
  apply(btnCancel, b.cancel);
  apply(btnSaveJob, b.saveJob);
  apply(btnOpenJob, b.openJob);
  apply(btnSaveLog, b.saveLog);
  apply(btnContinue, b.continueRun);
  // One button serves as both Cancel and Finish; its click calls cancelClicked either way, and
  // only the text differs.
  btnCancel->setText(b.cancelIsFinish ? captions_.finish : captions_.cancel);
  QPushButton* chosen = defaultButton();
  // Both are set each time so that the mark leaves the button that is no longer chosen. With
  // neither shown, chosen is null and both lose it.
  for (QPushButton* button : {btnNext, btnProcess}) button->setDefault(button == chosen);
}

// Asks the owner's state rather than the widgets, which count as not visible while the window
// itself is hidden. Only being shown matters here: with Next shown but disabled and Process
// enabled, the answer is still Next, and Enter then presses nothing.
QPushButton* WizardWindow::defaultButton() const {
  if (owner_.buttons().next.visible) return btnNext;
  if (owner_.buttons().process.visible) return btnProcess;
  return nullptr;
}

// Enter presses the step's default button (Next, or Process on the last
// step) when it can be pressed, wherever the focus is (About has it at the
// start); Space presses the focused button. A window that is not a dialog
// does neither by itself.
void WizardWindow::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // The Enter key of the number pad carries the keypad modifier, so that one is let through.
  // Ctrl+Enter or Shift+Enter goes to the base class.
  if (!enter || (event->modifiers() & ~Qt::KeypadModifier)) return QWidget::keyPressEvent(event);
  QPushButton* button = defaultButton();
  if (button && button->isVisible() && button->isEnabled()) {
    button->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The window the user sees: this one, else a window of it shown in its
// place (the data disc's compilation window), so a message shows over it.
QWidget* WizardWindow::noticeParent() {
  if (isVisible()) return this;
  // Message boxes are windows too, but they delete themselves on closing and would take a notice
  // parented to them along, so they are passed over.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isWindow() && child->isVisible() && !qobject_cast<QMessageBox*>(child)) return child;
  return this;
}

void WizardWindow::showStep(int step) {
  const auto page = stepPages_.find(step);
  // A step without a page of its own keeps the current page; its buttons are still brought up to
  // date.
  if (page != stepPages_.end()) pages->setCurrentWidget(page->second);
  showButtons();
}

// Shows the notice without waiting: open() returns at once, and the user's choice reaches the
// owner later through the notice's callback. Several boxes can therefore be open together, which
// is what openNotices lists.
void WizardWindow::showNotice(const Notice& notice) {
  auto* box = new QMessageBox(iconOf(notice.kind), notice.title, notice.text, QMessageBox::NoButton,
                              noticeParent());
  box->setAttribute(Qt::WA_DeleteOnClose);
  switch (notice.choice) {
    case Notice::Choice::Ok:
      box->setStandardButtons(QMessageBox::Ok);
      break;
    case Notice::Choice::OkCancel:
      box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case Notice::Choice::YesNo:
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
  }
  // Copied because the notice is only a reference, and the box is answered after this method has
  // returned.
  const auto answered = notice.answered;
  connect(box, &QMessageBox::finished, this, [box, answered](int) {
    // Ok and Yes count as true, any other outcome as false. The button is looked up in the box, so
    // the result code of the signal is not needed.
    const QMessageBox::StandardButton chosen = box->standardButton(box->clickedButton());
    if (answered) answered(chosen == QMessageBox::Ok || chosen == QMessageBox::Yes);
  });
  box->open();
}

QList<QMessageBox*> WizardWindow::openNotices() const {
  QList<QMessageBox*> open;
  // The search goes through all levels, so it also finds a box whose parent is a child window
  // chosen by noticeParent. A closed box may still await its deletion, hence the visibility check.
  for (QMessageBox* box : findChildren<QMessageBox*>())
    if (box->isVisible()) open << box;
  return open;
}

// The separator above the bottom row: a shadow line over a light one.
void WizardWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  // The two lines fill the two pixel rows directly above the panel: with the panel at 352 they are
  // drawn at 350 and 351. Moving the panel moves them too.
  const int y = pnlBottom->y() - 2;
  // The palette's shadow and light: grey and white on a light desktop.
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(4, y, width() - 4, y);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(4, y + 1, width() - 4, y + 1);
}

void WizardWindow::closeEvent(QCloseEvent* event) {
  // A closed owner is not asked again. Otherwise requestClose decides, and a refusal keeps the
  // window open.
  if (owner_.isClosed() || owner_.requestClose())
    event->accept();
  else
    event->ignore();
}

}  // namespace wizard
