// The audio-CD wizard's window; see main_form.h.
#include "frontends/audio/sorvik/main_form.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "frame/icons/suite_icons.h"
#include "frame/wizard/forms/step_widgets.h"
#include "frontends/audio/sorvik/disc_compile_form.h"
#include "frontends/audio/wizard/audio_cd_wizard.h"

namespace sorvik {
namespace {

using wizard::valueLabel;

}  // namespace

// Builds the pages for steps 1 and 2 and the separate track list window, then keeps them in line
// with the wizard's owner. The owner's signals lead to showConfirmation(), which rereads the whole
// confirmation, and to showTrackList(), which swaps this window with the track list. The one value
// sent back from here is the job title. The track list window has to exist before wire() connects
// to it, and the first showConfirmation() fills the page before a signal has arrived.
TfrmMain::TfrmMain(AudioCdWizard& owner, const wizard::WizardCaptions& captions)
    : JobWizardWindow(
          owner, captions,
          {QStringLiteral("Orvane Audio Project Files (*.O3A)"), QStringLiteral("O3A")}),
      owner_(owner) {
  setWindowIcon(icons::disc());
  const wizard::Texts& t = owner_.texts();
  addStepPage(1, buildBurnSettings({t.own("Step3.GroupBox.Caption", "Burn Settings"),
                                    t.own("Step3.Label.Speed.Caption", "Burning Speed:"),
                                    t.own("Step3.Label.Copies.Caption", "Copies:"),
                                    t.own("Step3.CheckBox.Print.Caption", "Print Label")}));
  gbxStep2 = gbxBurnSettings;
  addStepPage(2, buildConfirm());
  // It has both a Qt parent and a unique_ptr. The pointer is destroyed before the base class
  // deletes its children, and a deleted child leaves its parent's list, so it is deleted once.
  frmDiscCompile = std::make_unique<TfrmDiscCompile>(owner, captions, this);
  wire();
  showConfirmation();
}

// Defined here, where TfrmDiscCompile is complete, as the unique_ptr needs for deleting it.
TfrmMain::~TfrmMain() = default;

QWidget* TfrmMain::buildConfirm() {
  const wizard::Texts& t = owner_.texts();
  gbxStep3 = new QGroupBox(t.own("Step4.GroupBox.Caption", "Confirm Setting"));
  txtAutoloader = valueLabel();
  lblArtistName = new QLabel(t.own("Step2.Label.ArtistName.Caption", "Artist Name:"));
  txtArtistName = valueLabel();
  lblAlbumTitle = new QLabel(t.own("Step2.Label.AlbumTitle.Caption", "Album Title:"));
  txtAlbumTitle = valueLabel();
  txtCopiesStep3 = valueLabel();
  txtSpeed = valueLabel();
  txtLabeling = valueLabel();
  edJobTitle = new QLineEdit;
  auto* form = new QFormLayout(gbxStep3);
  form->addRow(t.own("Step4.Label.Autoloader.Caption", "Autoloader:"), txtAutoloader);
  form->addRow(lblArtistName, txtArtistName);
  form->addRow(lblAlbumTitle, txtAlbumTitle);
  form->addRow(t.own("Step3.Label.Copies.Caption", "Copies:"), txtCopiesStep3);
  form->addRow(t.own("Step3.Label.Speed.Caption", "Burning Speed:"), txtSpeed);
  form->addRow(t.own("Step4.Label.Labeling.Caption", "Labeling:"), txtLabeling);
  form->addRow(t.own("Step4.Label.JobTitle.Caption", "Job Title:"), edJobTitle);
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(gbxStep3);
  layout->addStretch(1);
  return page;
}

void TfrmMain::wire() {
  // textEdited fires for the user's typing but not for setText(), so showConfirmation() does not
  // send the title back to the owner.
  connect(edJobTitle, &QLineEdit::textEdited, &owner_, &AudioCdWizard::setJobTitle);
  connect(&owner_, &AudioCdWizard::settingsChanged, this, &TfrmMain::showConfirmation);
  connect(&owner_, &AudioCdWizard::albumChanged, this, &TfrmMain::showConfirmation);
  connect(&owner_, &AudioCdWizard::stepChanged, this, &TfrmMain::showConfirmation);
  connect(&owner_, &AudioCdWizard::trackListShownChanged, this, &TfrmMain::showTrackList);
  connect(&owner_, &AudioCdWizard::closed, frmDiscCompile.get(), &QWidget::hide);
}

void TfrmMain::showConfirmation() {
  const Confirmation c = owner_.confirmation();
  txtAutoloader->setText(c.autoloader);
  txtArtistName->setText(c.artist);
  txtAlbumTitle->setText(c.album);
  // The captions are hidden together with their values, so no caption is left without its text.
  for (QWidget* w : {static_cast<QWidget*>(lblArtistName), static_cast<QWidget*>(txtArtistName),
                     static_cast<QWidget*>(lblAlbumTitle), static_cast<QWidget*>(txtAlbumTitle)})
    w->setVisible(c.albumShown);
  txtCopiesStep3->setText(c.copies);
  txtSpeed->setText(c.speed);
  txtLabeling->setText(c.labeling.isEmpty() ? QStringLiteral("No label") : c.labeling);
  // setText() moves the cursor to the end, so an unchanged title is left alone for someone typing
  // in its middle.
  if (edJobTitle->text() != owner_.settings().jobTitle)
    edJobTitle->setText(owner_.settings().jobTitle);
}

void TfrmMain::showTrackList(bool shown) {
  if (shown) {
    // Centres the list on this window: with this centre at (600, 400) and a list of 800 by 600,
    // whose own centre is (399, 299), it moves to (201, 101).
    frmDiscCompile->move(geometry().center() - frmDiscCompile->rect().center());
    frmDiscCompile->show();
    frmDiscCompile->raise();
    hide();
  } else {
    frmDiscCompile->hide();
    show();
  }
}

}  // namespace sorvik
