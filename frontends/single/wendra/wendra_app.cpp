// The erase program's owner; see wendra_app.h.
#include "frontends/single/wendra/wendra_app.h"

#include "platform/core/text.h"
#include "suite/tool_answers.h"

namespace wendra {

// Carries the erase run from the Next click to each disc's last row status. The cycle asks
// newRowColumns for a disc's row, which also stores the method for that writer; discDetected
// starts the eraser with the stored method, and toolRecord or toolFailed leads to an unload or a
// reject. discLeft then closes the row and clears the record. The records in discs_, indexed by
// writer, tie these calls together, so newRowColumns has to come before discDetected for the same
// disc.
WendraApp::WendraApp(const suite::AppInfo& app)
    : SingleApp(app, drivecycle::CycleRules::eraseDiscs()) {}

QString WendraApp::methodText(int eraseType) {
  return eraseType == 1 ? QStringLiteral("Full Erase") : QStringLiteral("Fast Erase");
}

const char* WendraApp::eraserAction(int eraseType) {
  return eraseType == 1 ? "fullerase" : "erase";
}

void WendraApp::ShowStep() {
  wizard::Buttons& b = buttonsToSet();
  b.back = {step() == 1, step() == 1};
  b.next.visible = step() < 2;
  if (step() == 1) b.next.enabled = true;
  b.saveLog = {step() == 2, step() == 2};
  b.process = {};
  publishButtons();
  publishStep();
}

void WendraApp::nextClicked() {
  if (step() != 1) return SingleApp::nextClicked();
  setStep(2);
  ShowStep();
  // Records and count are reset before beginRun, so discs loaded from then on start with fresh
  // ones.
  discs_.assign(std::size_t(writerCount()), {});
  erased_ = 0;
  beginRun();
}

// Stores the method along with the row: if the choice goes from 1 to 0 while F: is loaded, F: is
// still erased with "fullerase" and only later loads get "erase". discs_ is mutable because this
// const call writes it.
QStringList WendraApp::newRowColumns(int w) const {
  if (std::size_t(w) >= discs_.size()) discs_.resize(std::size_t(w) + 1);
  // The row the cycle adds now is the next one.
  discs_[std::size_t(w)] = {static_cast<int>(cycle().rows().size()), cbxEraseType};
  return {QString(), methodText(cbxEraseType)};
}

void WendraApp::discDetected(int w) {
  Disc& disc = discs_[std::size_t(w)];
  const std::string drive = driveOf(w);
  setWriterProgress(w, 0);
  cycle().setRowStatus(disc.row, QStringLiteral("Processing"));
  ports().memo("Process disc in " + drive + ".");
  std::vector<std::string> args = callerArgs();
  args.insert(args.end(), {"--action", eraserAction(disc.method), "--target", drive});
  startToolFor(w, suite::Tool::Eraser, args);
}

void WendraApp::toolRecord(int w, suite::Tool tool, const plat::NotifyMessage& record) {
  if (tool != suite::Tool::Eraser || w < 0) return;
  const std::string result = plat::resultText(record);
  const std::string device = plat::deviceText(record);
  // Results other than OK and Error, such as Start or Progress, match neither branch and leave the
  // disc in its writer.
  if (result == "OK") {
    ports().memo(device + " OK: " + plat::actionText(record));
    setWriterProgress(w, 100);
    cycle().UnloadDisc(driveOf(w));
  } else if (result == "Error") {
    // The eraser names the disc type on its second info line: a disc that
    // is not rewritable is said to be so, not merely "failed".
    const std::string info = plat::infoText(record);
    // For "Disc\nDVD-R" the break is at 4 and the type starts at 5; without a second break the
    // length is huge and substr cuts it to the rest, "DVD-R".
    const std::size_t line = info.find('\n');
    suite::DiscInfo disc;
    if (line != std::string::npos)
      disc.discType = info.substr(line + 1, info.find('\n', line + 1) - line - 1);
    if (!disc.discType.empty() && !disc.rewritable())
      ports().memo(device + " erase failed: the disc is not rewritable (" + disc.discType + ").");
    else
      ports().memo(device + " erase failed.");
    cycle().RejectDisc(driveOf(w));
  }
}

void WendraApp::toolFailed(int w) {
  ports().memo(driveOf(w) + " erase failed.");
  SingleApp::toolFailed(w);
}

void WendraApp::discNotDetected(int w) {
  if (std::size_t(w) >= discs_.size()) return;
  cycle().setRowColumn(discs_[std::size_t(w)].row, 0,
                       texts().popup("Popup.Content.DiscNotDetected", "Disc not detected"));
}

void WendraApp::discLeft(int w, bool unloaded) {
  if (std::size_t(w) >= discs_.size()) return;
  Disc& disc = discs_[std::size_t(w)];
  if (unloaded) {
    ++erased_;
    cycle().setRowStatus(disc.row, QStringLiteral("OK"));
    ports().memo(plat::format(erased_ == 1 ? "%d disc erased." : "%d discs erased.", erased_));
  } else {
    cycle().setRowStatus(disc.row, QStringLiteral("Error"));
    ports().memo("Disc rejected from " + driveOf(w) + ".");
  }
  // Back to row -1, so this writer no longer points at the finished row.
  disc = {};
}

}  // namespace wendra
