// TfrmEditing, the track editor: one track at a time, chosen in a list of
// "Track03 /path/file.mp3" lines, its artist and title edited and written
// back with Apply (OK applies and closes; Cancel closes). The texts keep
// every letter; neither '|' nor a control character can be typed.
#pragma once

#include <QDialog>
#include <set>

#include "frame/wizard/wizard_texts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QValidator;

namespace sorvik {

class AudioCdWizard;
class TrackTableModel;

// What the editor and the album texts take: no '|', no control character.
QValidator* trackTextValidator(QObject* parent);

class TfrmEditing : public QDialog {
  Q_OBJECT
 public:
  TfrmEditing(AudioCdWizard& owner, const TrackTableModel& columns,
              const wizard::WizardCaptions& captions, QWidget* parent = nullptr);

  QComboBox* cbxTracks;
  QLabel *lblArtistName, *lblSongTitle;
  QLineEdit *edArtistName, *edSongTitle;
  QPushButton *btnOK, *btnApply, *btnCancel;

  // Fills the list from the track list and chooses the first selected track
  // (the first track when none is).
  void activate(const std::set<int>& selected);
  void btnApplyClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void cbxTracksChange();

  AudioCdWizard& owner_;
  const TrackTableModel& columns_;
};

}  // namespace sorvik
