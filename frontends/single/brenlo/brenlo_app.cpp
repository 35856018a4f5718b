// The disc-to-hard-disk program's owner; see brenlo_app.h.
#include "frontends/single/brenlo/brenlo_app.h"

#include "devices/burnlib/view.h"
#include "frontends/common/disc_names.h"
#include "frontends/single/brenlo/tree_copy.h"
#include "platform/core/start_port.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "suite/tool_answers.h"

namespace brenlo {

namespace fs = std::filesystem;

namespace {

// Runs the discs of a run through copies that work in parallel, one Copy slot per writer, indexed
// by the writer's number. A detected disc is first measured by the information tool; its answer
// comes back through toolRecord to discInformation, which hands a recorded disc to startCopy. That
// reserves room, claims a folder and starts a thread. The timer polls the slots on the main
// thread, joins a finished thread and lets copyEnded settle the disc. Worker and main thread share
// the slot's atomics, while ok is read after the join.
const std::string kAppKey = std::string(suite::kApplicationsKey) + "\\Disc to HDD";
constexpr std::uint64_t kMB = 1024 * 1024;

}  // namespace

// Text without a leading number, such as "soon", gives 0, and a number outside the range is
// clamped, so 1500 becomes 999.
int ReadDelaySetting() {
  const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, kAppKey);
  if (!key) return 0;
  const auto value = plat::leadingNumber<int>(key->getString("Delay").value_or(""));
  return std::clamp(value.value_or(0), 0, 999);
}

// When the key cannot be created the setting is silently not saved, and the run goes on with the
// value in memory. Nothing is clamped here; that happens on reading.
void WriteDelaySetting(int seconds) {
  if (auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, kAppKey))
    key->setString("Delay", std::to_string(seconds));
}

BrenloApp::BrenloApp(const suite::AppInfo& app)
    : SavingApp(app, drivecycle::CycleRules::discToHardDisk()),
      cseDelayTime(ReadDelaySetting()) {
  // A member and not a fixed call, so that it can be replaced before a copy starts. A writer
  // without a drive gives an empty path.
  discFolder = [this](int w) -> fs::path {
    const std::string drive = driveOf(w);
    return drive.empty() ? fs::path() : burn::discFilesFolder(drive[0]);
  };
  // A volume removed while its disc is copied makes the copy incomplete.
  connect(&frame().driveWatch, &frame::DriveWatch::volumeRemoved, this, [this](char letter) {
    const int w = cycle().writerOfDevice(std::string(1, letter));
    // The size check covers a removal before the first run, when there are no slots yet. The
    // joinable check limits the mark to a slot whose copy has not been collected.
    if (w >= 0 && std::size_t(w) < copies_.size() && copies_[std::size_t(w)]->thread.joinable())
      copies_[std::size_t(w)]->volumeRemoved = true;
  });
  tmrCopyWatch.setInterval(plat::scaledMs(200));
  connect(&tmrCopyWatch, &QTimer::timeout, this, &BrenloApp::tmrCopyWatchTimer);
}

// The threads hold references into copies_ and call back through this object, so they must have
// ended before its members go. Destroying a joinable std::thread would also terminate the program.
BrenloApp::~BrenloApp() { stopCopies(); }

void BrenloApp::stopCopies() {
  for (auto& copy : copies_) {
    if (!copy) continue;
    // Raised before the join, which would otherwise wait for the whole tree to be copied.
    copy->cancelled = true;
    if (copy->thread.joinable()) copy->thread.join();
  }
}

void BrenloApp::processClicked() {
  if (step() != 2) return;
  WriteDelaySetting(cseDelayTime);
  for (const single::SavingPath& row : saving.paths.rows())
    ports().diagnostic("Path: " + row.folder.string() + " (" + row.freeText + ")");
  // What the copies of a killed run left in the user's folders goes first.
  for (const fs::path& left : RemoveCopiesOfEndedRuns())
    ports().diagnostic("Removed the unfinished copy " + left.string() + " of an earlier run");
  enterRun();
  copies_.clear();
  discsCopied_ = 0;
  // The slots must stand before the timer and the run start, as both lead to code that indexes
  // copies_ by writer. Each Copy lives on the heap so that its address, held by the thread and its
  // job, stays fixed.
  for (int w = 0; w < writerCount(); ++w) copies_.push_back(std::make_unique<Copy>());
  tmrCopyWatch.start();
  beginRun();
}

void BrenloApp::inputBinEmpty() {
  // The base class goes first so that the count ends up as the last line of the log.
  SavingApp::inputBinEmpty();
  ports().memo(
      plat::format(discsCopied_ == 1 ? "%d disc copied." : "%d discs copied.", discsCopied_));
}

void BrenloApp::discDetected(int w) {
  setWriterProgress(w, 0);
  startDiscInformation(w);
}

void BrenloApp::toolRecord(int w, suite::Tool tool, const plat::NotifyMessage& record) {
  // A record without a writer (w below 0) is dropped here, because discInformation uses w as an
  // index unchecked.
  if (tool == suite::Tool::Testrel && w >= 0) discInformation(w, record);
}

void BrenloApp::discInformation(int w, const plat::NotifyMessage& record) {
  // Only the answer about the disc just reported counts: a stray answer
  // never touches a copy that runs.
  if (cycle().writers()[std::size_t(w)].state != drivecycle::kDetected) return;
  const std::string drive = driveOf(w);
  const int row = cycle().writers()[std::size_t(w)].reportRow;
  const auto disc = suite::readDiscInfo(plat::resultText(record), plat::infoText(record));
  if (!disc || disc->kind != suite::DiscInfo::Kind::Recorded) {
    ports().memo(disc && disc->kind == suite::DiscInfo::Kind::Blank
                     ? "Non-empty disc expected in " + drive
                     : "The disc in " + drive + " cannot be read (" + plat::resultText(record) + ")");
    cycle().setRowStatus(row, QStringLiteral("Error"));
    cycle().closeRow(w);
    // A blank disc is left alone (no failure of the run); one that cannot
    // be read is a failed disc.
    cycle().RejectDisc(drive, !(disc && disc->kind == suite::DiscInfo::Kind::Blank));
    return;
  }
  // From here on the disc is in work, and the test for kDetected above turns away a repeated
  // answer for it.
  cycle().setWorking(w);
  const QString title = disc->volumeLabel.empty() ? QStringLiteral("Unnamed")
                                                  : QString::fromStdString(disc->volumeLabel);
  // The fraction is cut off, so a disc of 0.20 MB is shown as "0 MBs". The exact usedMb travels
  // along for the progress, which would otherwise have a total of 0.
  const auto sizeMB = static_cast<std::uint64_t>(disc->usedMb);
  cycle().setRowColumn(row, 0, title);
  cycle().setRowColumn(row, 1, QStringLiteral("%1 MBs").arg(sizeMB));
  cycle().setRowStatus(row, QStringLiteral("Processing"));
  startCopy(w, title, sizeMB, disc->usedMb);
}

void BrenloApp::startCopy(int w, const QString& title, std::uint64_t sizeMB, double usedMb) {
  const std::string drive = driveOf(w);
  Copy& copy = *copies_[std::size_t(w)];
  // Reset before choose gets a callback reading this counter, or the bytes of the writer's
  // previous disc would be taken for this one's.
  copy.copied = 0;
  const auto choice = saving.paths.choose(sizeMB, [&copy] { return copy.copied.load(); });
  if (!choice) {
    ports().memo("No space for disc in " + drive + ".");
    cycle().setRowStatus(cycle().writers()[std::size_t(w)].reportRow, QStringLiteral("Error"));
    cycle().closeRow(w);
    cycle().RejectDisc(drive);
    return;
  }
  const fs::path savingPath = saving.paths.rows()[std::size_t(choice->row)].folder;
  fs::path target = savingPath;
  if (ckbCreateSubFolders) {
    std::string name = title.toStdString();
    // The name is changed in place and the call tells whether it was: "A:B?" becomes "_A_B_", and
    // the change is logged and kept for the list of renames.
    if (single::SanitizeTitle(name)) {
      ports().memo("Disc Title: " + title.toStdString() + "  renamed as folder " + name);
      saving.addRename(title.toStdString(), texts().own("RenameAsFolder", "renamed as folder"),
                       name);
    }
    std::string error;
    const auto folder = single::claimName(savingPath, name, "", single::ClaimKind::Folder, &error);
    if (!folder) {
      // The room was reserved by choose, and copyEnded will not run for this disc, so the hold has
      // to be given back here.
      saving.paths.release(choice->hold);
      ports().memo("Copy Error! " + error);
      cycle().setRowStatus(cycle().writers()[std::size_t(w)].reportRow, QStringLiteral("Error"));
      cycle().closeRow(w);
      cycle().RejectDisc(drive);
      return;
    }
    target = *folder;
  }
  ports().memo("Copy " + title.toStdString() + " data to " + target.string());
  // The window names the folder the disc's files go to, not only the log.
  cycle().setRowColumn(cycle().writers()[std::size_t(w)].reportRow, 2,
                       QString::fromStdString(target.string()));
  // Assigning to a thread that is still joinable would terminate the program.
  if (copy.thread.joinable()) copy.thread.join();
  copy.cancelled = false;
  copy.done = false;
  copy.ok = false;
  // Progress is counted in bytes: 0.20 MB gives a total of 209715.
  copy.total = static_cast<std::uint64_t>(usedMb * double(kMB));
  // Left empty when the files go straight into the saving path, which tells copyEnded that there
  // is no folder it may delete.
  copy.folder = ckbCreateSubFolders ? target : fs::path();
  copy.hold = choice->hold;
  copy.row = cycle().writers()[std::size_t(w)].reportRow;
  TreeCopy job{discFolder(w), target, !ckbOverWriteExistingFiles, &copy.cancelled, &copy.copied,
               [this](const std::string& line) {
                 // Told to the main thread, in order.
                 QMetaObject::invokeMethod(this, [this, line] { ports().memo(line); },
                                           Qt::QueuedConnection);
               }};
  copy.volumeRemoved = false;
  // The job is captured by value because it outlives this call, the slot by reference because the
  // main thread watches it. ok is a plain bool, so it must be written before done, which tells the
  // timer that the result is ready.
  plat::ThreadStart started = plat::startThread(
      [&copy, job] {
        copy.ok = CopyTree(job);
        copy.done = true;
      },
      "the copy of " + drive);
  if (started.started()) {
    copy.thread = std::move(started.thread);
    return;
  }
  // Refused by the system (after the retries): this disc's copy fails with
  // the reason, and the run goes on with the next disc.
  ports().memo(started.error);
  // copyEnded finds ok still false and takes the failure path, which releases the hold and deletes
  // the claimed folder. Queuing it lets this call return to its caller first.
  QMetaObject::invokeMethod(
      this, [this, w] { copyEnded(w); }, Qt::QueuedConnection);
}

void BrenloApp::tmrCopyWatchTimer() {
  for (std::size_t w = 0; w < copies_.size(); ++w) {
    Copy& copy = *copies_[w];
    // A joinable thread marks a copy not yet settled. The join below clears that, so copyEnded
    // runs once for each copy and idle writers are skipped.
    if (!copy.thread.joinable()) continue;
    if (!copy.done) {
      setWriterProgress(static_cast<int>(w), copyPercent(copy.copied, copy.total));
      continue;
    }
    copy.thread.join();
    copyEnded(static_cast<int>(w));
  }
}

void BrenloApp::copyEnded(int w) {
  Copy& copy = *copies_[std::size_t(w)];
  const std::string drive = driveOf(w);
  // Success and failure both give the room back, before the result is looked at.
  saving.paths.release(copy.hold);
  copy.hold = 0;
  // A copy that reported success still fails if its volume went away meanwhile.
  if (copy.ok && !copy.volumeRemoved) {
    setWriterProgress(w, 100);
    ports().memo("Copy Finish!");
    ++discsCopied_;
    ports().memo(
        plat::format(discsCopied_ == 1 ? "%d disc copied." : "%d discs copied.", discsCopied_));
    cycle().setRowStatus(copy.row, QStringLiteral("OK"));
    cycle().UnloadDisc(drive);
    return;
  }
  // Only this disc's own folder goes: the copy of another disc, or the
  // saving path itself, stays.
  if (!copy.folder.empty()) {
    ports().memo("Delete data from " + copy.folder.string());
    DeleteDiscFolder(copy.folder);
  }
  ports().memo("Copy Error!");
  cycle().setRowStatus(copy.row, QStringLiteral("Error"));
  cycle().closeRow(w);
  cycle().RejectDisc(drive);
}

// Reached when the information tool gives no answer to work with, so no copy or hold exists yet.
// The row is marked and closed before the base class deals with the disc.
void BrenloApp::toolFailed(int w) {
  cycle().setRowStatus(cycle().writers()[std::size_t(w)].reportRow, QStringLiteral("Error"));
  cycle().closeRow(w);
  SingleApp::toolFailed(w);
}

}  // namespace brenlo
