// The track list window; see disc_compile_form.h.
#include "frontends/audio/sorvik/disc_compile_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "frame/icons/suite_icons.h"
#include "frontends/audio/sorvik/editing_form.h"
#include "frontends/audio/sorvik/time_scale.h"
#include "frontends/audio/sorvik/track_views.h"
#include "frontends/audio/wizard/audio_cd_wizard.h"
#include "frontends/common/forms/source_browser.h"
#include "frontends/common/forms/source_list_model.h"

namespace sorvik {
namespace {

// The button has no parent yet; it gets one when the layout it is added to is put on a panel.
QToolButton* trackButton(const QIcon& icon, const QString& hint) {
  auto* button = new QToolButton;
  button->setIcon(icon);
  button->setIconSize({24, 24});
  button->setToolTip(hint);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// The order matters here. The models and the browser come first because the build functions use
// them, wire() needs the widgets those functions make, and the show functions at the end write
// into the same widgets. Qt::Window keeps this a window of its own even when it has a parent.
TfrmDiscCompile::TfrmDiscCompile(AudioCdWizard& owner, const wizard::WizardCaptions& captions,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window), owner_(owner) {
  setWindowTitle(QString::fromStdString(owner.windowCaption));
  setWindowIcon(icons::disc());
  resize(860, 660);
  setMinimumSize(760, 600);
  sourceModel_ = makeAudioSourceModel(this);
  sourceBrowser_ =
      new frontends::SourceBrowser(*sourceModel_, AudioCdWizard::musicFolder(), this);
  trackModel_ = new TrackTableModel(owner, this);

  QVBoxLayout* layout = frontends::layOutBrowsingWindow(*this, buildSource(), buildTracks());
  layout->addWidget(buildAlbum());
  layout->addWidget(buildBottom(captions));
  // The editing form works on the same track model as the list, so the model must exist by now.
  frmEditing = std::make_unique<TfrmEditing>(owner, *trackModel_, captions, this);
  wire();
  sourceBrowser_->choosePlace(0);
  // The owner may already hold tracks and album settings, and its signals report only later
  // changes, so the first state is fetched here.
  showTracks();
  showAlbum();
  showButtons();
}

// Defined here, where editing_form.h is included, because deleting the form held by the unique_ptr
// needs its full type.
TfrmDiscCompile::~TfrmDiscCompile() = default;

// The widgets belong to the source browser; this function only keeps pointers to them and places
// them in the panel. The browser must therefore be made before this runs.
QWidget* TfrmDiscCompile::buildSource() {
  cbxSourceRoot = sourceBrowser_->places;
  edFullPath = sourceBrowser_->path;
  sbtnParentDirectory = sourceBrowser_->parentButton;
  lvSourceItems = sourceBrowser_->view;

  auto* tools = new QHBoxLayout;
  tools->addWidget(cbxSourceRoot);
  tools->addWidget(edFullPath, 1);
  tools->addWidget(sbtnParentDirectory);
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(tools);
  layout->addWidget(sourceBrowser_->problem);
  layout->addWidget(lvSourceItems, 1);
  return panel;
}

QWidget* TfrmDiscCompile::buildTracks() {
  const wizard::Texts& t = owner_.texts();
  lvCD = new QTreeView;
  // Setting the model also gives the view its selection model, which wire() connects to and
  // selectedTracks() reads. Setting another model later would leave that connection on the old
  // selection.
  lvCD->setModel(trackModel_);
  lvCD->setRootIsDecorated(false);
  lvCD->setUniformRowHeights(true);
  lvCD->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvCD->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvCD->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvCD->setAcceptDrops(true);
  // Rows cannot be dragged out of the list or to another place in it; the order changes through
  // the buttons and the menu.
  lvCD->setDragDropMode(QAbstractItemView::DropOnly);
  lvCD->setDropIndicatorShown(true);
  lvCD->setContextMenuPolicy(Qt::CustomContextMenu);
  QHeaderView* header = lvCD->header();
  header->setStretchLastSection(true);
  header->setSectionsMovable(false);
  header->resizeSection(TrackTableModel::TrackColumn, 90);
  header->resizeSection(TrackTableModel::DurationColumn, 80);
  header->resizeSection(TrackTableModel::ArtistColumn, 140);
  header->resizeSection(TrackTableModel::TitleColumn, 180);

  bbtnEdit = trackButton(icons::editEntry(), t.own("Step2.Button.Edit.Caption", "Edit"));
  bbtnUpOne = trackButton(icons::moveUp(), t.own("Step2.Button.UpOne.Caption", "Up One"));
  bbtnToTop = trackButton(icons::moveToTop(), t.own("Step2.Button.ToTop.Caption", "To Top"));
  bbtnDownOne = trackButton(icons::moveDown(), t.own("Step2.Button.DownOne.Caption", "Down One"));
  bbtnToBottom =
      trackButton(icons::moveToBottom(), t.own("Step2.Button.ToBottom.Caption", "To Bottom"));
  bbtnDelete = trackButton(icons::deleteEntry(), t.own("Step2.Button.Delete.Caption", "Delete"));
  // Left empty here, as trackMenu() fills it anew each time it opens.
  popCompile = new QMenu(this);

  auto* buttons = new QVBoxLayout;
  for (QToolButton* b : {bbtnEdit, bbtnToTop, bbtnUpOne, bbtnDownOne, bbtnToBottom, bbtnDelete})
    buttons->addWidget(b);
  buttons->addStretch(1);
  lblAdding = new QLabel;
  lblAdding->setWordWrap(false);
  // A file name such as "<b>x.mp3" must show as it is written and not be taken for rich text.
  lblAdding->setTextFormat(Qt::PlainText);
  auto* panel = new QWidget;
  auto* grid = new QVBoxLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  row->addWidget(lvCD, 1);
  row->addLayout(buttons);
  grid->addLayout(row, 1);
  grid->addWidget(lblAdding);
  return panel;
}

QWidget* TfrmDiscCompile::buildAlbum() {
  const wizard::Texts& t = owner_.texts();
  lblArtistName = new QLabel(t.own("Step2.Label.ArtistName.Caption", "Artist Name:"));
  lblAlbumTitle = new QLabel(t.own("Step2.Label.AlbumTitle.Caption", "Album Title:"));
  edArtistName = new QLineEdit;
  edAlbumTitle = new QLineEdit;
  // The length limit and the validator hold for what is typed. setText(), as used by showAlbum(),
  // is not checked by the validator.
  for (QLineEdit* edit : {edArtistName, edAlbumTitle}) {
    edit->setMaxLength(255);
    edit->setValidator(trackTextValidator(edit));
  }
  ckbxCDText = new QCheckBox(t.own("Step2.CheckBox.CD Text.Caption", "CD Text"));
  // The caption of this box was "File" before; a file with that text keeps
  // showing what the box is for.
  QString gapless = t.own("Step2.CheckBox.Gapless.Caption", "Gapless");
  if (gapless == u"File") gapless = QStringLiteral("Gapless");
  ckbxGapless = new QCheckBox(gapless);
  ckbxGapless->setToolTip(tr("No pause between the tracks"));
  imgTimeScale = new TimeScale;

  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 4, 0, 0);
  auto* texts = new QHBoxLayout;
  texts->addWidget(ckbxCDText);
  texts->addWidget(lblArtistName);
  texts->addWidget(edArtistName, 1);
  texts->addWidget(lblAlbumTitle);
  texts->addWidget(edAlbumTitle, 1);
  texts->addWidget(ckbxGapless);
  layout->addLayout(texts);
  layout->addWidget(imgTimeScale);
  return panel;
}

// wizardButtonRow() gets the four button members to fill in, so this has to run before wire()
// connects them and before showButtons() enables them.
QWidget* TfrmDiscCompile::buildBottom(const wizard::WizardCaptions& captions) {
  QHBoxLayout* buttons =
      frontends::wizardButtonRow(captions, btnBack, btnNext, btnCancel, btnAbout);
  buttons->setContentsMargins(0, 4, 0, 0);
  auto* panel = new QWidget;
  panel->setLayout(buttons);
  return panel;
}

// Connects both directions: the widgets call the owner, which holds the tracks and the album, and
// the owner's signals bring the window up to date. The window's own handlers do not change the
// list directly, so what is shown comes from the owner.
void TfrmDiscCompile::wire() {
  connect(sourceBrowser_, &frontends::SourceBrowser::addWanted, this,
          &TfrmDiscCompile::addSelectedSources);
  // The filter lets eventFilter() see the keys of both lists before the lists handle them.
  lvSourceItems->installEventFilter(this);
  lvCD->installEventFilter(this);
  connect(lvCD, &QWidget::customContextMenuRequested, this, &TfrmDiscCompile::trackMenu);
  connect(lvCD->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TfrmDiscCompile::showButtons);

  connect(bbtnEdit, &QToolButton::clicked, this, &TfrmDiscCompile::bbtnEditClick);
  // The selection is read at the moment of the click, so these calls need no stored copy that
  // could go out of date.
  connect(bbtnUpOne, &QToolButton::clicked, this, [this] { owner_.upOne(selectedTracks()); });
  connect(bbtnDownOne, &QToolButton::clicked, this, [this] { owner_.downOne(selectedTracks()); });
  connect(bbtnToTop, &QToolButton::clicked, this, [this] { owner_.toTop(selectedTracks()); });
  connect(bbtnToBottom, &QToolButton::clicked, this, [this] { owner_.toBottom(selectedTracks()); });
  connect(bbtnDelete, &QToolButton::clicked, this,
          [this] { owner_.deleteTracks(selectedTracks()); });

  // textEdited is sent for the user's typing but not for setText(), and clicked is not sent for
  // setChecked(). So showAlbum() can write the owner's values into the fields without sending them
  // back to the owner as changes.
  connect(edArtistName, &QLineEdit::textEdited, &owner_, &AudioCdWizard::setAlbumArtist);
  connect(edAlbumTitle, &QLineEdit::textEdited, &owner_, &AudioCdWizard::setAlbumTitle);
  connect(ckbxCDText, &QCheckBox::clicked, &owner_, &AudioCdWizard::setCdText);
  connect(ckbxGapless, &QCheckBox::clicked, &owner_, &AudioCdWizard::setGapless);

  connect(btnBack, &QPushButton::clicked, &owner_, &AudioCdWizard::trackListBack);
  connect(btnNext, &QPushButton::clicked, &owner_, &AudioCdWizard::trackListNext);
  connect(btnCancel, &QPushButton::clicked, &owner_, &AudioCdWizard::trackListCancel);
  connect(btnAbout, &QPushButton::clicked, &owner_, &wizard::WizardOwner::about);

  connect(&owner_, &AudioCdWizard::tracksChanged, this, &TfrmDiscCompile::showTracks);
  connect(&owner_, &AudioCdWizard::albumChanged, this, &TfrmDiscCompile::showAlbum);
  connect(&owner_, &AudioCdWizard::buttonsChanged, this, &TfrmDiscCompile::showButtons);
  // Locks the controls as soon as reading starts; addingFinished below runs the same function
  // again to release them.
  connect(&owner_, &AudioCdWizard::addingStarted, this, &TfrmDiscCompile::showButtons);
  connect(&owner_, &AudioCdWizard::addingProgress, this,
          [this](int number, int total, const QString& file) {
            lblAdding->setText(tr("Reading %1 of %2: %3").arg(number).arg(total).arg(file));
          });
  connect(&owner_, &AudioCdWizard::addingFinished, this, [this] {
    lblAdding->clear();
    showButtons();
  });
}

// ---------------------------------------------------------------- source

void TfrmDiscCompile::ListSourceFolder(const QString& path) { sourceBrowser_->listFolder(path); }

// Reached by the browser's addWanted signal and by the Enter key in the source list.
void TfrmDiscCompile::addSelectedSources() {
  // One batch at a time: a request made while files are still being read is dropped, not queued.
  if (owner_.adding()) return;
  // The set sorts the rows, so files are added in the order the list shows them. Selecting rows 7,
  // 2 and 5 in that order adds 2, 5, 7.
  std::set<int> rows;
  for (const QModelIndex& index : lvSourceItems->selectionModel()->selectedRows())
    rows.insert(index.row());
  QStringList paths;
  // Folders in the selection are passed over, and a selection of folders alone adds nothing.
  for (int row : rows)
    if (!sourceModel_->row(row).isFolder) paths << sourceModel_->row(row).path;
  if (!paths.isEmpty()) owner_.addFiles(paths);
}

// ---------------------------------------------------------------- tracks

std::set<int> TfrmDiscCompile::selectedTracks() const {
  // Row numbers in ascending order without repeats; empty when nothing is selected. They are good
  // only until the list changes, so callers fetch them for each action.
  std::set<int> rows;
  for (const QModelIndex& index : lvCD->selectionModel()->selectedRows()) rows.insert(index.row());
  return rows;
}

// Serves both the button and the menu entry, so the owner's permission is asked here again and not
// left to the state of the button.
void TfrmDiscCompile::bbtnEditClick() {
  if (!owner_.editEnabled()) return;
  // The form gets its rows before it is shown.
  frmEditing->activate(selectedTracks());
  frmEditing->exec();
}

// The buttons come last because they depend on the selection as the refreshed model leaves it.
void TfrmDiscCompile::showTracks() {
  trackModel_->refresh();
  imgTimeScale->show(owner_.totalText(), owner_.burnLengthText(), owner_.burnSeconds());
  showButtons();
}

void TfrmDiscCompile::showAlbum() {
  const tracklist::AlbumSettings& album = owner_.album();
  // The blockers last until the function ends, so setting the two boxes sends no signals.
  const QSignalBlocker a(ckbxCDText), b(ckbxGapless);
  ckbxCDText->setChecked(album.cdText);
  ckbxGapless->setChecked(album.gapless);
  // setText() moves the cursor to the end. Without the comparison, an albumChanged arriving while
  // the user types in the middle of a name would throw the cursor to the end after each letter.
  if (edArtistName->text() != album.artist) edArtistName->setText(album.artist);
  if (edAlbumTitle->text() != album.title) edAlbumTitle->setText(album.title);
  // The two texts are needed only for CD Text, so they are hidden without it. Their contents stay
  // in the fields.
  for (QWidget* w :
       std::initializer_list<QWidget*>{lblArtistName, lblAlbumTitle, edArtistName, edAlbumTitle})
    w->setVisible(album.cdText);
  showButtons();
}

// The single place that decides what can be used. It runs after each change of the selection, the
// tracks or the album, and when reading starts and ends, and it works everything out afresh, so
// the order of those events does not matter.
void TfrmDiscCompile::showButtons() {
  const bool idle = !owner_.adding();
  // While files are being read this is false whatever is selected, which locks moving and
  // deleting.
  const bool selected = idle && !selectedTracks().empty();
  for (QToolButton* b : {bbtnUpOne, bbtnDownOne, bbtnToTop, bbtnToBottom, bbtnDelete})
    b->setEnabled(selected);
  // Edit and Next depend on rules the owner keeps, so it is asked instead of the selection being
  // tested here.
  bbtnEdit->setEnabled(owner_.editEnabled());
  btnNext->setEnabled(owner_.trackListNextEnabled());
  btnBack->setEnabled(idle);
  for (QWidget* w :
       std::initializer_list<QWidget*>{ckbxCDText, ckbxGapless, edArtistName, edAlbumTitle})
    w->setEnabled(idle);
  // Files dropped during reading would be a second batch, so the list stops taking drops until the
  // first one is done.
  lvCD->setAcceptDrops(idle);
}

// Offers the same actions as the buttons, with the same texts and conditions. While files are read
// there is no menu at all.
void TfrmDiscCompile::trackMenu(const QPoint& at) {
  if (owner_.adding()) return;
  const wizard::Texts& t = owner_.texts();
  // Clearing deletes the actions of the last opening, which the menu owns, so they do not pile up.
  // The action pointers below are good for this one opening.
  popCompile->clear();
  const bool selected = !selectedTracks().empty();
  QAction* edit =
      popCompile->addAction(icons::editEntry(), t.own("Step2.Button.Edit.Caption", "Edit"));
  edit->setEnabled(owner_.editEnabled());
  popCompile->addSeparator();
  QAction* up =
      popCompile->addAction(icons::moveUp(), t.own("Step2.Button.UpOne.Caption", "Up One"));
  QAction* top =
      popCompile->addAction(icons::moveToTop(), t.own("Step2.Button.ToTop.Caption", "To Top"));
  QAction* down =
      popCompile->addAction(icons::moveDown(), t.own("Step2.Button.DownOne.Caption", "Down One"));
  QAction* bottom = popCompile->addAction(icons::moveToBottom(),
                                          t.own("Step2.Button.ToBottom.Caption", "To Bottom"));
  popCompile->addSeparator();
  QAction* remove =
      popCompile->addAction(icons::deleteEntry(), t.own("Step2.Button.Delete.Caption", "Delete"));
  for (QAction* a : {up, top, down, bottom, remove}) a->setEnabled(selected);
  // The position is given in the coordinates of the viewport, which begins below the header;
  // mapping it from the list itself would open the menu too high. exec() returns null when the
  // menu is dismissed, and then no branch below matches.
  QAction* chosen = popCompile->exec(lvCD->viewport()->mapToGlobal(at));
  // exec() runs its own event loop, so the branches read the selection again instead of using one
  // taken before the menu opened.
  if (chosen == edit)
    bbtnEditClick();
  else if (chosen == up)
    owner_.upOne(selectedTracks());
  else if (chosen == top)
    owner_.toTop(selectedTracks());
  else if (chosen == down)
    owner_.downOne(selectedTracks());
  else if (chosen == bottom)
    owner_.toBottom(selectedTracks());
  else if (chosen == remove)
    owner_.deleteTracks(selectedTracks());
}

// ---------------------------------------------------------------- events

bool TfrmDiscCompile::eventFilter(QObject* watched, QEvent* event) {
  // Everything but a key press goes on untouched, so the cast below is made only for key events.
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Key_Return is the main key and Key_Enter the one on the keypad; both add the selected files.
  // Returning true keeps the list from handling the key as well.
  if (watched == lvSourceItems && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    addSelectedSources();
    return true;
  }
  if (watched == lvCD && key == Qt::Key_Delete) {
    owner_.deleteTracks(selectedTracks());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The close box: back to the wizard (while files are read, not at all).
void TfrmDiscCompile::closeEvent(QCloseEvent* event) {
  // An ignored close event leaves the window open, so the reading keeps its window and its
  // progress line.
  if (owner_.adding()) {
    event->ignore();
    return;
  }
  event->accept();
  // The owner is told only while it still counts the list as shown. A close that comes after it
  // has moved on is not reported as the user closing the list.
  if (owner_.trackListShown()) owner_.trackListClosed();
}

}  // namespace sorvik
