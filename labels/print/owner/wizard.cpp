// The print-label program's wizard: its four steps, the cover list, the
// label source choice, Process and the closing rules (see fennic_app.h).
#include <algorithm>

#include "labels/print/owner/fennic_app.h"
#include "platform/core/text.h"
#include "suite/merge_line.h"

namespace fennic {

void FennicApp::setNextEnabled(bool enabled) {
  nextEnabled_ = enabled;
  emit nextEnabledChanged(enabled);
}

void FennicApp::btnNextClick() {
  switch (nStep) {
    case 1:
      bReserved = false;
      setNextEnabled(false);
      sendRobotCommand("Reserve", frame_.autoloaders.szSelectedAutoloader);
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

void FennicApp::btnBackClick() {
  nStep = std::max(1, nStep - 1);
  ShowStep();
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

void FennicApp::ShowStep() {
  nStep = std::clamp(nStep, 1, 4);
  if (nStep == 4 && !run_->bRunning) run_->setJobRows(covers_);
  emit stepShown(nStep);
  if (nStep == 1 && bReserved) emit labelSourceRequested();
}

void FennicApp::btnProcessClick() {
  if (nStep != 4) return;
  run_->btnProcessClick();
}

bool FennicApp::FormCloseQuery(const std::function<bool()>& askExit) {
  if (run_->mayClose()) return true;
  if (run_->closeAsks() && askExit()) {
    emit terminating();
    run_->userTerminates();
  }
  return false;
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
  setNextEnabled(true);
}

void FennicApp::labelSourceBack() {
  nStep = 1;
  setNextEnabled(true);
  emit stepShown(nStep);
}

void FennicApp::labelSourceCanceled() {
  setNextEnabled(true);
  emit stepShown(nStep);
}

}  // namespace fennic
