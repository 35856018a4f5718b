// The compilation window; see explorer_form.h.
#include "frontends/data/pellara/explorer_form.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

#include "frame/forms/window_place.h"
#include "frame/icons/suite_icons.h"
#include "frontends/common/forms/source_browser.h"
#include "frontends/common/forms/source_list_model.h"
#include "frontends/data/compilation_session.h"
#include "frontends/data/pellara/capacity_bar.h"
#include "frontends/data/pellara/disc_folder_list.h"
#include "frontends/data/pellara/source_list.h"

namespace pellara {
namespace {

// Shows files of the PC above and the disc's folders below, and turns clicks, keys, menus and
// drops into calls on the session. Nothing here edits the compilation directly: the session's
// signals come back to the show methods, which redraw the tree, the disc list, the capacity bar
// and the buttons from its present state. Each list exists in two styles, stacked views over one
// model with one shared selection, so the code can read the selection from either view. The models
// must exist before the panels are built, and wiring and tab order need the finished widgets.
// While the session is adding, the tree is left alone and closing is refused.
constexpr int kFolderRole = Qt::UserRole + 1;

// The name takes the room the other columns leave; sizes, sectors and dates
// are as wide as their texts, the type as wide as `typeWidth`.
void sizeColumns(QTreeView* view, int typeWidth) {
  // The view must already have its model, because a section's resize mode can be set only once
  // that section exists.
  QHeaderView* header = view->header();
  // Otherwise the last column would take the spare width that belongs to the title column.
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(48);
  header->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
  for (int column : {SizeColumn, SectorsColumn, UpdateColumn})
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  header->resizeSection(TypeColumn, typeWidth);
}

// Makes the list-style twin of a tree view. `sharing` must already show the same `model`: views
// can share a selection only over one model. The selection model is set after setModel, which
// would otherwise replace it with a new one. A QListView shows column 0 by default, which is
// TitleColumn.
QListView* iconList(QAbstractItemModel* model, QTreeView* sharing) {
  auto* list = new QListView;
  list->setModel(model);
  list->setSelectionModel(sharing->selectionModel());
  list->setViewMode(QListView::ListMode);
  list->setFlow(QListView::TopToBottom);
  list->setWrapping(true);
  list->setResizeMode(QListView::Adjust);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setUniformItemSizes(true);
  return list;
}

// The button is created without a parent; the layout it is later put in gives it one, and with
// that an owner.
QToolButton* toolButton(const QIcon& icon, const QString& tip, bool checkable = false) {
  auto* button = new QToolButton;
  button->setIcon(icon);
  button->setToolTip(tip);
  button->setCheckable(checkable);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// The models and the browser come first because buildSource and buildDisc read them. C++ leaves
// open which of those two arguments is evaluated first, so neither may use widgets the other
// creates. The show calls at the end fill the window directly, since the session's signals refresh
// it only when something changes.
TfrmExplorer::TfrmExplorer(compilation::CompilationSession& session, wizard::WizardOwner& owner,
                           const wizard::WizardCaptions& captions, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), owner_(owner) {
  setWindowTitle(QStringLiteral("Drag and drop selected file/folders to disc content area."));
  setWindowIcon(icons::disc());
  resize(860, 640);
  setMinimumSize(720, 566);
  setAcceptDrops(true);
  // Every file and folder, in the five columns of both lists.
  using frontends::SourceColumn;
  sourceModel_ = new frontends::SourceListModel(
      {{SourceColumn::Title, SourceColumn::Size, SourceColumn::Type, SourceColumn::Sectors,
        SourceColumn::Update},
       {},
       true},
      this);
  sourceBrowser_ = new frontends::SourceBrowser(*sourceModel_, {}, this);
  discModel_ = new DiscFolderModel(session, this);

  QVBoxLayout* layout = frontends::layOutBrowsingWindow(*this, buildSource(), buildDisc());
  layout->addWidget(buildBottom(captions));
  wire();
  setTabOrders();
  setReportStyle(true);
  sourceBrowser_->choosePlace(0);
  showTree();
  showFolder();
  showSize();
  showButtons();
}

// The place box, path field, parent button and report view belong to the source browser; the
// members here are second names for the same widgets. Only the list-style view, the style buttons
// and Add are created in this method.
QWidget* TfrmExplorer::buildSource() {
  cbxSourceRoot = sourceBrowser_->places;
  edCurrentPath = sourceBrowser_->path;
  sbtnParentDirectory = sourceBrowser_->parentButton;
  sbtnReportView = toolButton(icons::detailView(), QStringLiteral("Details"), true);
  sbtnListView = toolButton(icons::listView(), QStringLiteral("List"), true);
  // The group is exclusive by default, so checking one style button releases the other;
  // setReportStyle counts on that.
  auto* styles = new QButtonGroup(this);
  styles->addButton(sbtnReportView);
  styles->addButton(sbtnListView);
  btnAdd =
      new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("A&dd to Disc"));
  btnAdd->setToolTip(QStringLiteral("Add the selected files and folders to the disc folder below"));

  lvSourceItems = sourceBrowser_->view;
  lvSourceItems->header()->setMinimumSectionSize(48);
  lvSourceIcons = iconList(sourceModel_, lvSourceItems);
  lvSourceIcons->setDragEnabled(true);
  lvSourceIcons->setDragDropMode(QAbstractItemView::DragOnly);
  lvSourceIcons->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Page 0 is the report style and page 1 the list style, here and in discStyles_; setReportStyle
  // picks pages by these numbers.
  sourceStyles_ = new QStackedWidget;
  sourceStyles_->addWidget(lvSourceItems);
  sourceStyles_->addWidget(lvSourceIcons);

  auto* tools = new QHBoxLayout;
  tools->addWidget(cbxSourceRoot);
  tools->addWidget(edCurrentPath, 1);
  tools->addWidget(sbtnParentDirectory);
  tools->addWidget(sbtnReportView);
  tools->addWidget(sbtnListView);
  auto* addRow = new QHBoxLayout;
  addRow->addStretch(1);
  addRow->addWidget(btnAdd);
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(tools);
  layout->addWidget(sourceBrowser_->problem);
  layout->addWidget(sourceStyles_, 1);
  layout->addLayout(addRow);
  return panel;
}

QWidget* TfrmExplorer::buildDisc() {
  tvDiscs = new QTreeWidget;
  tvDiscs->setHeaderHidden(true);
  tvDiscs->setMinimumWidth(150);
  lvDiscFolder = new QTreeView;
  lvDiscFolder->setModel(discModel_);
  lvDiscFolder->setRootIsDecorated(false);
  lvDiscFolder->setUniformRowHeights(true);
  lvDiscFolder->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvDiscFolder->setAcceptDrops(true);
  lvDiscFolder->setDragDropMode(QAbstractItemView::DropOnly);
  lvDiscFolder->setDropIndicatorShown(false);
  // Double-click is left out of the edit triggers because it opens a folder through discActivated.
  // Editing starts with the edit key or a click on an already selected name.
  lvDiscFolder->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::SelectedClicked);
  // Without this policy the view would not emit customContextMenuRequested, and discMenu would not
  // run.
  lvDiscFolder->setContextMenuPolicy(Qt::CustomContextMenu);
  // This has to follow setModel above, which gives the header its sections.
  sizeColumns(lvDiscFolder, 130);
  lvDiscIcons = iconList(discModel_, lvDiscFolder);
  lvDiscIcons->setAcceptDrops(true);
  lvDiscIcons->setDragDropMode(QAbstractItemView::DropOnly);
  lvDiscIcons->setEditTriggers(QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::SelectedClicked);
  lvDiscIcons->setContextMenuPolicy(Qt::CustomContextMenu);
  discStyles_ = new QStackedWidget;
  discStyles_->addWidget(lvDiscFolder);
  discStyles_->addWidget(lvDiscIcons);
  btnNewFolder = new QPushButton(icons::newFolder(), QStringLiteral("New &Folder"));
  btnDelete = new QPushButton(icons::deleteEntry(), QStringLiteral("&Remove"));
  btnDelete->setToolTip(QStringLiteral("Remove the selected entries from the disc"));
  popupFolderItems = new QMenu(this);

  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  auto* edit = new QHBoxLayout;
  edit->addWidget(new QLabel(QStringLiteral("Disc contents:")));
  edit->addStretch(1);
  edit->addWidget(btnNewFolder);
  edit->addWidget(btnDelete);
  rightLayout->addLayout(edit);
  rightLayout->addWidget(discStyles_, 1);
  auto* split = new QSplitter(Qt::Horizontal);
  split->addWidget(tvDiscs);
  split->addWidget(right);
  // Extra width goes to the right pane only; the tree keeps its width when the window grows.
  split->setStretchFactor(1, 1);
  split->setSizes({180, 640});
  split->setChildrenCollapsible(false);
  return split;
}

QWidget* TfrmExplorer::buildBottom(const wizard::WizardCaptions& captions) {
  capacityBar = new CapacityBar;
  QHBoxLayout* buttons =
      frontends::wizardButtonRow(captions, btnBack, btnNext, btnCancel, btnAbout);
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 4, 0, 0);
  layout->addWidget(capacityBar);
  layout->addLayout(buttons);
  return panel;
}

// Connects user actions to the session and the session's signals to the redraws. It runs once,
// after the three panels are built, because it uses widgets from each of them.
void TfrmExplorer::wire() {
  connect(sourceBrowser_, &frontends::SourceBrowser::addWanted, this,
          &TfrmExplorer::addSelectedSources);
  connect(sbtnReportView, &QToolButton::clicked, this, [this] { setReportStyle(true); });
  connect(sbtnListView, &QToolButton::clicked, this, [this] { setReportStyle(false); });
  connect(btnAdd, &QPushButton::clicked, this, &TfrmExplorer::addSelectedSources);
  connect(lvSourceIcons, &QAbstractItemView::doubleClicked, sourceBrowser_,
          &frontends::SourceBrowser::activate);
  lvSourceItems->installEventFilter(this);
  lvSourceIcons->installEventFilter(this);
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(lvDiscFolder),
                                  static_cast<QAbstractItemView*>(lvDiscIcons)}) {
    connect(view, &QAbstractItemView::doubleClicked, this, &TfrmExplorer::discActivated);
    connect(view, &QWidget::customContextMenuRequested, this, &TfrmExplorer::discMenu);
    view->installEventFilter(this);
  }
  // The item can be null when the tree has no current node. Otherwise it carries the folder
  // pointer that showTree stored under kFolderRole.
  connect(tvDiscs, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item)
      session_.openFolder(
          static_cast<compilation::Folder*>(item->data(0, kFolderRole).value<void*>()));
  });
  // Queued calls to one object run in the order they were posted, so a refresh queued during
  // makeNewFolder comes before the edit. The name is copied, not the pointer, because editDiscName
  // finds the row by name. A null folder means none was made, and nothing is edited.
  connect(btnNewFolder, &QPushButton::clicked, this, [this] {
    compilation::Folder* folder = session_.makeNewFolder();
    if (!folder) return;
    // After the list shows the new folder (its refresh is queued).
    QMetaObject::invokeMethod(
        this, [this, name = folder->name()] { editDiscName(name); }, Qt::QueuedConnection);
  });
  connect(btnDelete, &QPushButton::clicked, this, &TfrmExplorer::deleteSelected);
  connect(btnBack, &QPushButton::clicked, &session_, &compilation::CompilationSession::back);
  connect(btnNext, &QPushButton::clicked, &session_, &compilation::CompilationSession::next);
  connect(btnCancel, &QPushButton::clicked, &session_, &compilation::CompilationSession::cancel);
  connect(btnAbout, &QPushButton::clicked, &owner_, &wizard::WizardOwner::about);

  // Queued: a change can come from inside a view's own handler (an edited
  // name, a chosen tree node), whose view must not be rebuilt under it.
  connect(
      &session_, &compilation::CompilationSession::changed, this,
      [this] {
        showTree();
        showFolder();
        showSize();
        showButtons();
      },
      Qt::QueuedConnection);
  connect(
      &session_, &compilation::CompilationSession::currentFolderChanged, this,
      [this] {
        showTree();
        showFolder();
      },
      Qt::QueuedConnection);
  // This one is direct, not queued: it updates the capacity bar only and rebuilds no view, so it
  // can run inside a view's handler.
  connect(&session_, &compilation::CompilationSession::sizeChanged, this, &TfrmExplorer::showSize);
  // Becoming hidden needs no redraw. Becoming shown redraws all four parts, so the window opens
  // with the session's present state.
  connect(&session_, &compilation::CompilationSession::shownChanged, this, [this](bool shown) {
    if (!shown) return;
    showTree();
    showFolder();
    showSize();
    showButtons();
  });
  connect(&session_, &compilation::CompilationSession::addingStarted, this,
          &TfrmExplorer::showButtons);
  connect(&session_, &compilation::CompilationSession::addingFinished, this,
          &TfrmExplorer::showButtons);
}

// Tab goes as the window reads: the source row, its list and Add, the disc
// tree, its edit buttons and list, then the bottom row.
void TfrmExplorer::setTabOrders() {
  // Both styles of each list are named, and Tab passes over the one whose stack page is hidden.
  // Each pair of neighbours is linked, so the 17 widgets take 16 calls.
  const QList<QWidget*> order = {cbxSourceRoot,  edCurrentPath, sbtnParentDirectory,
                                 sbtnReportView, sbtnListView,  lvSourceItems,
                                 lvSourceIcons,  btnAdd,        tvDiscs,
                                 btnNewFolder,   btnDelete,     lvDiscFolder,
                                 lvDiscIcons,    btnBack,       btnNext,
                                 btnCancel,      btnAbout};
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// ---------------------------------------------------------------- source

void TfrmExplorer::ListSourceFolder(const QString& path) { sourceBrowser_->listFolder(path); }

void TfrmExplorer::addSelectedSources() {
  // A fully selected row yields one index per column, so the set reduces them to single rows. It
  // also sorts them: rows 7 and 2, clicked in that order, are added as 2, then 7. The report view
  // is asked even when the list style is showing, because both share one selection.
  std::set<int> rows;
  for (const QModelIndex& index : lvSourceItems->selectionModel()->selectedIndexes())
    rows.insert(index.row());
  QStringList paths;
  for (int row : rows)
    if (!sourceModel_->row(row).isParent) paths << sourceModel_->row(row).path;
  session_.addSources(paths);
}

QAbstractItemView* TfrmExplorer::sourceView() const {
  return static_cast<QAbstractItemView*>(sourceStyles_->currentWidget());
}

// The cast holds because the stack's only pages are lvDiscFolder and lvDiscIcons. A page of
// another kind would break it.
QAbstractItemView* TfrmExplorer::discView() const {
  return static_cast<QAbstractItemView*>(discStyles_->currentWidget());
}

// Switches both lists together. In an exclusive group the checked button cannot be unchecked
// directly, so going to list style the first call has no effect and checking sbtnListView releases
// sbtnReportView. Both calls are needed for either direction to work.
void TfrmExplorer::setReportStyle(bool report) {
  sbtnReportView->setChecked(report);
  sbtnListView->setChecked(!report);
  sourceStyles_->setCurrentIndex(report ? 0 : 1);
  discStyles_->setCurrentIndex(report ? 0 : 1);
}

// When showing, the window is placed and raised while the wizard is still visible, and only then
// is the wizard hidden. This window may be the wizard's child, but its Qt::Window flag keeps it
// from being hidden along with its parent.
void TfrmExplorer::showInsteadOf(QWidget& wizard, bool shown) {
  if (shown) {
    frame::placeWindow(this, frame::Place::OverParent);
    show();
    raise();
    wizard.hide();
  } else {
    hide();
    wizard.show();
  }
}

// ---------------------------------------------------------------- disc

void TfrmExplorer::showTree() {
  // While adding runs, the tree keeps its nodes, so a redraw asked for in that time is dropped,
  // not postponed.
  if (session_.adding()) return;
  // Clearing the tree and choosing its current node would emit currentItemChanged, whose handler
  // opens a folder in the session. Blocking the signal keeps a redraw from acting like a user's
  // choice.
  const QSignalBlocker quiet(tvDiscs);
  tvDiscs->clear();
  QTreeWidgetItem* current = nullptr;
  // A std::function held by reference lets the lambda call itself for the subfolders. Each folder
  // fills its own node before its children are made, and the node of the session's current folder
  // is remembered on the way.
  std::function<void(QTreeWidgetItem*, compilation::Folder*)> add =
      [&](QTreeWidgetItem* item, compilation::Folder* folder) {
        item->setText(0, folder->name());
        item->setIcon(0, folder->isDisc() ? icons::disc() : icons::folder());
        // The pointer is stored as void*, and the currentItemChanged handler must cast it back to
        // the same type. The tree does not own the folder.
        item->setData(0, kFolderRole, QVariant::fromValue(static_cast<void*>(folder)));
        if (folder == session_.currentFolder()) current = item;
        for (compilation::Folder* sub : folder->subfolders()) add(new QTreeWidgetItem(item), sub);
      };
  auto* disc = new QTreeWidgetItem(tvDiscs);
  add(disc, session_.compilation().disc());
  // This opens the disc and its direct subfolders, so nodes down to the second level below the
  // disc are visible. For a current folder at disc/A/B/C/D, the loop below also opens C and B,
  // without which D would stay out of sight.
  tvDiscs->expandToDepth(1);
  if (current) {
    tvDiscs->setCurrentItem(current);
    for (QTreeWidgetItem* up = current->parent(); up; up = up->parent()) up->setExpanded(true);
  }
}

void TfrmExplorer::showFolder() { discModel_->refresh(); }

void TfrmExplorer::showSize() {
  capacityBar->show(session_.rulerDiscType(), session_.discTypeIndex(), session_.discTypeText(),
                    session_.discKb());
}

// Next follows the session's own rule, while the other four are enabled only when nothing is being
// added. Cancel and About are not touched here, so they stay usable during adding.
void TfrmExplorer::showButtons() {
  const bool idle = !session_.adding();
  btnNext->setEnabled(session_.nextEnabled());
  btnBack->setEnabled(idle);
  btnAdd->setEnabled(idle);
  btnNewFolder->setEnabled(idle);
  btnDelete->setEnabled(idle);
}

// Opens a folder or goes up one level; a file row does nothing. The parent row is tested first
// because it leads to the current folder's parent, not to a subfolder with its name. The list's
// refresh on a folder change is queued, so `row` is still in place when openFolder is called.
void TfrmExplorer::discActivated(const QModelIndex& index) {
  if (!index.isValid() || session_.adding()) return;
  const DiscRow& row = discModel_->row(index.row());
  compilation::Folder* folder = session_.currentFolder();
  if (row.isParent)
    session_.openFolder(folder->parent());
  else if (row.isFolder)
    session_.openFolder(folder->subfolderNamed(row.name));
}

void TfrmExplorer::editDiscName(const QString& name) {
  // The first row with the name is edited in the visible view, after scrolling so that its editor
  // can be seen. If no row has the name, nothing happens.
  for (int row = 0; row < discModel_->rowCount(); ++row) {
    if (discModel_->row(row).name != name) continue;
    const QModelIndex index = discModel_->index(row, TitleColumn);
    discView()->scrollTo(index);
    discView()->setCurrentIndex(index);
    discView()->edit(index);
    return;
  }
}

void TfrmExplorer::deleteSelected() {
  std::set<int> rows;
  for (const QModelIndex& index : lvDiscFolder->selectionModel()->selectedIndexes())
    rows.insert(index.row());
  // The selection is sorted into two lists of names. With "..", docs and a.txt selected, folders
  // gets docs, files gets a.txt and the parent row is passed over. If both lists stay empty, the
  // session is not called.
  QStringList files, folders;
  for (int row : rows) {
    const DiscRow& r = discModel_->row(row);
    if (r.isParent) continue;
    (r.isFolder ? folders : files) << r.name;
  }
  if (!files.isEmpty() || !folders.isEmpty()) session_.removeEntries(files, folders);
}

void TfrmExplorer::discMenu(const QPoint& at) {
  if (session_.adding()) return;
  QAbstractItemView* view = discView();
  const QModelIndex under = view->indexAt(at);
  std::set<int> rows;
  for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
    rows.insert(index.row());
  // clear() deletes the actions of the previous menu, so the pointers below are good for this one
  // showing.
  popupFolderItems->clear();
  QAction* open = popupFolderItems->addAction(icons::folder(), QStringLiteral("&Open"));
  QAction* make = popupFolderItems->addAction(icons::newFolder(), QStringLiteral("&New Folder"));
  QAction* remove = popupFolderItems->addAction(icons::deleteEntry(), QStringLiteral("&Delete"));
  for (QAction* action : {open, make, remove}) action->setEnabled(false);
  // More than one selected row offers Delete alone, wherever the click fell. Otherwise the row
  // under the pointer decides: a folder can be opened, anything but the parent row deleted, and
  // empty space offers New Folder.
  if (rows.size() > 1) {
    remove->setEnabled(true);
  } else if (under.isValid()) {
    const DiscRow& row = discModel_->row(under.row());
    open->setEnabled(row.isFolder);
    remove->setEnabled(!row.isParent);
  } else {
    make->setEnabled(true);
  }
  // The position is in viewport coordinates, so the viewport does the mapping to the screen. exec
  // waits for a choice and returns null if the menu is dismissed, which matches none of the
  // actions. New Folder goes through the button, whose click does nothing while it is disabled.
  QAction* chosen = popupFolderItems->exec(view->viewport()->mapToGlobal(at));
  if (chosen == open)
    discActivated(under);
  else if (chosen == make)
    btnNewFolder->click();
  else if (chosen == remove)
    deleteSelected();
}

// ---------------------------------------------------------------- events

bool TfrmExplorer::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses on the four list views matter here. Returning true ends the handling, so the
  // view does not also act on the key; Return and the keypad's Enter count alike.
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool source = watched == lvSourceItems || watched == lvSourceIcons;
  if (source && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    addSelectedSources();
    return true;
  }
  const bool disc = watched == lvDiscFolder || watched == lvDiscIcons;
  if (disc && key == Qt::Key_Delete) {
    deleteSelected();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// A drag without local paths, or one that arrives during adding, is not accepted, so Qt sends no
// drop for it. dropEvent checks both again, since the session's state can change while the drag is
// over the window.
void TfrmExplorer::dragEnterEvent(QDragEnterEvent* event) {
  if (!session_.adding() && !localPathsOf(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TfrmExplorer::dropEvent(QDropEvent* event) {
  const QStringList paths = localPathsOf(event->mimeData());
  if (paths.isEmpty() || session_.adding()) return;
  event->acceptProposedAction();
  session_.addSources(paths);
}

// During adding the window refuses to close. Otherwise the session is told of the close only if it
// still counts the window as shown, so a window it has already hidden is not reported again.
void TfrmExplorer::closeEvent(QCloseEvent* event) {
  if (session_.adding()) {
    event->ignore();
    return;
  }
  event->accept();
  if (session_.shown()) session_.closedByUser();
}

}  // namespace pellara
