// The print-label program's wizard: its four steps, the cover list, the
// label source choice, Process and the closing rules (see fennic_app.h).
#include <algorithm>

#include "labels/print/owner/fennic_app.h"
#include "platform/core/text.h"
#include "suite/merge_line.h"

namespace fennic {

void FennicApp::btnNextClick() {
  switch (nStep) {
    case 1:
      bReserved = false;
      bReserving_ = true;
      buttonsToSet().next.enabled = false;
      publishButtons();
      robotCommands().send("Reserve", selectedAutoloader());
      return;
    case 2: {
      Cover cover;
      cover.file = wszLabelSource;
      cover.copies = std::to_string(std::clamp(cseCopies, 1, 999));
      cover.templateData = pendingTemplateData_;
      if (run_->printerType() != 4) cover.quality = pendingQuality_;
      covers_.push_back(std::move(cover));
      emit coversChanged();
      nStep = 3;
      ShowStep();
      return;
    }
    case 3:
      nStep = 4;
      ShowStep();
      return;
    default:
      ShowStep();
  }
}

void FennicApp::btnAnotherCoverClick() {
  nStep = 1;
  btnNextClick();
}

void FennicApp::btnRemoveSelectClick(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it >= 0 && *it < static_cast<int>(covers_.size())) covers_.erase(covers_.begin() + *it);
  emit coversChanged();
}

// The step's panel and buttons: Next on the first three steps (on the first
// as the robot's check left it), Process on the last; Back is never shown.
void FennicApp::ShowStep() {
  nStep = std::clamp(nStep, 1, 4);
  if (nStep == 4 && !run_->bRunning) run_->setJobRows(covers_);
  setStep(nStep);
  wizard::Buttons& b = buttonsToSet();
  b.back.visible = false;
  b.next.visible = nStep < 4;
  if (nStep > 1) b.next.enabled = true;
  b.process = {nStep == 4, nStep == 4 && !run_->bRunning};
  publishButtons();
  publishStep();
  if (nStep == 1 && bReserved) emit labelSourceRequested();
}

void FennicApp::btnProcessClick() {
  if (nStep != 4 || run_->bRunning) return;
  buttonsToSet().process.enabled = false;
  publishButtons();
  run_->btnProcessClick();
}

// During a run the exit question is asked once; after OK the window
// closes by itself when the last disc has left the devices.
bool FennicApp::mayClose() {
  if (run_->mayClose()) return true;
  if (!run_->closeAsks() || exitAsked_) return false;
  exitAsked_ = true;
  const wizard::Texts& t = texts();
  notify({wizard::Notice::Kind::Warning, t.popup("Popup.Title.ExitAgterDiscDone", "Exit"),
          t.popup("Popup.Content.ExitAgterDiscDone"), wizard::Notice::Choice::OkCancel,
          [this](bool ok) {
            exitAsked_ = false;
            if (ok) terminate();
          }});
  return false;
}

void FennicApp::endAfterRun() {
  if (run_->mayClose()) return close();
  if (run_->closeAsks()) terminate();
}

void FennicApp::terminate() {
  buttonsToSet().cancel.enabled = false;
  publishButtons();
  emit terminating();
  run_->userTerminates();
}

// ---------------------------------------------------------------- label source

void FennicApp::labelSourceChosen(const LabelChoice& choice) {
  wszLabelSource = choice.source;
  pendingQuality_ = std::clamp(choice.qualityIndex, 0, 2) + 1;
  // Template Data: the field texts quoted and joined by ",", as the
  // renderer reads them back; at most 2047 bytes.
  pendingTemplateData_ =
      choice.fromTemplate
          ? std::string(plat::cutUtf8(suite::joinMergeFields(choice.fieldTexts, ","), 2047))
          : std::string();
  nStep = 2;
  cseCopies = 1;
  ShowStep();
}

void FennicApp::labelSourceBack() {
  nStep = 1;
  bReserved = false;
  ShowStep();
  buttonsToSet().next.enabled = true;
  publishButtons();
}

void FennicApp::labelSourceCanceled() {
  bReserved = false;
  ShowStep();
  buttonsToSet().next.enabled = true;
  publishButtons();
}

}  // namespace fennic
