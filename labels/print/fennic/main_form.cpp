// The print-label program's main window (see main_form.h).
#include "labels/print/fennic/main_form.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "frame/icons/suite_icons.h"
#include "labels/print/dialogs/forms/probe_wait.h"
#include "platform/core/process.h"

namespace fennic {
namespace {

// The text is read as UTF-8, so captions and file names must arrive in that encoding.
QString qs(const std::string& text) { return QString::fromStdString(text); }

QPushButton* button(const std::string& caption, QWidget* parent) {
  auto* b = new QPushButton(qs(caption), parent);
  b->setMinimumWidth(88);
  return b;
}

// Headers cannot be clicked, so the user cannot sort a list: callers rely on a row's index being
// the index of its cover or job. The last column does not stretch by itself, which leaves each
// step free to choose the columns that take the spare width.
QTreeWidget* reportList(const QStringList& columns, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setColumnCount(columns.size());
  list->setHeaderLabels(columns);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->header()->setSectionsClickable(false);
  list->header()->setStretchLastSection(false);
  return list;
}

}  // namespace

// The order matters. The step pages come before observe(), whose handlers use their widgets, and
// frmPrintPopup comes before frmPrintSetting, which is given a pointer to it. The members are
// declared in the same order, so the settings dialog is destroyed before the popup.
TfrmMain::TfrmMain(FennicApp& app, LabelDialogs& dialogs, const wizard::WizardCaptions& captions)
    : WizardWindow(app, captions), pnlSteps(pages), app_(app), dialogs_(dialogs) {
  setWindowIcon(icons::printer());
  frmMessage = std::make_unique<frame::TfrmMessage>(app.frame());
  addStepPage(2, buildStep2());
  addStepPage(3, buildStep3());
  addStepPage(4, buildStep4());
  frmPrintPopup =
      std::make_unique<labelforms::TfrmPrintPopup>(dialogs.source(), dialogs.host(), this);
  frmPrintSetting = std::make_unique<labelforms::TfrmPrintSetting>(
      dialogs.settings(), frmAbout.get(), true, frmPrintPopup.get());
  observe();
  observeLabelDialogs();
}

TfrmMain::~TfrmMain() = default;

// A step's page: its group box, 16 pixels in from the window's edges.
QWidget* TfrmMain::stepPage(const std::string& caption, QGroupBox*& group, QVBoxLayout*& inner,
                            QVBoxLayout** outerLayout) {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(8, 8, 8, 0);
  group = new QGroupBox(qs(caption), page);
  inner = new QVBoxLayout(group);
  inner->setContentsMargins(8, 12, 8, 8);
  outer->addWidget(group, 1);
  // Only step 4 asks for the outer layout, to put its progress bars below the group box instead of
  // inside it.
  if (outerLayout) *outerLayout = outer;
  return page;
}

QWidget* TfrmMain::buildStep2() {
  const FennicTexts& t = app_.fennicTexts();
  QGroupBox* group = nullptr;
  QVBoxLayout* inner = nullptr;
  QWidget* page = stepPage(t.step2Group, group, inner);
  inner->addWidget(new QLabel(qs(t.sourceFile), group));
  txtFileSource = new QLabel(group);
  txtFileSource->setTextInteractionFlags(Qt::TextSelectableByMouse);
  txtFileSource->setWordWrap(true);
  inner->addWidget(txtFileSource);
  inner->addSpacing(16);
  inner->addWidget(new QLabel(qs(t.copies), group));
  cseCopies = new QSpinBox(group);
  cseCopies->setRange(1, 999);
  cseCopies->setValue(1);
  cseCopies->setMaximumWidth(96);
  inner->addWidget(cseCopies);
  inner->addStretch(1);
  // Connected after the range and the start value are set, so building the page does not overwrite
  // the owner's number of copies. stepShown brings that number into the box when step 2 opens.
  connect(cseCopies, qOverload<int>(&QSpinBox::valueChanged), this,
          [this](int value) { app_.cseCopies = value; });
  return page;
}

QWidget* TfrmMain::buildStep3() {
  const FennicTexts& t = app_.fennicTexts();
  QGroupBox* group = nullptr;
  QVBoxLayout* inner = nullptr;
  QWidget* page = stepPage(t.step3Group, group, inner);
  lvAllSetting =
      reportList({qs(t.coverFileColumn), qs(t.copiesColumn), qs(t.templateDataColumn)}, group);
  lvAllSetting->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvAllSetting->setTextElideMode(Qt::ElideMiddle);  // the file name stays in view
  lvAllSetting->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  lvAllSetting->header()->setSectionResizeMode(2, QHeaderView::Stretch);
  lvAllSetting->setColumnWidth(1, 64);
  inner->addWidget(lvAllSetting, 1);
  auto* buttons = new QHBoxLayout;
  btnAnotherCover = button(t.anotherCover, group);
  btnRemoveSelect = button(t.removeSelect, group);
  btnRemoveSelect->setEnabled(false);
  buttons->addWidget(btnAnotherCover);
  buttons->addWidget(btnRemoveSelect);
  buttons->addStretch(1);
  inner->addLayout(buttons);
  // Removing needs at least one selected row, so the button follows the selection.
  connect(lvAllSetting, &QTreeWidget::itemSelectionChanged, this,
          [this] { btnRemoveSelect->setEnabled(!lvAllSetting->selectedItems().isEmpty()); });
  connect(btnAnotherCover, &QPushButton::clicked, this, [this] { app_.btnAnotherCoverClick(); });
  // The selection is turned into row numbers before the owner is called, because a change of the
  // covers makes showCovers clear the list and delete these items. The numbers keep the order of
  // selectedItems and are not sorted here.
  connect(btnRemoveSelect, &QPushButton::clicked, this, [this] {
    std::vector<int> rows;
    for (QTreeWidgetItem* item : lvAllSetting->selectedItems())
      rows.push_back(lvAllSetting->indexOfTopLevelItem(item));
    app_.btnRemoveSelectClick(rows);
    btnRemoveSelect->setEnabled(false);
  });
  return page;
}

QWidget* TfrmMain::buildStep4() {
  const FennicTexts& t = app_.fennicTexts();
  QGroupBox* group = nullptr;
  QVBoxLayout* inner = nullptr;
  QVBoxLayout* outer = nullptr;
  QWidget* page = stepPage(t.step4Group, group, inner, &outer);
  lvPrinting = reportList({qs(t.coverFileColumn), qs(t.copiesColumn), qs(t.statusColumn)}, group);
  // The job list only displays the run, so its rows cannot be selected.
  lvPrinting->setSelectionMode(QAbstractItemView::NoSelection);
  lvPrinting->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  lvPrinting->setColumnWidth(1, 64);
  lvPrinting->setColumnWidth(2, 96);
  lvPrinting->setFixedHeight(84);
  inner->addWidget(lvPrinting);
  memoUserLog = new QPlainTextEdit(group);
  memoUserLog->setReadOnly(true);
  memoUserLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  memoUserLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  inner->addWidget(memoUserLog, 1);
  auto* bars = new QVBoxLayout;
  bars->setSpacing(2);
  // The loop variable is a reference to the array's pointer, so each new bar is stored in
  // progressBars: index 0 for the cover, index 1 for the device that reported last.
  for (QProgressBar*& bar : progressBars) {
    bar = new QProgressBar(page);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(true);
    bars->addWidget(bar);
  }
  outer->addLayout(bars);
  return page;
}

void TfrmMain::observe() {
  connect(&app_, &FennicApp::stepChanged, this, &TfrmMain::stepShown);
  connect(&app_, &FennicApp::coversChanged, this, &TfrmMain::showCovers);
  // The cursor goes to the end and then back to the start of that line. Lines do not wrap, so
  // stopping at the end of a long one would scroll the view sideways and hide its beginning.
  connect(&app_, &FennicApp::userLogLine, this, [this](const QString& line) {
    memoUserLog->appendPlainText(line);
    memoUserLog->moveCursor(QTextCursor::End);
    memoUserLog->moveCursor(QTextCursor::StartOfLine);
    memoUserLog->ensureCursorVisible();
  });
  // The scan progress is drawn by the about form, but on this window's bottom panel.
  connect(&app_, &FennicApp::busyChanged, this,
          [this](bool busy) { frmAbout->ShowScanProgress(pnlBottom, busy); });
  // The zero timer lets the owner finish sending its signal before this window hides and the popup
  // opens. Should the window be destroyed first, the call is dropped.
  connect(&app_, &FennicApp::labelSourceRequested, this,
          [this] { QTimer::singleShot(0, this, &TfrmMain::chooseLabelSource); });
  connect(&app_, &FennicApp::terminating, this, [this] { lvPrinting->setEnabled(false); });
  // The flag is set before the dialogs are hidden. Hiding the calibration dialog ends its exec(),
  // and btnSetupClick then reads the flag to know that it must not show the popup again.
  connect(&app_, &FennicApp::closed, this, [this] {
    programClosed_ = true;
    frmAbout->hide();
    frmPrintSetting->hide();
    frmPrintPopup->hide();
  });
  PrintRun& run = app_.run();
  // A job row can change without a slot reporting progress, so the cover's bar is refreshed here
  // as well.
  connect(&run, &PrintRun::jobRowChanged, this, [this](int row) {
    showJobRow(row);
    showCoverProgress();
  });
  connect(&run, &PrintRun::slotProgress, this, [this](int slot, int percent) {
    // The upper bar: the cover, which goes on from disc to disc; the lower
    // one: the print of the disc that reported last, named.
    const auto& devices = app_.run().deviceSlots();
    // A slot outside the device list leaves the lower bar as it is, while the cover's bar is still
    // refreshed below.
    if (slot >= 0 && slot < static_cast<int>(devices.size())) {
      const auto& device = devices[std::size_t(slot)];
      // Disc numbers count from 1, so 0 or less shows the device name alone. The arg() calls fill
      // %1 and %2 and leave %p for the progress bar, which puts in its own percentage: disc 3 at
      // 45 reads as the name, then "disc 3  45%".
      progressBars[1]->setFormat(device.nDiscNumber > 0
                                     ? QStringLiteral("%1: disc %2  %p%")
                                           .arg(qs(device.szDeviceName))
                                           .arg(device.nDiscNumber)
                                     : qs(device.szDeviceName) + QStringLiteral("  %p%"));
      progressBars[1]->setValue(percent);
    }
    showCoverProgress();
  });
}

// Leaves the bar untouched when no run is active or the current job has no discs, so a late report
// cannot replace the final display.
void TfrmMain::showCoverProgress() {
  const PrintRun& run = app_.run();
  // Once the run has ended the bar keeps its last value (the run's counters
  // are reset for a next cover).
  if (!run.bRunning || run.m_nCurrentJobTotal <= 0) return;
  // With 3 of 10 discs done the text starts "3 of 10 printed". The percentage after it is the
  // bar's own value, set below from coverPercent(), and is not worked out from these two counts
  // here.
  progressBars[0]->setFormat(QStringLiteral("%1 of %2 printed  %p%")
                                 .arg(run.m_nDoneDiscNumber)
                                 .arg(run.m_nCurrentJobTotal));
  progressBars[0]->setValue(run.coverPercent());
}

// Fills the step's widgets from the owner each time a step opens; steps other than 2 and 4 need
// nothing here. Setting the copies fires the spin box's change signal if the number differs, which
// writes it back to the owner: unchanged from 1 to 999, and clamped to that range otherwise.
void TfrmMain::stepShown(int step) {
  if (step == 2) {
    txtFileSource->setText(qs(app_.wszLabelSource));
    cseCopies->setValue(app_.cseCopies);
  }
  if (step == 4) {
    showJobRows();
    // Plain percentages replace the texts of an earlier run until the first report names a cover
    // count or a device.
    progressBars[0]->setFormat(QStringLiteral("%p%"));
    progressBars[1]->setFormat(QStringLiteral("%p%"));
  }
}

// The list is rebuilt from scratch on each change, in the order of covers(), so a row's index is
// also the cover's index that btnRemoveSelectClick receives. Any selection is lost.
void TfrmMain::showCovers() {
  lvAllSetting->clear();
  for (const Cover& cover : app_.covers()) {
    auto* item = new QTreeWidgetItem(lvAllSetting,
                                     {qs(cover.file), qs(cover.copies), qs(cover.templateData)});
    item->setToolTip(0, qs(cover.file));
  }
  // Disabled by hand, because clearing the list resets the selection without sending the change
  // signal that normally updates this button.
  btnRemoveSelect->setEnabled(false);
}

void TfrmMain::showJobRows() {
  lvPrinting->clear();
  const auto& rows = app_.run().jobRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Creating the item with the list as its parent appends it at once, so showJobRow can find it
    // by index at the end of this pass.
    auto* item = new QTreeWidgetItem(lvPrinting);
    item->setText(0, QFileInfo(qs(rows[i].cover.file)).fileName());
    item->setToolTip(0, qs(rows[i].cover.file));
    showJobRow(static_cast<int>(i));
  }
}

// Updates one row in place. A row may be reported before step 4 has filled the list; then there is
// no item and the call does nothing, as showJobRows reads the current state later anyway.
void TfrmMain::showJobRow(int row) {
  QTreeWidgetItem* item = lvPrinting->topLevelItem(row);
  const auto& rows = app_.run().jobRows();
  if (!item || row < 0 || row >= static_cast<int>(rows.size())) return;
  item->setText(1, qs(rows[row].progress));
  // The text and the icon both come from the same status code, so they have to be updated
  // together.
  item->setText(2, jobRowStatusText(rows[row].status));
  item->setIcon(0, icons::jobStateOfCode(rows[row].status));
}

void TfrmMain::observeLabelDialogs() {
  // The dialog waits, bounded, for a printer-type probe still on its way.
  dialogs_.host().settledPrinterType = [this] {
    // Both values are passed as functions, so the wait can ask for the probe's current state and
    // the type can be read after the probe has finished.
    return labelforms::waitForPrinterType([this] { return app_.probe().armed(); },
                                          [this] { return app_.probe().printerType(); });
  };
  // The close box is left out, so this window stays hidden then. A program started hidden does not
  // show itself here either.
  connect(&dialogs_.source(), &labeldialogs::LabelSource::closed, this,
          [this](labeldialogs::LabelSource::Closed how) {
            // OK, Back and Cancel give the wizard back where the dialog stood.
            if (how != labeldialogs::LabelSource::Closed::CloseBox &&
                plat::startedShow() != plat::Show::Hidden)
              show();
          });
  connect(frmPrintPopup.get(), &labelforms::TfrmPrintPopup::setupRequested, this,
          &TfrmMain::btnSetupClick);
  connect(frmPrintPopup.get(), &labelforms::TfrmPrintPopup::aboutRequested, this,
          [this] { frmAbout->exec(); });
  connect(frmPrintSetting.get(), &labelforms::TfrmPrintSetting::aboutRequested, this,
          [this] { frmAbout->exec(); });
}

// The reservation was answered: the label source dialog takes this
// window's place.
void TfrmMain::chooseLabelSource() {
  // In a hidden start neither window is shown, and the request ends here.
  if (plat::startedShow() == plat::Show::Hidden) return;
  // The popup takes over this window's position and is visible before this window hides, so the
  // user sees one replace the other.
  frmPrintPopup->move(pos());
  frmPrintPopup->show();
  frmPrintPopup->raise();
  hide();
}

// Setup (printer type 4): the calibration dialog in the label dialog's place.
void TfrmMain::btnSetupClick() {
  // Popup and calibration dialog take turns at one screen position, which is handed over in both
  // directions, so a dialog moved by the user stays where it was put.
  frmPrintPopup->hide();
  frmPrintSetting->move(frmPrintPopup->pos());
  // Blocks until the dialog closes but keeps handling events, so the owner's closed signal can
  // arrive during this call.
  frmPrintSetting->exec();
  if (programClosed_) return;  // Finish of the caddy change ended the program
  frmPrintPopup->move(frmPrintSetting->pos());
  frmPrintPopup->show();
}

}  // namespace fennic
