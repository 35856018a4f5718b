// The print run: covers, slots and loads (see print_run.h).
#include "labels/print/run/print_run.h"

#include <algorithm>

#include "frame/file_helpers.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"

namespace fs = std::filesystem;

namespace fennic {

const char* jobRowStatusText(int status) {
  switch (status) {
    case kRowWaiting:
      return "Waiting";
    case kRowProcessing:
      return "Processing";
    case kRowOutOfDiscs:
      return "Out of Discs";
    case kRowFinished:
      return "Finished";
    case kRowAborted:
      return "Aborted";
    // A code without a text shows as an empty cell, not as an error.
    default:
      return "";
  }
}

JobRow jobRowOf(const Cover& cover) {
  JobRow row;
  row.cover = cover;
  // The copies are shown as they were typed: "3" gives "0 / 3". They are read as a number only
  // when the cover starts.
  row.progress = "0 / " + cover.copies;
  return row;
}

PrintRun::PrintRun(RunPorts& ports, QObject* parent)
    : QObject(parent), ports_(ports), bitmaps_(ports) {
  // The unload timer fires once per start, whereas the other two repeat until stopped. None of
  // them runs yet.
  tmrUnloadDisc.setSingleShot(true);
  tmrUnloadDisc.setInterval(plat::scaledMs(5));
  connect(&tmrUnloadDisc, &QTimer::timeout, this, &PrintRun::tmrUnloadDiscTimer);
  tmrDiscReadyTimeout.setInterval(plat::scaledMs(kDiscReadyTickMs));
  connect(&tmrDiscReadyTimeout, &QTimer::timeout, this, &PrintRun::tmrDiscReadyTimeoutTimer);
  tmrWatchdog.setInterval(plat::scaledMs(1000));
  connect(&tmrWatchdog, &QTimer::timeout, this, &PrintRun::tmrWatchdogTimer);
}

PrintRun::~PrintRun() = default;

void PrintRun::setTempFolder(const fs::path& folder, const std::string& jobName) {
  bitmaps_.setFolder(folder, jobName);
}

void PrintRun::BuildSlots(const std::vector<std::string>& writerLabels,
                          const std::vector<std::string>& printerLabels, bool writerOnly) {
  if (bRunning) return;  // the table of a running cover stays
  // Writers become the slots only if the robot is writer-only and has any; otherwise the printers
  // do, even if that list is empty.
  slotNames_ = writerOnly && !writerLabels.empty() ? writerLabels : printerLabels;
  // CoverBitmaps::removeTemporaries clears the bitmaps of 26 slots per cover, so more slots would
  // leave files behind.
  if (slotNames_.size() > 26) slotNames_.resize(26);
  resetSlots();
}

void PrintRun::resetSlots() {
  // Every slot starts from its defaults, so no disc number, ready bitmap or pending move of one
  // cover reaches the next. ProcessNextCover relies on this.
  slots_.assign(slotNames_.size(), DeviceSlot{});
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    DeviceSlot& slot = slots_[i];
    slot.szDeviceName = std::string(plat::cutUtf8(slotNames_[i], 128));
    // A drive printer (type 1) prints once its drive reports the disc.
    slot.step = printstep::PrinterStep(*this, *this, slot.szDeviceName, !directPrinter(),
                                       static_cast<int>(i));
    slot.step.setLimits(stepLimits());
  }
}

printstep::StepLimits PrintRun::stepLimits() const {
  printstep::StepLimits limits;
  // A short time scale may shrink the other limits, but the wait for the robot's answer never
  // falls below answerGrace.
  limits.answer = std::max(plat::scaled(kRobotAnswerLimitMs), answerGrace);
  limits.tray = plat::scaled(kTrayWaitLimitMs);
  limits.print = plat::scaled(kPrintAnswerLimitMs);
  limits.detectTicks = kDetectTicksLimit;
  return limits;
}

void PrintRun::setJobRows(const std::vector<Cover>& covers) {
  if (bRunning) return;
  rows_.clear();
  for (const Cover& cover : covers) rows_.push_back(jobRowOf(cover));
}

void PrintRun::btnProcessClick() {
  if (bRunning) return;
  bRunning = true;
  bStopped = false;
  bFinishShown = false;
  // Only a printer that waits for its drive to report the disc needs this tick.
  if (!directPrinter()) tmrDiscReadyTimeout.start();
  tmrWatchdog.start();
  emit busyChanged(true);
  ProcessNextCover();
}

void PrintRun::ProcessNextCover() {
  bitmaps_.startCover();
  m_nDoneDiscNumber = 0;
  m_nDiscsInAutoloader = 0;
  failedPrints_ = 0;
  // With no cover current, setRow does nothing, and a late label answer for the previous cover no
  // longer matches.
  nCurrentCover = -1;
  // Covers run in list order. Each pass moves its row out of the waiting state, so the calls back
  // into this method come to an end.
  const auto waiting = std::find_if(rows_.begin(), rows_.end(),
                                    [](const JobRow& row) { return row.status == kRowWaiting; });
  resetSlots();
  if (waiting == rows_.end()) {
    ports_.diagLog(plat::format("Releasing autoloader [%s]", szSelectedAutoloader_.c_str()));
    emit busyChanged(false);
    // The robot is released only here, once no cover is waiting; a run that stops early keeps it
    // reserved.
    ports_.robotCommand("Release", szSelectedAutoloader_);
    bRunning = false;
    tmrDiscReadyTimeout.stop();
    tmrWatchdog.stop();
    if (m_bUserTerminating) emit closeRequested();
    bFinishShown = true;
    emit finishShown();
    return;
  }
  nCurrentCover = static_cast<int>(waiting - rows_.begin());
  const Cover& cover = waiting->cover;
  m_nCurrentJobTotal = frame::LeadingNumber(std::string_view(cover.copies));
  m_nTargetCopies = m_nCurrentJobTotal;
  m_nCurrentJobDisc = 0;
  // Set before the checks below, so that a failure marks this cover's row as aborted.
  setRow(kRowProcessing);
  ports_.userLog(plat::format("Starting labeling [%s]", fs::path(cover.file).filename().c_str()));
  ports_.diagLog(plat::format("Starting labeling [%s]", cover.file.c_str()));
  if (nPrinterType == 0) {
    // The library does not know the device: every disc would be spent.
    failRun(RunError::PrinterUnusable, slotNames_.empty() ? std::string() : slotNames_.front());
    return;
  }
  // A copies text that gives no positive number needs no disc: the cover counts as finished and
  // the next one starts.
  if (m_nCurrentJobTotal < 1) {
    setRow(kRowFinished);
    ProcessNextCover();
    return;
  }
  // Must be set before prepare, which may answer before it returns; coverPrepared clears it. The
  // captured index lets that answer be matched to its cover.
  preparing_ = true;
  const int index = nCurrentCover;
  bitmaps_.prepare(cover, index, [this, index](bool made, const std::string& why) {
    coverPrepared(index, made, why);
  });
}

void PrintRun::coverPrepared(int cover, bool made, const std::string& why) {
  preparing_ = false;
  // An answer for a cover that is no longer current, or after the run ended, is dropped.
  if (cover != nCurrentCover || !bRunning) return;
  if (!made) {
    // No disc has moved for this cover: it is left out, the run goes on.
    const std::string line =
        plat::format("The label of [%s] cannot be made (%s); the cover is not printed",
                     rows_[cover].cover.file.c_str(), why.c_str());
    ports_.userLog(line);
    ports_.diagLog(line);
    setRow(kRowAborted);
    ProcessNextCover();
    return;
  }
  // A design gives every slot its own bitmap, while a bitmap or JPEG cover is one file that all
  // slots share.
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].wszBitmapPath = bitmaps_.bRenderPerDisc()
                                  ? bitmaps_.slotBitmapPath(cover, static_cast<int>(i))
                                  : bitmaps_.coverBitmapPath(cover);
  }
  LoadDisc();
}

int PrintRun::idleSlot() const {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].idle()) return static_cast<int>(i);
  return -1;
}

void PrintRun::LoadDisc() {
  // Counts the discs started, whereas the check further down counts those done plus those in the
  // devices. Each call starts at most one disc.
  if (m_nCurrentJobDisc >= m_nCurrentJobTotal) {
    ports_.diagLog("LoadDisc() returned at [m_nCurrentJobDisc >= m_nCurrentJobTotal]");
    return;
  }
  if (m_bUserTerminating) {
    // The window may be waiting for the devices to empty, and no later load would bring that
    // about.
    requestCloseIfEmpty();
    ports_.diagLog("LoadDisc() returned at [m_bUserTerminating]");
    return;
  }
  if (preparing_ || nCurrentCover < 0) return;  // the cover's label is still being made
  if (bStopped) {
    ports_.diagLog("LoadDisc() returned at [bStopped]");
    return;
  }
  // With 5 copies, 2 done and 3 in the devices, nothing more is loaded.
  if (m_nDoneDiscNumber + m_nDiscsInAutoloader >= m_nTargetCopies) {
    ports_.diagLog(
        "LoadDisc() returned at [m_nDoneDiscNumber + m_nDiscsInAutoloader >= m_nTargetCopies]");
    return;
  }
  const int id = idleSlot();
  if (id < 0) {
    ports_.diagLog("LoadDisc() returned at [nID < 0]");
    return;
  }
  startDisc(id);
}

void PrintRun::startDisc(int id) {
  DeviceSlot& slot = slots_[id];
  ++m_nDiscsInAutoloader;
  // With 2 done and 1 already loading, the counter has just become 2 and the disc gets number 4. A
  // slot taken back earlier keeps its number, because its label may already be rendered with it.
  if (slot.nDiscNumber == 0) slot.nDiscNumber = m_nDoneDiscNumber + m_nDiscsInAutoloader;
  const std::string line =
      plat::format("Loading disc # %d to %s", m_nDoneDiscNumber + m_nDiscsInAutoloader,
                   slot.szDeviceName.c_str());
  ports_.userLog(line);
  ports_.diagLog(line);
  ++m_nCurrentJobDisc;
  if (!bitmaps_.bRenderPerDisc() || slot.bBitmapReady) return sendLoad(id);

  // The disc's label is made before the disc moves: a label that cannot be
  // made costs no disc.
  slot.bRendering = true;
  const int cover = nCurrentCover;
  bitmaps_.renderNext(
      slot.wszBitmapPath,
      [this, id, cover](bool made, const std::string& why) {
        // The answer may come after the cover changed or the slots were rebuilt; it then belongs
        // to no disc of this run.
        if (cover != nCurrentCover || id >= nSlots() || !slots_[id].bRendering) return;
        if (!made) {
          const std::string text = plat::format("The label of disc # %d cannot be made: %s",
                                                slots_[id].nDiscNumber, why.c_str());
          ports_.userLog(text);
          ports_.diagLog(text);
          // Taken back before the close is requested, since the window closes only when no disc is
          // counted in the devices.
          takeBack(id);
          failRun(RunError::LabelFailed, why);
          requestCloseIfEmpty();
          return;
        }
        // Set even if the run is stopping: the design has already advanced, so a later start of
        // this slot must use this label and not render another.
        slots_[id].bBitmapReady = true;
        if (bStopped || m_bUserTerminating) {
          takeBack(id);
          requestCloseIfEmpty();
          return;
        }
        sendLoad(id);
      },
      slot.nDiscNumber);
}

void PrintRun::sendLoad(int id) {
  slots_[id].bRendering = false;
  emit slotProgress(id, 0);
  sendMove(id, printstep::Move::Load, nullptr);
}

// A disc that did not leave the input after all.
void PrintRun::takeBack(int id) {
  slots_[id].bRendering = false;
  slots_[id].step.clear();
  // Undoes the two counts startDisc made. The disc number and the ready bitmap stay with the slot
  // for its next start.
  m_nDiscsInAutoloader = std::max(0, m_nDiscsInAutoloader - 1);
  --m_nCurrentJobDisc;
}

void PrintRun::setRow(int status) {
  if (nCurrentCover < 0 || nCurrentCover >= static_cast<int>(rows_.size())) return;
  rows_[nCurrentCover].status = status;
  emit jobRowChanged(nCurrentCover);
}

// The discs of the cover printed and out of the printer, of its copies: a
// disc counts once it is done, not while it is being loaded or printed.
void PrintRun::showProgressText() {
  if (nCurrentCover < 0 || nCurrentCover >= static_cast<int>(rows_.size())) return;
  rows_[nCurrentCover].progress = plat::format("%d / %d", m_nDoneDiscNumber, m_nCurrentJobTotal);
  emit jobRowChanged(nCurrentCover);
}

// Finished discs count 100 each and printing ones add their own percentage. With 4 copies, 1 done
// and another half printed, that is (100 + 50) / 4 = 37.
int PrintRun::coverPercent() const {
  if (m_nCurrentJobTotal <= 0) return 0;
  int percent = m_nDoneDiscNumber * 100;
  for (const DeviceSlot& slot : slots_)
    if (slot.step.printing()) percent += slot.step.progress();
  return std::clamp(percent / m_nCurrentJobTotal, 0, 100);
}

// The run stops: no further disc is loaded; discs still in the devices go
// on as their answers come; the robot stays reserved; the window may close.
void PrintRun::stopRun(int status) {
  // Only the current cover gets the status; later rows stay waiting. bRunning also stays true, so
  // answers for discs still in the devices belong to a live run.
  setRow(status);
  bStopped = true;
  emit busyChanged(false);
  bFinishShown = true;
  emit finishShown();
}

void PrintRun::failRun(RunError error, const std::string& detail) {
  // Only the first failure is reported; those that follow from the same stop are silent.
  if (bStopped) return;
  stopRun(kRowAborted);
  emit runError(error, QString::fromStdString(detail));
}

void PrintRun::requestCloseIfEmpty() {
  // Needs the user's wish to close, empty devices and a run still marked as running. Clearing that
  // mark below keeps closeRequested from being sent twice.
  if (!m_bUserTerminating || m_nDiscsInAutoloader >= 1 || !bRunning) return;
  bRunning = false;
  tmrDiscReadyTimeout.stop();
  tmrWatchdog.stop();
  emit closeRequested();
}

void PrintRun::emptyLoaderAnswered(bool tryAgain) {
  questionAsked_ = false;
  if (tryAgain) {
    LoadDisc();
    return;
  }
  // The run may have stopped for another reason while the question was open; its row then keeps
  // that status.
  if (!bStopped) {
    ports_.userLog("The run stops: out of discs. Fill the robot's input bin to print again.");
    stopRun(kRowOutOfDiscs);
  }
  requestCloseIfEmpty();
}

bool PrintRun::mayClose() const {
  // The window may close when nothing runs, when the finish has been shown, or when the run is
  // stopped and its devices are empty.
  return !(bRunning && (!bStopped || m_nDiscsInAutoloader > 0) && !bFinishShown);
}

void PrintRun::userTerminates() {
  if (m_bUserTerminating) return;
  m_bUserTerminating = true;
  // While a label is being prepared the close waits: once it is made, coverPrepared calls
  // LoadDisc, which asks for the close.
  if (!preparing_) requestCloseIfEmpty();
}

void PrintRun::end() {
  // The timers stop first, so no tick acts on a slot whose bitmap is being removed.
  tmrUnloadDisc.stop();
  tmrDiscReadyTimeout.stop();
  tmrWatchdog.stop();
  bitmaps_.removeTemporaries(static_cast<int>(rows_.size()));
}

}  // namespace fennic
