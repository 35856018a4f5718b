// The interleave-copy program's owner; see galdra_app.h.
#include "frontends/single/galdra/galdra_app.h"

#include "frontends/common/audio_list.h"
#include "frontends/single/common/saving_step.h"
#include "platform/core/text.h"
#include "suite/suite_folders.h"
#include "suite/tool_answers.h"

namespace galdra {

namespace fs = std::filesystem;

// Copies each recorded disc onto the blanks that follow it. Disc information decides the path: a
// recorded disc is grabbed into a slot, a set of files in the temporary folder, and a blank is
// burned from the slot masterSlot_ names. A good grab makes its slot the current master; a failed
// one leaves none, so blanks are rejected until the next good grab. Since order alone ties a blank
// to its master, mayLoad() holds back the next disc while a grab runs or a loaded disc is still
// unknown. Slots are freed by sweepSlots() once no burn, grab or coming blank needs them.
bool blankFits(const std::string& masterType, const std::string& blankType) {
  // Only marks in the master's type are demanded of the blank. A "DVD-R DL" master refuses a
  // "DVD-R" blank for want of "DL", while a "DVD-R" master accepts a "DVD-R DL" blank. A master
  // type with none of the marks fits any blank.
  for (const char* mark : {"DL", "CD", "DVD", "BD"})
    if (masterType.find(mark) != std::string::npos && blankType.find(mark) == std::string::npos)
      return false;
  return true;
}

GaldraApp::GaldraApp(const suite::AppInfo& app)
    : SingleApp(app, drivecycle::CycleRules::interleaveCopy()),
      tempFolder(suite::makeTempFolder()) {
  // The current master's slot is kept while the run lasts, so it needs this last sweep when the
  // run ends.
  connect(&cycle(), &drivecycle::DriveCycle::ended, this, [this] { sweepSlots(); });
}

GaldraApp::~GaldraApp() {
  for (Slot& slot : slots_) clearSlot(slot);
}

void GaldraApp::ShowStep() {
  wizard::Buttons& b = buttonsToSet();
  const int s = step();
  b.back = {s == 1, s == 1};
  b.next.visible = s == 0;
  b.process = {s == 1, s == 1};
  b.saveLog = {s == 2, s == 2};
  publishButtons();
  publishStep();
}

void GaldraApp::nextClicked() {
  if (step() == 0) SingleApp::nextClicked();
}

void GaldraApp::backClicked() {
  if (step() == 1) SingleApp::backClicked();
}

void GaldraApp::processClicked() {
  if (step() != 1) return;
  setStep(2);
  ShowStep();
  const std::size_t writers = std::size_t(writerCount());
  // There are as many slots as writers, and the two arrays map a writer to the slot it burns from
  // or grabs into, -1 for none. All of this is reset before beginRun(), because the answers of the
  // run index these arrays by writer.
  slots_.assign(writers, {});
  burnSlot_.assign(writers, -1);
  grabSlot_.assign(writers, -1);
  masterSlot_ = masterRow_ = -1;
  mastersGrabbed_ = copies_ = discsCopied_ = 0;
  grabRunning_ = false;
  // The temporary folder is the default; a work space already filled is left as it is.
  if (workSpace.empty()) workSpace.add(tempFolder);
  setDiscCount(true, 1);  // every disc of the input bin
  beginRun();
}

std::vector<fs::path> GaldraApp::workFiles() const {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const Slot& slot : slots_) {
    if (!slot.image.empty()) {
      files.push_back(slot.image);
      files.push_back(fs::path(slot.image).replace_extension(".mdf"));
    }
    if (slot.audio()) {
      for (const fs::path& wave : single::grabbedWaves(tempFolder, slot.wavesBase))
        files.push_back(wave);
      files.push_back(slot.list);
    }
  }
  // The names above are partly guesses, such as the ".mdf" beside an ".iso", so those not on the
  // disk are dropped.
  std::erase_if(files, [&](const fs::path& f) { return !fs::exists(f, ec); });
  return files;
}

bool GaldraApp::mayLoad() const {
  if (grabRunning_) return false;
  const std::vector<drivecycle::Writer>& writers = cycle().writers();
  for (std::size_t w = 0; w < writers.size() && w < burnSlot_.size(); ++w) {
    const int state = writers[w].state;
    // Such a writer with neither a burn nor a grab slot has a disc on its way in or not yet
    // identified. It might be a new master, so nothing more is loaded until its kind is known.
    const bool holdsDisc = state != drivecycle::kIdle && state != drivecycle::kUnloading &&
                           state != drivecycle::kRejecting;
    if (holdsDisc && burnSlot_[w] < 0 && grabSlot_[w] < 0) return false;
  }
  return true;
}

void GaldraApp::discDetected(int w) { startDiscInformation(w); }

void GaldraApp::toolRecord(int w, suite::Tool tool, const plat::NotifyMessage& record) {
  if (w >= 0) copyToolRecord(w, tool, record);
}

void GaldraApp::discInformation(int w, const plat::NotifyMessage& record) {
  const std::string drive = driveOf(w);
  const std::string type = plat::resultText(record);
  const auto disc = suite::readDiscInfo(type, plat::infoText(record));
  const std::string info = plat::infoText(record);
  ports().diagnostic("Disc in " + drive + " is [" + type + "] " + info.substr(0, info.find('\n')));
  using Kind = suite::DiscInfo::Kind;
  if (!disc || disc->kind == Kind::Empty || disc->kind == Kind::Error) {
    // Whatever the disc was, it may have been the next master: the blanks
    // after it are no copies of the master before.
    return masterFailed(w, "The disc in " + drive + " cannot be read (" + type + ")");
  }
  if (disc->kind == Kind::Recorded) {
    // Takes the value on the second line of the info: from "label\nUsed=700 MB\nmore" it cuts "700
    // MB". Without a further line the value runs to the end, and without "=" the whole line is
    // taken.
    const std::string used = info.substr(info.find('\n') + 1);
    return startGrab(w, *disc,
                     used.substr(used.find('=') + 1, used.find('\n') - used.find('=') - 1));
  }
  // Both are reset by masterFailed(), which is how the blanks after a failed master end up here.
  if (mastersGrabbed_ <= 0 || masterSlot_ < 0) {
    ports().memo("Non-empty disc expected in " + drive);
    cycle().RejectDisc(drive);
    return;
  }
  if (!blankFits(masterType_, type)) {
    ports().memo(masterType_ + " / " + type + " rejecting " + drive);
    cycle().RejectDisc(drive);
    return;
  }
  burnBlank(w, type);
}

// A master: its row, a slot no burn reads, room in the temporary folder,
// and the grabber.
void GaldraApp::startGrab(int w, const suite::DiscInfo& disc, const std::string& usedText) {
  const std::string drive = driveOf(w);
  grabRunning_ = true;
  // The order of the columns matters: grabAnswered() reads the disc type back from column 1 as the
  // type that blanks must fit.
  masterRow_ =
      cycle().appendRow({QString::fromStdString(disc.volumeLabel),
                         QString::fromStdString(disc.discType), QString::fromStdString(usedText)},
                        QStringLiteral("Grabbing"));
  const bool tracks = disc.audioTracks || disc.multipleTracks;
  // This may be -1; the name built from it below is then not used, as the check after the choice
  // of room returns first.
  const int k = freeSlot();
  const fs::path image = tempFolder / plat::format("%s_%d%s", selectedAutoloader().c_str(), k,
                                                   tracks ? ".mds" : ".iso");
  const auto room = workSpace.choose(static_cast<std::uint64_t>(disc.usedMb),
                                     [image] { return single::bytesWrittenFor(image); });
  if (k < 0 || !room) {
    return masterFailed(w, texts().popup("Popup.Content.FreeSpaceNotEnough",
                                         "No enough free space in the hard drives.")
                                   .toStdString() +
                               " (" + drive + ")");
  }
  Slot& slot = slots_[std::size_t(k)];
  clearSlot(slot);  // a superseded master's files, no burn reads them
  // The slot taken may be the current master's when no burn reads it. Its files are gone now, so
  // no blank may be burned from it.
  if (masterSlot_ == k) masterSlot_ = -1;
  grabHold_ = room->hold;
  grabSlot_[std::size_t(w)] = k;
  slot.image = image;
  std::vector<std::string> args = callerArgs();
  args.insert(args.end(), {"--target", drive, "--source", image.string()});
  startToolFor(w, suite::Tool::Grevik, args);
}

// The first slot, from the one the count of masters names, that no burn
// reads; -1 when every slot is read (a robot of one writer burning).
int GaldraApp::freeSlot() const {
  const int n = static_cast<int>(slots_.size());
  for (int i = 0; i < n; ++i) {
    // The search starts at the count and wraps round: with 2 slots and 3 masters grabbed it tries
    // slot 1, then slot 0.
    const int k = (mastersGrabbed_ + i) % n;
    if (slots_[std::size_t(k)].burns == 0) return k;
  }
  return -1;
}

void GaldraApp::burnBlank(int w, const std::string& type) {
  const std::string drive = driveOf(w);
  const Slot& slot = slots_[std::size_t(masterSlot_)];
  ports().memo("Source Disc Type: " + masterType_ + "; Detected: " + type);
  // The writer is marked before the next disc is asked for, since mayLoad() refuses while a writer
  // holds a disc without a slot. The burn count keeps the files from sweepSlots() if a new master
  // takes over meanwhile.
  burnSlot_[std::size_t(w)] = masterSlot_;
  ++slots_[std::size_t(masterSlot_)].burns;
  ++copies_;
  cycle().LoadNextDisc();  // the blank is known: the next disc may come
  cycle().setRowStatus(masterRow_, QStringLiteral("Copy %1").arg(copies_));
  std::vector<std::string> args = callerArgs();
  args.insert(args.end(), {"--target", drive, "--source",
                           slot.audio() ? slot.list.string() : slot.image.string(), "--speed",
                           speed.toStdString()});
  // An audio master is burned from its list of waves by a different tool than an image.
  startToolFor(w, slot.audio() ? suite::Tool::Sundral : suite::Tool::Corvath, args);
}

void GaldraApp::grabAnswered(int w, const plat::NotifyMessage& record) {
  const suite::GrabAnswer answer =
      suite::readGrabAnswer(plat::resultText(record), plat::infoText(record));
  const int k = grabSlot_[std::size_t(w)];
  // No grab is open for this writer, so the answer is ignored.
  if (k < 0) return;
  if (answer.kind == suite::GrabAnswer::Kind::Error) {
    return masterFailed(w, answer.multiSession ? "Multi-Session not supported"
                                               : "Grab disc error in " + driveOf(w));
  }
  // Any other kind of answer leaves the grab running, with its slot and hold kept.
  if (answer.kind != suite::GrabAnswer::Kind::Image &&
      answer.kind != suite::GrabAnswer::Kind::Waves)
    return;
  Slot& slot = slots_[std::size_t(k)];
  if (answer.kind == suite::GrabAnswer::Kind::Waves) {
    slot.image.clear();
    slot.wavesBase = answer.wavesBase;
    slot.list = tempFolder / (answer.wavesBase + ".audiocd");
    std::string error;
    // grabSlot_ is still set here, so masterFailed() finds the slot and removes the waves already
    // grabbed.
    if (!single::writeAudioList(slot.list, tempFolder, slot.wavesBase, &error))
      return masterFailed(w, "The audio list cannot be written: " + error);
  }
  workSpace.release(grabHold_);
  grabHold_ = 0;
  grabSlot_[std::size_t(w)] = -1;
  grabRunning_ = false;
  // Set before sweepSlots() below: with grabSlot_ already cleared, only this keeps the new
  // master's files. The same sweep frees the former master's slot, unless a burn still reads it.
  masterSlot_ = k;
  masterType_ = cycle().rows()[std::size_t(masterRow_)].columns.value(1).toStdString();
  ++mastersGrabbed_;
  copies_ = 0;
  ports().diagnostic("Grevik [" + driveOf(w) + "] OK");
  sweepSlots();
  cycle().UnloadDisc(driveOf(w));
}

// A master that cannot be copied: its row shows the error, the disc is
// rejected, and the blanks after it are rejected until the next master.
void GaldraApp::masterFailed(int w, const std::string& memo) {
  const std::size_t i = std::size_t(w);
  // The files are cleared first, while grabSlot_ still tells which slot they belong to.
  if (grabSlot_[i] >= 0) clearSlot(slots_[std::size_t(grabSlot_[i])]);
  grabSlot_[i] = -1;
  if (grabHold_) workSpace.release(grabHold_);
  grabHold_ = 0;
  grabRunning_ = false;
  mastersGrabbed_ = 0;
  masterSlot_ = -1;
  // Only a row still grabbing turns to an error. When a later disc cannot be read, masterRow_ may
  // still name an earlier master showing "Copy 2", and that row keeps its status.
  if (masterRow_ >= 0 && cycle().rows()[std::size_t(masterRow_)].status == "Grabbing")
    cycle().setRowStatus(masterRow_, QStringLiteral("Error"));
  ports().memo(memo);
  sweepSlots();
  cycle().RejectDisc(driveOf(w));
}

void GaldraApp::burnAnswered(int w, bool ok) {
  // With no burn open for this writer the answer is ignored, so one burn is not counted twice.
  if (burnSlot_[std::size_t(w)] < 0) return;
  // Read before burnEnded(), which forgets the writer's slot and may clear it.
  const bool audio = slots_[std::size_t(burnSlot_[std::size_t(w)])].audio();
  burnEnded(w);
  if (ok) {
    ports().diagnostic(std::string(audio ? "Sundral [" : "Corvath [") + driveOf(w) + "] OK");
    ++discsCopied_;
    // The run's count so far, so the log's last word says how many there are.
    ports().memo(
        plat::format(discsCopied_ == 1 ? "%d disc copied." : "%d discs copied.", discsCopied_));
    cycle().UnloadDisc(driveOf(w));
    return;
  }
  --copies_;
  ports().memo("Burn error in " + driveOf(w));
  cycle().RejectDisc(driveOf(w));
}

void GaldraApp::inputBinEmpty() {
  ports().memo(
      plat::format(discsCopied_ == 1 ? "%d disc copied." : "%d discs copied.", discsCopied_));
}

void GaldraApp::burnEnded(int w) {
  const int k = burnSlot_[std::size_t(w)];
  burnSlot_[std::size_t(w)] = -1;
  // Lowered before the sweep, so that the last burn of a superseded master frees its files.
  if (k >= 0) --slots_[std::size_t(k)].burns;
  sweepSlots();
}

void GaldraApp::toolFailed(int w) {
  // The slot a writer has tells which work failed: a grab, a burn, or, with neither, the reading
  // of the disc's information.
  if (grabSlot_[std::size_t(w)] >= 0) return masterFailed(w, "Grab disc error in " + driveOf(w));
  if (burnSlot_[std::size_t(w)] >= 0) return burnAnswered(w, false);
  masterFailed(w, "The disc in " + driveOf(w) + " cannot be read");
}

void GaldraApp::clearSlot(Slot& slot) {
  std::error_code ec;
  if (!slot.image.empty()) {
    fs::remove(slot.image, ec);
    fs::remove(fs::path(slot.image).replace_extension(".mdf"), ec);
  }
  if (slot.audio()) {
    for (const fs::path& wave : single::grabbedWaves(tempFolder, slot.wavesBase))
      fs::remove(wave, ec);
    fs::remove(slot.list, ec);
  }
  // The count of burns outlives the files, because burnEnded() lowers it for each burn; starting
  // again from 0 would take it below zero.
  const int burns = slot.burns;
  slot = {};
  slot.burns = burns;
}

// Frees every slot no burn reads and no grab writes, but the current
// master's while the run may still bring blanks for it.
void GaldraApp::sweepSlots() {
  const bool over = cycle().runEnded();
  for (int k = 0; k < static_cast<int>(slots_.size()); ++k) {
    Slot& slot = slots_[std::size_t(k)];
    const bool grabbing = std::find(grabSlot_.begin(), grabSlot_.end(), k) != grabSlot_.end();
    // With master 1 current and a burn still reading slot 0, neither is cleared now. Slot 0 goes
    // when burnEnded() sweeps again, slot 1 when another master replaces it or the run is over.
    if (slot.empty() || slot.burns > 0 || grabbing || (k == masterSlot_ && !over)) continue;
    clearSlot(slot);
  }
}

}  // namespace galdra
