// The print-area preset dialogs (see print_area_forms.h).
#include "labels/print/dialogs/forms/print_area_forms.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "frame/forms/window_place.h"
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "labels/print/dialogs/forms/form_parts.h"
#include "labels/print/dialogs/model/print_area_presets.h"

namespace labelforms {

using namespace labeldialogs;

// Two dialogs around the stored print-area presets. The save dialog shows the two diameters it was
// given and stores them under the typed title; the select dialog lists the stored presets and
// either deletes one or hands its area back in `chosen`. Both leave storing and parsing to the
// preset functions of the model and close with accept() after success alone, so a caller can rely
// on the dialog result. Their shared captions come in through AreaCaptions.
TfrmSavePrintArea::TfrmSavePrintArea(const CalibrationValues& values, const AreaCaptions& captions,
                                     QWidget* parent)
    : QDialog(parent), values_(values) {
  setWindowTitle("Save Settings");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(20, 20, 20, 20);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(12);
  lblOuterDiameter = new QLabel(captions.maxSize, this);
  txtOuterDiameter = new QLabel(QString::number(values.maxSize) + "  MM", this);
  lblInnerDiameter = new QLabel(captions.centerBlank, this);
  txtInnerDiameter = new QLabel(QString::number(values.blankCenter) + "  MM", this);
  lblTitle = new QLabel(text("SavePrintArea.Title", "Title").left(255), this);
  edTitle = new QLineEdit(this);
  btnOK = panelButton(captions.ok, this);
  btnCancel = panelButton(captions.cancel, this);
  // The title starts empty and textChanged has not fired yet, so OK is switched off by hand; from
  // then on presetTitleFits() decides at each change of the title.
  btnOK->setEnabled(false);
  btnOK->setDefault(true);
  grid->addWidget(lblOuterDiameter, 0, 0);
  grid->addWidget(txtOuterDiameter, 0, 1);
  grid->addWidget(lblInnerDiameter, 1, 0);
  grid->addWidget(txtInnerDiameter, 1, 1);
  grid->addWidget(lblTitle, 2, 0, 1, 2);
  grid->addWidget(edTitle, 3, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnOK);
  buttons->addStretch(1);
  buttons->addWidget(btnCancel);
  grid->addLayout(buttons, 4, 0, 1, 2);
  // The height is asked for after the grid is filled, since sizeHint() depends on the rows; the
  // width is fixed at 360.
  frame::makeFixedDialog(this, QSize(360, sizeHint().height()));
  connect(edTitle, &QLineEdit::textChanged, this, [this](const QString& title) {
    btnOK->setEnabled(presetTitleFits(title.toStdString()));
  });
  connect(btnOK, &QPushButton::clicked, this, &TfrmSavePrintArea::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Saves the values copied at construction, not the label texts. When saving fails the dialog stays
// open with the title kept, so the user can change it and try again.
void TfrmSavePrintArea::btnOKClick() {
  if (!savePrintAreaPreset(edTitle->text().toStdString(), values_.maxSize, values_.blankCenter)) {
    QMessageBox::warning(this, windowTitle(), "The print area could not be saved.");
    return;
  }
  accept();
}

// The list is filled last, after the buttons exist and the signals are connected, because
// listPresets() ends in selectionChanged(), which uses btnOK and btnDelete.
TfrmSelectPrintArea::TfrmSelectPrintArea(const AreaCaptions& captions, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle("Select Print Area");
  frame::makeFixedDialog(this, QSize(500, 350));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(16);
  lvSettings = new QTreeWidget(this);
  lvSettings->setColumnCount(3);
  lvSettings->setHeaderLabels(
      {text("SavePrintArea.Title", "Title").left(255), captions.maxSize, captions.centerBlank});
  lvSettings->setRootIsDecorated(false);
  lvSettings->setSelectionMode(QAbstractItemView::SingleSelection);
  lvSettings->setAllColumnsShowFocus(true);
  // Clicks on the header do nothing. The title column takes the spare width, while the two number
  // columns stay as wide as their contents.
  lvSettings->header()->setSectionsClickable(false);
  lvSettings->header()->setStretchLastSection(false);
  lvSettings->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  lvSettings->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  lvSettings->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  layout->addWidget(lvSettings, 1);
  btnOK = panelButton(captions.ok, this);
  btnDelete = panelButton(text("Button.Delete.Caption", "Delete").left(255), this);
  btnCancel = panelButton(captions.cancel, this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnOK);
  buttons->addStretch(1);
  buttons->addWidget(btnDelete);
  buttons->addStretch(1);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(lvSettings, &QTreeWidget::itemSelectionChanged, this,
          &TfrmSelectPrintArea::selectionChanged);
  connect(lvSettings, &QTreeWidget::itemDoubleClicked, this, &TfrmSelectPrintArea::btnOKClick);
  connect(btnOK, &QPushButton::clicked, this, &TfrmSelectPrintArea::btnOKClick);
  connect(btnDelete, &QPushButton::clicked, this, &TfrmSelectPrintArea::btnDeleteClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  listPresets();
}

// Rebuilds the list from the stored presets and can be called again at any time, since it clears
// the old rows first. The diameters are shown as the stored texts, so a preset whose numbers
// cannot be read is still listed and can be deleted.
void TfrmSelectPrintArea::listPresets() {
  lvSettings->clear();
  for (const PrintAreaPreset& preset : listPrintAreaPresets()) {
    auto* row =
        new QTreeWidgetItem(lvSettings, {qs(preset.title), qs(preset.outer), qs(preset.inner)});
    // The title is also kept as row data; btnDeleteClick() takes it from there as the key of the
    // preset to delete.
    row->setData(0, Qt::UserRole, qs(preset.title));
  }
  // Called directly because filling the list selects nothing, and an empty list must leave OK and
  // Delete disabled.
  selectionChanged();
}

void TfrmSelectPrintArea::selectionChanged() {
  const bool selected = !lvSettings->selectedItems().isEmpty();
  btnOK->setEnabled(selected);
  btnDelete->setEnabled(selected);
}

// Serves the OK button and a double click on a row. The preset is rebuilt from the three columns
// in the order title, outer, inner, and presetArea() turns the texts into numbers.
void TfrmSelectPrintArea::btnOKClick() {
  const auto rows = lvSettings->selectedItems();
  if (rows.isEmpty()) return;
  const PrintAreaPreset preset{rows.front()->text(0).toStdString(),
                               rows.front()->text(1).toStdString(),
                               rows.front()->text(2).toStdString()};
  const auto area = presetArea(preset);
  // Without two readable numbers the dialog stays open and `chosen` stays unset.
  if (!area) {
    QMessageBox::warning(this, windowTitle(),
                         "The print area \"" + rows.front()->text(0) +
                             "\" does not hold two numbers and cannot be applied.");
    return;
  }
  // The two diameters are filled in and the other members keep their defaults, so a caller should
  // take no more than maxSize and blankCenter from `chosen`.
  CalibrationValues values;
  values.maxSize = area->maxSize;
  values.blankCenter = area->blankCenter;
  chosen = values;
  accept();
}

void TfrmSelectPrintArea::btnDeleteClick() {
  const auto rows = lvSettings->selectedItems();
  if (rows.isEmpty()) return;
  // The title is read from the row before the row is deleted. Deleting the item also takes it out
  // of the tree.
  deletePrintAreaPreset(rows.front()->data(0, Qt::UserRole).toString().toStdString());
  delete rows.front();
  // Removing a row can make the tree move its selection to a neighbour. Clearing it means a second
  // press of Delete cannot remove a preset the user did not pick.
  lvSettings->clearSelection();
  selectionChanged();
}

}  // namespace labelforms
