// The label assignment window (see assign_labels_form.h).
#include "frontends/boxset/labels/forms/assign_labels_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "labels/print/dialogs/forms/form_parts.h"

namespace boxsetforms {

using labelforms::text;

// The list and choices_ are kept apart: Browse and Clear write only to choices_, and its changed
// signal runs SyncRows, which writes the file column. choices_ is held by reference, so it must
// outlive the window.
TfrmAssignLabels::TfrmAssignLabels(boxset::LabelChoices& choices, ChooseLabel chooseLabel,
                                   QWidget* parent)
    : QDialog(parent), choices_(choices), chooseLabel_(std::move(chooseLabel)) {
  setWindowTitle("Select Labeling Files");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(564, 318);

  lvDiscLabels = new QTreeWidget(this);
  lvDiscLabels->setRootIsDecorated(false);
  // Several discs can be selected at once, so one Browse gives them all the same label.
  lvDiscLabels->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvDiscLabels->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvDiscLabels->setHeaderLabels({text("Lebeling.Column.Disc.Title", "Disc"),
                                 text("Lebeling.Column.File.Title", "Labeling file")});
  lvDiscLabels->header()->setSectionsClickable(false);
  lvDiscLabels->header()->setStretchLastSection(true);
  lvDiscLabels->setColumnWidth(0, 64);
  // Without this policy the list would not emit customContextMenuRequested, and the menu connected
  // below would not open.
  lvDiscLabels->setContextMenuPolicy(Qt::CustomContextMenu);

  QHBoxLayout* row = nullptr;
  QWidget* panel = labelforms::bottomPanel(this, row);
  btnOK = labelforms::panelButton(text("Button.OK.Caption", "&OK"), panel);
  btnBrowse = labelforms::panelButton(text("Lebeling.Button.Browse.Caption", "&Browse"), panel);
  btnClear = labelforms::panelButton(text("Lebeling.Button.Clear.Caption", "&Clear"), panel);
  row->addStretch();
  for (QPushButton* button : {btnOK, btnBrowse, btnClear}) row->addWidget(button);
  // Nothing is selected yet; from here on selectionChanged switches both buttons.
  btnBrowse->setEnabled(false);
  btnClear->setEnabled(false);
  btnOK->setDefault(true);

  // The menu takes its captions from the buttons, so it has to be built after them.
  popAction = new QMenu(this);
  popAction->addAction(btnBrowse->text(), this, &TfrmAssignLabels::btnBrowseClick);
  popAction->addAction(btnClear->text(), this, &TfrmAssignLabels::btnClearClick);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(lvDiscLabels);
  layout->addWidget(panel);

  connect(lvDiscLabels, &QTreeWidget::itemSelectionChanged, this,
          &TfrmAssignLabels::selectionChanged);
  connect(lvDiscLabels, &QTreeWidget::itemDoubleClicked, this, &TfrmAssignLabels::btnBrowseClick);
  connect(lvDiscLabels, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // A scroll area reports this position in viewport coordinates, so the viewport, not the list,
    // maps it to the screen. With no row selected the menu stays closed.
    if (!selectedRows().empty()) popAction->popup(lvDiscLabels->viewport()->mapToGlobal(at));
  });
  // OK has nothing to store, as each Browse and Clear has already gone into choices_.
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnBrowse, &QPushButton::clicked, this, &TfrmAssignLabels::btnBrowseClick);
  connect(btnClear, &QPushButton::clicked, this, &TfrmAssignLabels::btnClearClick);
  connect(&choices_, &boxset::LabelChoices::changed, this, &TfrmAssignLabels::SyncRows);
  // The first fill is made by hand, since changed reports only later changes.
  SyncRows();
}

// One row per disc of the set, with its file; the selection kept.
void TfrmAssignLabels::SyncRows() {
  // Rows are added and removed only at the end, because clearing the list would lose the
  // selection. Going from 5 discs to 2 deletes the items at 4, 3 and 2; going from 2 to 4 adds
  // items numbered 3 and 4.
  const std::vector<boxset::DiscLabel>& rows = choices_.rows();
  while (lvDiscLabels->topLevelItemCount() > static_cast<int>(rows.size()))
    delete lvDiscLabels->takeTopLevelItem(lvDiscLabels->topLevelItemCount() - 1);
  while (lvDiscLabels->topLevelItemCount() < static_cast<int>(rows.size()))
    lvDiscLabels->addTopLevelItem(
        new QTreeWidgetItem({QString::number(lvDiscLabels->topLevelItemCount() + 1), {}}));
  // The file column is rewritten for old and new items alike, while the disc number set at
  // creation stays true because items never change place.
  for (std::size_t i = 0; i < rows.size(); ++i)
    lvDiscLabels->topLevelItem(static_cast<int>(i))
        ->setText(1, QString::fromStdString(rows[i].file.string()));
}

// Gives zero-based indexes in ascending order, which are also the indexes into choices_.rows():
// the row showing disc 3 is index 2.
std::vector<int> TfrmAssignLabels::selectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < lvDiscLabels->topLevelItemCount(); ++i)
    if (lvDiscLabels->topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

void TfrmAssignLabels::selectionChanged() {
  const bool any = !selectedRows().empty();
  btnBrowse->setEnabled(any);
  btnClear->setEnabled(any);
}

void TfrmAssignLabels::btnBrowseClick() {
  // The selection is read before the label dialog opens, so the label goes to the rows selected at
  // the click.
  const std::vector<int> rows = selectedRows();
  if (rows.empty() || !chooseLabel_) return;
  // An empty result means no label was chosen, and the rows keep what they had.
  if (const std::optional<boxset::DiscLabel> label = chooseLabel_())
    choices_.chooseForRows(rows, *label);
}

void TfrmAssignLabels::btnClearClick() { choices_.clearRows(selectedRows()); }

}  // namespace boxsetforms
