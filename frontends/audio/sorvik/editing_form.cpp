// The track editor; see editing_form.h.
#include "frontends/audio/sorvik/editing_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "frame/icons/suite_icons.h"
#include "frontends/audio/sorvik/track_views.h"
#include "frontends/audio/wizard/audio_cd_wizard.h"

namespace sorvik {

// Edits the artist and title of one track at a time. activate() rebuilds the combo box from the
// owner's tracks, choosing an entry loads that track's texts through cbxTracksChange(), and
// btnApplyClick() hands both texts back to the owner. The combo box index doubles as the track's
// row in the owner's list, so activate() has to run again once tracks were added, moved or
// deleted. Both edits take their input rule from trackTextValidator().
QValidator* trackTextValidator(QObject* parent) {
  // Neither '|' (the job line's separator) nor a control character.
  return new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[^|\\x00-\\x1f\\x7f-\\x9f]*")), parent);
}

TfrmEditing::TfrmEditing(AudioCdWizard& owner, const TrackTableModel& columns,
                         const wizard::WizardCaptions& captions, QWidget* parent)
    : QDialog(parent), owner_(owner), columns_(columns) {
  const wizard::Texts& t = owner.texts();
  setWindowTitle(tr("Editing"));
  setWindowIcon(icons::editEntry());
  resize(500, 220);
  cbxTracks = new QComboBox;
  cbxTracks->installEventFilter(this);
  lblArtistName = new QLabel;
  lblSongTitle = new QLabel;
  edArtistName = new QLineEdit;
  edSongTitle = new QLineEdit;
  for (QLineEdit* edit : {edArtistName, edSongTitle}) {
    edit->setMaxLength(255);
    edit->setValidator(trackTextValidator(edit));
  }
  btnOK = new QPushButton(t.suite("Button.OK.Caption", "&Ok"));
  btnApply = new QPushButton(t.suite("Button.Apply.Caption", "&Apply"));
  btnCancel = new QPushButton(captions.cancel);
  // Enter in either edit therefore applies and closes.
  btnOK->setDefault(true);

  auto* form = new QFormLayout;
  form->addRow(cbxTracks);
  form->addRow(lblArtistName, edArtistName);
  form->addRow(lblSongTitle, edSongTitle);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {btnOK, btnApply, btnCancel}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addLayout(buttons);

  connect(cbxTracks, &QComboBox::currentIndexChanged, this, &TfrmEditing::cbxTracksChange);
  connect(btnApply, &QPushButton::clicked, this, &TfrmEditing::btnApplyClick);
  // Accepting alone would drop the texts in the edits, so they are applied to the chosen track
  // first.
  connect(btnOK, &QPushButton::clicked, this, [this] {
    btnApplyClick();
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEditing::activate(const std::set<int>& selected) {
  const tracklist::TrackList& tracks = owner_.tracks();
  {
    // Clearing and filling the box changes its index, which would run cbxTracksChange() on a
    // half-built list.
    const QSignalBlocker quiet(cbxTracks);
    cbxTracks->clear();
    for (int row = 0; row < tracks.count(); ++row)
      cbxTracks->addItem(tracklist::trackCaption(row) + u' ' + tracks.at(row).file);
    // The set is ordered, so its first element is the topmost selected row: {1, 3} chooses row 1,
    // shown as Track02.
    cbxTracks->setCurrentIndex(selected.empty() ? 0 : *selected.begin());
  }
  lblArtistName->setText(columns_.columnCaption(TrackTableModel::ArtistColumn));
  lblSongTitle->setText(columns_.columnCaption(TrackTableModel::TitleColumn));
  // The signal was blocked above, so the texts are loaded by hand.
  cbxTracksChange();
}

// Replaces both edits, so texts typed for the previous track and not applied are gone.
void TfrmEditing::cbxTracksChange() {
  const int row = cbxTracks->currentIndex();
  // The index is -1 while the list is empty.
  if (row < 0 || row >= owner_.tracks().count()) return;
  edArtistName->setText(owner_.tracks().at(row).artist);
  edSongTitle->setText(owner_.tracks().at(row).title);
}

void TfrmEditing::btnApplyClick() {
  const int row = cbxTracks->currentIndex();
  if (row < 0 || row >= owner_.tracks().count()) return;
  owner_.editTrack(row, edArtistName->text(), edSongTitle->text());
}

// The list is chosen from, never typed into.
bool TfrmEditing::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cbxTracks && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool choosing = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                          key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                          key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                          key->key() == Qt::Key_Escape || key->key() == Qt::Key_Space;
    // Swallowed, because a letter would start the box's own search and jump to another track,
    // replacing the texts being edited.
    if (!choosing) return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace sorvik
