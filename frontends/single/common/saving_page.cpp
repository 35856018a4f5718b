// The saving-path page; see saving_page.h.
#include "frontends/single/common/saving_page.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "frame/wizard/forms/dialog_folders.h"

namespace single {

// Shows the saving paths with their free space and lets the user add and remove folders. A click
// changes step_ first, then showPaths rebuilds the whole tree from it, so tree row n stands for
// entry n of its paths. The constructor adds no rows; they come with the first showPaths call.
SavingPage::SavingPage(SavingApp& owner, const QString& info, QWidget* parent)
    : QGroupBox(owner.texts().own("Step2.GroupBox.Caption", "Set Saving Path"), parent),
      step_(owner.saving) {
  const wizard::Texts& t = owner.texts();
  auto* lblOutputPathInfo = new QLabel(info);
  lblOutputPathInfo->setWordWrap(true);
  lvSavingPath = new QTreeWidget;
  lvSavingPath->setRootIsDecorated(false);
  lvSavingPath->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvSavingPath->setHeaderLabels({t.own("Step2.ListColumn.SavePath.Caption", "Saving Path"),
                                 t.own("Step2.ListColumn.FreeSize.Caption", "Free Size")});
  // With the last column's stretch off, the free size keeps its 110 pixels and the path takes the
  // remaining width.
  lvSavingPath->header()->setStretchLastSection(false);
  lvSavingPath->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  lvSavingPath->header()->resizeSection(1, 110);
  lvSavingPath->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  btnAdd = new QPushButton(QIcon::fromTheme(QStringLiteral("folder-new")),
                           t.own("Step2.Button.Add.Caption", "Add"));
  btnRemove = new QPushButton(QIcon::fromTheme(QStringLiteral("list-remove")),
                              t.own("Step2.Button.Remove.Caption", "Remove"));
  btnRemove->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnAdd);
  buttons->addWidget(btnRemove);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblOutputPathInfo);
  layout->addWidget(lvSavingPath, 1);
  layout->addLayout(buttons);

  // Held as a replaceable function, so another way to pick a folder can stand in for the modal
  // dialog.
  chooseFolder = [this] {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QString(), wizard::dialogFolder(wizard::FileKind::Documents),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    wizard::rememberDialogChoice(wizard::FileKind::Documents, folder);
    return folder;
  };
  connect(btnAdd, &QPushButton::clicked, this, [this] {
    const QString folder = chooseFolder ? chooseFolder() : QString();
    // A cancelled dialog gives an empty string, and then no path is added.
    if (!folder.isEmpty()) step_.btnAddClick(folder.toStdString());
    showPaths();
  });
  connect(btnRemove, &QPushButton::clicked, this, [this] {
    std::vector<int> rows;
    // The indexes are gathered before any change, because showPaths deletes the items. With the
    // second and fourth rows selected, rows holds 1 and 3, in no promised order.
    for (QTreeWidgetItem* item : lvSavingPath->selectedItems())
      rows.push_back(lvSavingPath->indexOfTopLevelItem(item));
    step_.btnRemoveClick(rows);
    showPaths();
  });
  // A redraw from the owner's signal also drops the user's selection, as it rebuilds every row.
  connect(&owner, &wizard::WizardOwner::buttonsChanged, this, &SavingPage::showPaths);
  connect(lvSavingPath, &QTreeWidget::itemSelectionChanged, this,
          [this] { btnRemove->setEnabled(!lvSavingPath->selectedItems().isEmpty()); });
}

void SavingPage::showPaths() {
  lvSavingPath->clear();
  for (const SavingPath& row : step_.paths.rows()) {
    auto* item = new QTreeWidgetItem(lvSavingPath, {QString::fromStdString(row.folder.string()),
                                                    QString::fromStdString(row.freeText)});
    item->setIcon(0, QIcon::fromTheme(QStringLiteral("folder")));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
  // clear() resets the selection without emitting itemSelectionChanged, so the button has to be
  // turned off here.
  btnRemove->setEnabled(false);
}

}  // namespace single
