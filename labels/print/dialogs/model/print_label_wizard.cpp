// The print-label wizard's model (see print_label_wizard.h).
#include "labels/print/dialogs/model/print_label_wizard.h"

#include <algorithm>

#include "frame/frame.h"
#include "frame/language.h"
#include "labels/print/dialogs/model/dialog_host.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "suite/merge_line.h"

namespace labeldialogs {

std::string CoverRow::templateData() const {
  // A plain label file has no field texts, so its row yields an empty string even if fields were
  // filled.
  if (!isTemplate) return {};
  std::vector<std::string> texts;
  for (const std::u16string& field : fields) texts.push_back(plat::utf16ToUtf8(field));
  return suite::joinMergeFields(texts, ",");
}

PrintLabelWizard::PrintLabelWizard(frame::Frame& frame, DialogHost& host, QObject* parent)
    : QObject(parent), frame_(frame), host_(host) {
  // Each timer fires once per start, which lets the handler that started it return to the event
  // loop before a scan, a step change or a result is processed. Starting one that is still pending
  // restarts it, so a burst of replies ends in a single timeout.
  for (QTimer* timer : {&tmrGetAutoloaderList, &tmrShowStep, &tmrAutoloaderMsg}) {
    timer->setSingleShot(true);
    timer->setInterval(plat::scaledMs(5));
  }
  connect(&tmrGetAutoloaderList, &QTimer::timeout, this,
          &PrintLabelWizard::tmrGetAutoloaderListTimer);
  connect(&tmrShowStep, &QTimer::timeout, this, &PrintLabelWizard::ShowStep);
  connect(&tmrAutoloaderMsg, &QTimer::timeout, this, &PrintLabelWizard::robotResult);
  // tmrAutoloadersChange and tmrAutoloaderOffline: a moment after the scan.
  connect(&frame_.autoloaders, &frame::AutoloaderList::autoloadersChanged, this,
          &PrintLabelWizard::CheckAutoloader, Qt::QueuedConnection);
  // Queued because the handler clears the list's selection, which must not happen while the list
  // is still emitting.
  connect(&frame_.autoloaders, &frame::AutoloaderList::selectedAutoloaderOffline, this,
          &PrintLabelWizard::tmrAutoloaderOfflineTimer, Qt::QueuedConnection);
}

bool PrintLabelWizard::writerOnly() const {
  return !robot_.writers.empty() && robot_.type == "Writer only";
}

void PrintLabelWizard::setCopies(int copies) { copies_ = std::clamp(copies, 1, kMaxCopies); }

void PrintLabelWizard::setNextEnabled(bool enabled) {
  nextEnabled_ = enabled;
  emit nextEnabledChanged(enabled);
}

void PrintLabelWizard::sendRobotCommand(const std::string& action, const std::string& target) {
  const auto args = robotCommand(host_.mailboxCaption(), action, target);
  host_.diagLog(plat::joinCommandLine(args));
  std::string error;
  // A failed start is only logged and callers are not told. CheckAutoloader and btnNextClick
  // disable Next before sending, so without a reply the wizard stays where it is.
  if (!host_.startRobotsManager(args, &error))
    host_.diagLog("The robots manager could not be started: " + error);
}

// ---------------------------------------------------------------- step 1

void PrintLabelWizard::CheckAutoloader() {
  setNextEnabled(false);
  // Dropping the old view first also drops its status; otherwise a "Free" left from the previous
  // robot could let printerTypeKnown enable Next for the new one.
  robot_ = RobotView{};
  frame::AutoloaderList& list = frame_.autoloaders;
  const int index = list.autoloaderIndex();
  const bool listed = index >= 0 && index < static_cast<int>(list.robots.size());
  if (!listed) {
    // No robot to ask about: no "Check" (an empty one would come back as the
    // frame's own and start the scan, and this, again).
    list.szSelectedAutoloader.clear();
    emit robotShown();
    return;
  }
  const frame::RobotNode& node = list.robots[static_cast<std::size_t>(index)];
  // Set before the command goes out, because HandleAutoloaderReply uses a non-empty target to tell
  // an answer about a robot from a "Check" that asks for a new scan.
  list.szCheckTarget = node.id;
  sendRobotCommand("Check", node.id);
  robot_.model = node.model;
  robot_.type = node.style;
  // The writer table belongs to the shared list, so marks left by the previously selected robot
  // are cleared before this robot's drives are marked.
  for (auto& writer : list.writers) writer.bPresent = false;
  for (const auto& [key, drive] : node.writers) {
    robot_.writers.push_back(drive);
    // The empty test guards drive[0]. A drive without a usable letter still appears in
    // robot_.writers but gets no entry in the shared table.
    const int letter = drive.empty() ? -1 : frame::AutoloaderList::letterIndex(drive[0]);
    if (letter < 0) continue;
    list.writers[static_cast<std::size_t>(letter)].bPresent = true;
    plat::copyToField(list.writers[static_cast<std::size_t>(letter)].szDrive, drive);
  }
  for (const auto& [key, name] : node.printers) robot_.printers.push_back(name);
  robot_.detailsShown = robot_.statusShown = true;
  // Must follow the filling of type and writers, since writerOnly() reads both.
  emit probeRequested(writerOnly());
  list.SelectAutoloader();
  emit robotShown();
}

// Sorts replies by action: a check result updates the shown robot, a refresh starts a scan, a
// reservation opens the label source, and everything else is queued for takeRobotResult.
void PrintLabelWizard::HandleAutoloaderReply(const plat::NotifyMessage& record) {
  if (plat::senderText(record) != "Autoloader") return;
  const std::string action = plat::actionText(record);
  const std::string result = plat::resultText(record);
  frame::AutoloaderList& list = frame_.autoloaders;
  if (action == "Check" || action == "Refresh") {
    if (action == "Check" && !list.szCheckTarget.empty()) {
      robot_.status = plat::infoText(record);
      robot_.statusShown = true;
      if (sharedLog)
        sharedLog(plat::format("[%s] Harnel notify %s is %s", host_.mailboxCaption().c_str(),
                               plat::deviceText(record).c_str(), robot_.status.c_str()));
      emit robotShown();
      // Next needs a free robot that has a printer, or one that only writes. The step is tested
      // because a reply can arrive after the user has moved on.
      if (nStep == 1 && robot_.status == "Free" && (!robot_.printers.empty() || writerOnly()))
        setNextEnabled(true);
      return;
    }
    if (action == "Check" && sharedLog)
      sharedLog(
          plat::format("[%s] Harnel notify to check dll info", host_.mailboxCaption().c_str()));
    tmrGetAutoloaderList.start();
  } else if (action == "Reserve") {
    if (result != "OK") {
      robot_.status = plat::infoText(record);
      robot_.statusShown = true;
      emit robotShown();
      setNextEnabled(false);
    } else if (nStep == 1) {
      // The flag has to be set before the timer fires: ShowStep, still at step 1, asks for the
      // label source only when it finds it set.
      bReserved = true;
      tmrShowStep.start();
    }
  } else {
    // Queued rather than held in one variable, since several records can arrive before the timer
    // fires.
    robotResults_.push_back(record);
    tmrAutoloaderMsg.start();
  }
}

// Hands out the oldest record first. One robotResult signal can stand for several records, so a
// receiver should call this until it returns false.
bool PrintLabelWizard::takeRobotResult(plat::NotifyMessage& record) {
  if (robotResults_.empty()) return false;
  record = robotResults_.front();
  robotResults_.pop_front();
  return true;
}

void PrintLabelWizard::printerTypeKnown() {
  // The second way to enable Next, for a printer type that becomes known after the robot has
  // answered "Free". A type of 0 counts as not known yet.
  if (nStep == 1 && host_.printerType() != 0 && robot_.status == "Free") setNextEnabled(true);
}

void PrintLabelWizard::tmrGetAutoloaderListTimer() {
  if (!firstListShown_) {
    firstListShown_ = true;
    emit firstListShown();
  }
  frame_.autoloaders.ScanAutoloaders();
}

void PrintLabelWizard::tmrAutoloaderOfflineTimer() {
  const frame::PopupTexts& texts = frame::currentLanguage().popup;
  emit autoloaderOffline(QString::fromStdString(texts.get("Popup.Title.Error")),
                         QString::fromStdString(texts.get("Popup.Content.AutoloaderOffline")));
  // The empty view also has no "Free" status, so a late printer type cannot enable Next for the
  // robot that went offline.
  robot_ = RobotView{};
  emit robotShown();
  nStep = 1;
  ShowStep();
  frame_.autoloaders.szSelectedAutoloader.clear();
}

// ---------------------------------------------------------------- steps

void PrintLabelWizard::ShowStep() {
  if (nStep < 1) nStep = 1;
  // Step 1 has two states: before the reservation it is just the robot page, and afterwards it
  // also requests the label source dialog.
  if (nStep == 1 && bReserved) emit labelSourceRequested();
  if (nStep == 4) {
    // Rebuilt from the covers on each showing of step 4, so progress starts over; a cover with
    // three copies begins as "0 / 3", "Waiting".
    jobRows_.clear();
    for (const CoverRow& cover : covers_)
      jobRows_.push_back(
          {cover.source.string(), "0 / " + std::to_string(cover.copies), "Waiting", 0});
    emit jobRowsChanged();
  }
  emit stepShown(nStep);
}

void PrintLabelWizard::addCover() {
  CoverRow cover;
  cover.source = labelSource_;
  cover.copies = copies_;
  cover.isTemplate = sourceIsTemplate_;
  if (sourceIsTemplate_) cover.fields = sourceFields_;
  // The dialog's quality runs from 1 to 3, so 0 marks a cover without a quality choice, as stored
  // for printer type 4.
  cover.quality = host_.printerType() != 4 ? sourceQuality_ : 0;
  covers_.push_back(std::move(cover));
  emit coversChanged();
}

void PrintLabelWizard::btnNextClick() {
  switch (nStep) {
    case 1:
      // Step 1 does not advance here. The flag is cleared so an earlier reservation does not
      // count, and the wizard waits: an "OK" reply opens the label source, and confirming that
      // dialog moves to step 2.
      bReserved = false;
      setNextEnabled(false);
      sendRobotCommand("Reserve", frame_.autoloaders.szSelectedAutoloader);
      return;
    case 2:
      addCover();
      nStep = 3;
      break;
    case 3:
      nStep = 4;
      break;
    default:
      break;
  }
  ShowStep();
}

void PrintLabelWizard::btnBackClick() {
  // Going from step 2 to step 1 leaves bReserved set, so ShowStep asks for the label source again
  // without a new reservation.
  nStep = std::max(1, nStep - 1);
  ShowStep();
}

void PrintLabelWizard::btnAnotherCoverClick() {
  // Returning to step 1 first makes btnNextClick take its reservation branch, so another cover
  // passes through the same path while the covers already added stay in the list.
  nStep = 1;
  btnNextClick();
}

void PrintLabelWizard::btnRemoveSelectClick(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // Erasing from the highest row down keeps the remaining indices valid, and removing duplicates
  // prevents a second erase from hitting the row that moved up: {2, 0, 2} erases row 2, then row
  // 0. Rows outside the list are skipped.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it >= 0 && *it < static_cast<int>(covers_.size())) covers_.erase(covers_.begin() + *it);
  emit coversChanged();
}

void PrintLabelWizard::labelSourceClosed(LabelSource::Closed how, const LabelSource& dialog) {
  switch (how) {
    case LabelSource::Closed::Ok:
      // The results are copied now because addCover reads them only later, when the user leaves
      // step 2.
      labelSource_ = dialog.labelSource();
      sourceIsTemplate_ = dialog.isTemplate();
      sourceFields_ = dialog.fieldTexts();
      sourceQuality_ = dialog.printQuality();
      nStep = 2;
      copies_ = 1;
      ShowStep();
      break;
    case LabelSource::Closed::BackToStep:
      nStep = 1;
      break;
    case LabelSource::Closed::Cancel:
      break;
    case LabelSource::Closed::CloseBox:
      emit closeRequested();
      // Leaves early so that a wizard about to close is not shown again; the other three outcomes
      // bring the window back with Next enabled.
      return;
  }
  emit windowShown();
  setNextEnabled(true);
}

}  // namespace labeldialogs
