// TfrmMain, the audio-CD wizard's window: the autoloader step, the burn
// settings (speed, copies, the label and the burn options) and the
// confirmation with the album's artist and title (with CD-Text) and the job
// title; the track list window takes its place between the first two.
// A thin window over AudioCdWizard; the burn settings, the label and burn
// options dialogs and the project dialogs are the job-writing window's.
#pragma once

#include <memory>

#include "frontends/common/forms/job_wizard_window.h"

class QGroupBox;
class QLabel;
class QLineEdit;

namespace sorvik {

class AudioCdWizard;
class TfrmDiscCompile;

class TfrmMain : public frontends::JobWizardWindow {
  Q_OBJECT
 public:
  TfrmMain(AudioCdWizard& owner, const wizard::WizardCaptions& captions);
  ~TfrmMain() override;

  QGroupBox *gbxStep2, *gbxStep3;
  QLabel *txtAutoloader, *lblArtistName, *txtArtistName, *lblAlbumTitle, *txtAlbumTitle,
      *txtCopiesStep3, *txtSpeed, *txtLabeling;
  QLineEdit* edJobTitle;
  std::unique_ptr<TfrmDiscCompile> frmDiscCompile;

 private:
  QWidget* buildConfirm();
  void wire();
  void showConfirmation();
  void showTrackList(bool shown);

  AudioCdWizard& owner_;
};

}  // namespace sorvik
