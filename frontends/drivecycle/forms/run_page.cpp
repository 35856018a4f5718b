// The run page of a robot-drive program; see run_page.h.
#include "frontends/drivecycle/forms/run_page.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "frame/wizard/forms/dialog_folders.h"

namespace drivecycle {

// Shows a drive cycle's run: a table of report rows, the memo and a progress bar for each writer.
// Row signals carry only an index, and showRow reads the row's content back from the cycle, so the
// table holds no data of its own and its items must stay in the order of the cycle's rows.
// Progress arrives by writer number, which is the position in bars. CycleWindow puts the page into
// the wizard as a step and saves the log.
RunPage::RunPage(CycleOwner& owner, const QStringList& columns, QWidget* parent)
    : QWidget(parent), owner_(owner) {
  lvStepReport = new QTreeWidget;
  lvStepReport->setRootIsDecorated(false);
  lvStepReport->setUniformRowHeights(true);
  lvStepReport->setHeaderLabels(QStringList{QStringLiteral("#")} + columns +
                                QStringList{QStringLiteral("Status")});
  lvStepReport->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  lvStepReport->header()->setStretchLastSection(true);
  memoLog = new QPlainTextEdit;
  memoLog->setReadOnly(true);
  memoLog->setMaximumBlockCount(10000);
  // Lines logged before this page existed are copied here, since the connection to memoLine below
  // brings only later ones.
  for (const QString& line : owner.memoLines()) memoLog->appendPlainText(line);
  barBox_ = new QVBoxLayout;
  barBox_->setSpacing(2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(lvStepReport, 2);
  layout->addWidget(memoLog, 1);
  layout->addLayout(barBox_);

  DriveCycle& cycle = owner.cycle();
  // The new item goes to the end of the table, so it matches index `row` only when rows are
  // appended. The cycle must already hold the row, or showRow finds nothing and the item stays
  // blank.
  connect(&cycle, &DriveCycle::rowAdded, this, [this](int row) {
    new QTreeWidgetItem(lvStepReport);
    showRow(row);
    lvStepReport->scrollToItem(lvStepReport->topLevelItem(row));
  });
  connect(&cycle, &DriveCycle::rowChanged, this, &RunPage::showRow);
  // Taking the item out moves the later ones up by one, and the page then owns it and must delete
  // it.
  connect(&cycle, &DriveCycle::rowRemoved, this,
          [this](int row) { delete lvStepReport->takeTopLevelItem(row); });
  connect(&owner, &CycleOwner::memoLine, this, [this](const QString& line) {
    memoLog->appendPlainText(line);
    memoLog->verticalScrollBar()->setValue(memoLog->verticalScrollBar()->maximum());
  });
  connect(&owner, &CycleOwner::runStarted, this, &RunPage::makeBars);
  connect(&owner, &CycleOwner::writerProgressChanged, this, [this](int w, int percent) {
    if (w >= 0 && std::size_t(w) < bars.size()) bars[std::size_t(w)]->setValue(percent);
  });
}

void RunPage::showRow(int row) {
  const auto& rows = owner_.cycle().rows();
  QTreeWidgetItem* item = lvStepReport->topLevelItem(row);
  if (row < 0 || std::size_t(row) >= rows.size() || !item) return;
  const ReportRow& r = rows[std::size_t(row)];
  item->setText(0, QString::number(r.number));
  const int columns = lvStepReport->columnCount();
  // With two program columns the table has four: c runs over 1 and 2, reading entries 0 and 1, and
  // the status goes to column 3. A missing entry gives an empty cell.
  for (int c = 1; c + 1 < columns; ++c) item->setText(c, r.columns.value(c - 1));
  item->setText(columns - 1, r.status);
}

// One bar per writer, each named by its drive.
void RunPage::makeBars(const QStringList& drives) {
  // Deleting a bar also takes it out of the layout; the pointers left in the list are dropped
  // right after.
  for (QProgressBar* bar : bars) delete bar;
  bars.clear();
  for (const QString& drive : drives) addDeviceBar(drive);
}

QProgressBar* RunPage::addDeviceBar(const QString& name) {
  auto* bar = new QProgressBar;
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setFormat(name + QStringLiteral("  %p%"));
  barBox_->addWidget(bar);
  bars.push_back(bar);
  evenHeights();
  return bar;
}

// Runs after each added bar because the limit depends on the count: one bar may be 24 pixels high,
// but a second lowers both to 16.
void RunPage::evenHeights() {
  for (QProgressBar* bar : bars) bar->setMaximumHeight(bars.size() > 1 ? 16 : 24);
}

CycleWindow::CycleWindow(CycleOwner& owner, const wizard::WizardCaptions& captions, int runStep,
                         const QStringList& columns)
    : WizardWindow(owner, captions), owner_(owner) {
  runPage = new RunPage(owner, columns);
  addStepPage(runStep, runPage);
  // An empty path means that the dialog was cancelled, and btnSaveLogClick then saves nothing and
  // shows no message.
  chooseLogFile = [this] {
    QFileDialog dialog(this, QString(), wizard::dialogFolder(wizard::FileKind::Documents),
                       QStringLiteral("Log Text Files (*.log)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("log"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    wizard::rememberDialogChoice(wizard::FileKind::Documents, dialog.selectedFiles().first());
    return dialog.selectedFiles().first();
  };
  connect(btnSaveLog, &QPushButton::clicked, this, &CycleWindow::btnSaveLogClick);
}

void CycleWindow::btnSaveLogClick() {
  const QString path = chooseLogFile ? chooseLogFile() : QString();
  if (path.isEmpty()) return;
  QString error;
  if (!owner_.saveLog(path.toStdString(), &error))
    QMessageBox::critical(this, owner_.texts().popup("Popup.Title.Error", "Error"),
                          QStringLiteral("The log cannot be saved:\n%1").arg(error));
}

}  // namespace drivecycle
