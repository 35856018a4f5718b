// The browsing part of a source list; see source_browser.h.
#include "frontends/common/forms/source_browser.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "frame/icons/suite_icons.h"
#include "frontends/common/forms/source_list_model.h"
#include "frontends/common/forms/source_places.h"

namespace frontends {
namespace {

// Drives a folder browser: a places box, a path field and a parent button choose the folder that a
// tree view shows. Choosing a place, pressing Enter, going up and opening a folder row all end in
// listFolder(), which checks the folder, finds its place, fills the model and only then updates
// the path, the button and the watcher. A change on disk comes back through folderChanged(), which
// lists the same folder again. The place in use is kept in placePath_, while the folder shown is
// read from the model.
void sizeColumns(QTreeView& view, const SourceListModel& model) {
  QHeaderView* header = view.header();
  header->setStretchLastSection(false);
  for (int column = 0; column < model.columnCount(); ++column)
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(model.columnOf(SourceColumn::Title), QHeaderView::Stretch);
  // Must follow the loop, which gave this column the content mode: only an interactive section
  // keeps the width set next, and lets the user drag it.
  header->setSectionResizeMode(model.columnOf(SourceColumn::Type), QHeaderView::Interactive);
  header->resizeSection(model.columnOf(SourceColumn::Type), 150);
}

}  // namespace

SourceBrowser::SourceBrowser(SourceListModel& model, const QString& firstPlace, QObject* parent)
    : QObject(parent), model_(model) {
  // The widgets are made without a parent; the layout that places them in a window gives them one,
  // and this object does not delete them.
  places = new QComboBox;
  // The box shows the folder's last name and keeps the full path as item data, which choosePlace()
  // reads back. The loop below skips the same path, so it is not offered twice.
  if (!firstPlace.isEmpty())
    places->addItem(icons::folder(), QFileInfo(firstPlace).fileName(), firstPlace);
  for (const SourcePlace& place : sourcePlaces())
    if (place.path != firstPlace)
      places->addItem(place.path == u"/" ? icons::hardDisk() : icons::folder(), place.name,
                      place.path);
  path = new QLineEdit;
  path->setToolTip(QStringLiteral("The folder shown; type a folder and press Enter"));
  parentButton = new QToolButton;
  parentButton->setIcon(icons::parentFolder());
  parentButton->setToolTip(QStringLiteral("Parent folder"));
  parentButton->setAutoRaise(true);

  view = new QTreeView;
  view->setModel(&model);
  view->setRootIsDecorated(false);
  view->setUniformRowHeights(true);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setDragEnabled(true);
  view->setDragDropMode(QAbstractItemView::DragOnly);
  view->setDefaultDropAction(Qt::CopyAction);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Needs the model set above: the header has no sections to size before that.
  sizeColumns(*view, model);

  problem = new QLabel;
  problem->setWordWrap(true);
  // Folder names go into this text, so a name such as "<b>x</b>" must show as it is and not as
  // markup.
  problem->setTextFormat(Qt::PlainText);
  problem->setVisible(false);

  // The activated signal comes from the user's choice only, so the setCurrentIndex() calls made
  // while a folder is being listed do not start another listing.
  connect(places, &QComboBox::activated, this, &SourceBrowser::choosePlace);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &SourceBrowser::folderChanged);
  connect(path, &QLineEdit::returnPressed, this, [this] { listFolder(path->text()); });
  connect(parentButton, &QToolButton::clicked, this,
          [this] { listFolder(model_.folder().parentPath()); });
  connect(view, &QAbstractItemView::doubleClicked, this, &SourceBrowser::activate);
}

void SourceBrowser::choosePlace(int index) {
  if (index < 0) return;
  placePath_ = places->itemData(index).toString();
  listFolder(placePath_);
}

bool SourceBrowser::listFolder(const QString& folder) {
  // A copy of its own, taken before the model is reset: activate() passes a path that lives in a
  // model row, and listing clears those rows. Cleaning also turns "/a/b/../c/" into "/a/c".
  const QString clean = QDir::cleanPath(folder);
  const QFileInfo info(clean);
  if (!info.isDir()) {
    showProblem(info.exists()
                    ? QStringLiteral("\u201c%1\u201d is not a folder.").arg(clean)
                    : QStringLiteral("The folder \u201c%1\u201d does not exist.").arg(clean));
    return false;
  }
  // Saved first because placeForFolder() may move the box, and a failed listing empties the model.
  const int placeBefore = places->currentIndex();
  const QString placePathBefore = placePath_, shownBefore = model_.folder().path();
  placePath_ = placeForFolder(*places, placePath_, clean);
  if (!model_.list(clean, placePath_)) {
    // Unreadable: the box and the list go back to the folder shown before.
    places->setCurrentIndex(placeBefore);
    placePath_ = placePathBefore;
    // Empty when nothing was listed yet; then there is no folder to go back to.
    if (!shownBefore.isEmpty()) model_.list(shownBefore, placePath_);
    showProblem(QStringLiteral("The folder \u201c%1\u201d cannot be read.").arg(clean));
    return false;
  }
  // Reached on success only, so a mistyped path stays in the field to be corrected.
  path->setText(clean);
  parentButton->setEnabled(!model_.folder().atPlace());
  problem->setVisible(false);
  // One folder is watched at a time. The check is for the first listing, as removePaths() warns
  // about an empty list.
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  watcher_.addPath(clean);
  return true;
}

void SourceBrowser::showProblem(const QString& text) {
  problem->setText(text);
  problem->setVisible(true);
}

void SourceBrowser::folderChanged() {
  // The selection is remembered by path, since the reset in list() clears it and row numbers
  // shift: a file at row 4 moves to row 5 when a new one sorts before it.
  const QString shown = model_.folder().path();
  QStringList selected;
  if (QItemSelectionModel* selection = view->selectionModel())
    for (const QModelIndex& index : selection->selectedRows())
      selected << model_.row(index.row()).path;
  if (!QFileInfo(shown).isDir()) {
    showProblem(QStringLiteral("The folder \u201c%1\u201d no longer exists.").arg(shown));
    return;
  }
  model_.list(shown, placePath_);
  if (QItemSelectionModel* selection = view->selectionModel()) {
    for (int row = 0; row < model_.rowCount(); ++row) {
      if (!selected.contains(model_.row(row).path)) continue;
      selection->select(model_.index(row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  // A folder made again after it went is watched anew.
  if (!watcher_.directories().contains(shown)) watcher_.addPath(shown);
}

void SourceBrowser::activate(const QModelIndex& index) {
  if (!index.isValid()) return;
  const SourceRow& row = model_.row(index.row());
  if (row.isFolder)
    listFolder(row.path);
  else
    emit addWanted();
}

QVBoxLayout* layOutBrowsingWindow(QWidget& window, QWidget* source, QWidget* list) {
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(source);
  split->addWidget(list);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  split->setChildrenCollapsible(false);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(8, 8, 8, 8);
  // The split alone has a stretch factor, so rows the caller adds below without one take just the
  // height they need.
  layout->addWidget(split, 1);
  return layout;
}

QHBoxLayout* wizardButtonRow(const wizard::WizardCaptions& captions, QPushButton*& back,
                             QPushButton*& next, QPushButton*& cancel, QPushButton*& about) {
  back = new QPushButton(captions.back);
  next = new QPushButton(captions.next);
  cancel = new QPushButton(captions.cancel);
  about = new QPushButton(captions.about);
  auto* row = new QHBoxLayout;
  // The empty stretch comes first and takes the spare width, which pushes the buttons to the
  // right.
  row->addStretch(1);
  for (QPushButton* b : {back, next, cancel, about}) row->addWidget(b);
  return row;
}

}  // namespace frontends
