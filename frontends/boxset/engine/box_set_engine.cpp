// The box-set run engine: the discs the cycle brings, the reads and the
// burns; see box_set_engine.h.
#include "frontends/boxset/engine/box_set_engine.h"

#include <algorithm>

#include "frontends/common/audio_list.h"
#include "frontends/drivecycle/drive_cycle.h"
#include "platform/core/text.h"
#include "suite/tool_answers.h"

namespace boxset {

namespace fs = std::filesystem;
using Kind = suite::DiscInfo::Kind;

drivecycle::CycleRules BoxSetEngine::rules() {
  drivecycle::CycleRules r;
  r.rows = drivecycle::CycleRules::Rows::None;
  r.detectingRowAtLoad = false;
  r.errorRowAtGiveUp = false;
  r.count = drivecycle::CycleRules::DiscCount::None;
  r.askWithoutCount = true;
  r.rejectLowersProgressAlways = true;
  r.countTestAtLeave = false;
  r.trayRejectDelayMs = 0;
  return r;
}

BoxSetEngine::BoxSetEngine(RunTools& tools, QObject* parent) : QObject(parent), tools_(tools) {}

// The labels belong to the program, which may be gone already: the owner
// cancels them at close.
BoxSetEngine::~BoxSetEngine() = default;

void BoxSetEngine::start(const BoxSetSettings& settings, const QStringList& printers) {
  settings_ = settings;
  printers_ = printers;
  setList_.reset(settings.setCopies, words);
  queue_.errorWord = words.error;
  queue_.clear();
  held_.assign(cycle->writers().size(), {});
  mediaClass_ = 0;
  doubleLayer_ = false;
  setComplete_ = false;
  firstPending_ = true;
  stop_ = Stop::None;
  nextLabel_ = 0;
  rejected_ = 0;
  burnFailures_.clear();
  unloading_ = -1;
  firstBlankLoad_ = 0;
  summarized_ = false;
  firstWriter_.clear();
  holds_.clear();
  steps_.clear();
  printJobs_.clear();
  if (settings_.labeling)
    for (int i = 0; i < printers_.size(); ++i) {
      const std::string name = printers_[i].toStdString();
      const bool drive = name.size() == 2 && name[1] == ':';
      printstep::StepPorts& ports = *this;
      printstep::StepEvents& events = *this;
      steps_.push_back(std::make_unique<printstep::PrinterStep>(ports, events, name, drive, i));
      steps_.back()->setLimits(printLimits);
      printJobs_.emplace_back();
    }
  tempSpace_ = single::SavingPaths();
  if (freeBytes) tempSpace_.freeBytes = freeBytes;
  std::error_code ec;
  fs::create_directories(settings_.tempFolder, ec);
  tempSpace_.add(settings_.tempFolder);
  if (labels && settings_.labeling) labels->setDiscCount(settings_.setDiscs.value_or(0));
  connect(cycle, &drivecycle::DriveCycle::ended, this, &BoxSetEngine::maySummarize,
          Qt::UniqueConnection);
}

std::string BoxSetEngine::driveOf(int w) const {
  return w >= 0 && std::size_t(w) < cycle->writers().size() ? cycle->writers()[std::size_t(w)].drive
                                                            : std::string();
}

void BoxSetEngine::memo(const std::string& text) {
  // The cycle's ports carry the memo and the diagnostic log.
  cycle->ports().memo(text);
}

void BoxSetEngine::diagnostic(const std::string& text) { cycle->ports().diagnostic(text); }

// ---------------------------------------------------------------- a disc arrives

void BoxSetEngine::discDetected(int w) {
  if (std::size_t(w) >= held_.size()) held_.resize(cycle->writers().size());
  held_[std::size_t(w)] = {Held::Kind::Unknown};
  if (firstWriter_.empty()) firstWriter_ = driveOf(w);
  tools_.startTool(w, suite::Tool::Testrel, {"--caller", tools_.caller(), "--target", driveOf(w)});
}

void BoxSetEngine::toolRecord(int w, suite::Tool tool, const plat::NotifyMessage& record) {
  if (w < 0 || std::size_t(w) >= held_.size()) return;
  // A disc is classified once: a later disc information is no news.
  if (tool == suite::Tool::Testrel && held_[std::size_t(w)].kind != Held::Kind::Unknown) return;
  copyToolRecord(w, tool, record);
}

// The disc-information tool's answer, classified by its form: a type with
// "Blank" and a free size is a blank disc, a type with a "Used Space" line a
// recorded one, whatever the volume label says; "Empty", "Error" and any
// other answer leave the disc unknown, and it goes to the reject place.
void BoxSetEngine::discInformation(int w, const plat::NotifyMessage& record) {
  const std::string type = plat::resultText(record);
  const std::string info = plat::infoText(record);
  diagnostic("Processing message: Sender[Testrel] Device[" + driveOf(w) + "] Result[" + type +
             "] Info:" + info.substr(0, info.find('\n')));
  const auto disc = suite::readDiscInfo(type, info);
  if (!disc || disc->kind == Kind::Empty || disc->kind == Kind::Error)
    return reject(w, "The disc in " + driveOf(w) + " cannot be identified (" + type + ")");
  if (disc->kind == Kind::Recorded) return recordedDisc(w, *disc);
  blankDisc(w, disc->discType);
}

void BoxSetEngine::identified() {
  if (!firstPending_) return;
  firstPending_ = false;
  cycle->LoadNextDisc();
}

void BoxSetEngine::recordedDisc(int w, const suite::DiscInfo& info) {
  const std::string drive = driveOf(w);
  const std::string& type = info.discType;
  const QString title = QString::fromStdString(info.volumeLabel);
  const double usedMb = info.usedMb;
  // Auto-detect: a disc that lay above the first blank in the input bin is
  // a source, also when the blank was identified first.
  const int loadOrder = cycle->writers()[std::size_t(w)].loadOrder;
  const bool aboveFirstBlank =
      !settings_.setDiscs && firstBlankLoad_ > 0 && loadOrder < firstBlankLoad_;
  if (setComplete_ && !aboveFirstBlank) return reject(w, "Disc in " + drive + " is not blank");
  const int k = setList_.add(SetDisc::State::Reading, title, type);
  if (settings_.setDiscs && setList_.size() >= *settings_.setDiscs) setComplete_ = true;
  Held& held = held_[std::size_t(w)];
  held = {Held::Kind::Source, k};
  identified();
  if (!mediaFits(k, type)) {
    setList_.setState(k, SetDisc::State::Refused);
    requestLabels();
    return reject(w, "");
  }
  diagnostic(plat::format("Start grabbing source disc # %d", k + 1));
  fs::path base;
  if (!placeImage(k, static_cast<std::uint64_t>(std::max(0.0, usedMb)), &base)) {
    memo(plat::format("No enough space for disc # %d (%d MBs)", k + 1, int(usedMb)));
    diagnostic(plat::format(
        "Disc # %d requires %d Megas, no available drive found with sufficient free space", k + 1,
        int(usedMb)));
    stop_ = Stop::NoRoom;
    setList_.setState(k, SetDisc::State::Error);
    requestLabels();
    return reject(w, "");
  }
  setList_.setImageBase(k, base);
  std::error_code ec;
  for (const char* ext : {".iso", ".mds", ".mdf"}) fs::remove(base.string() + ext, ec);
  // A disc of several tracks keeps them in a media-descriptor pair.
  const bool tracks = info.audioTracks || info.multipleTracks;
  const std::string image = base.string() + (tracks ? ".mds" : ".iso");
  tools_.startTool(w, suite::Tool::Grevik,
                   {"--caller", tools_.caller(), "--target", drive, "--source", image});
}

// A set is one media class, as its first source: a CD, a DVD or a BD, and
// double layer or not for the DVD and BD.
bool BoxSetEngine::mediaFits(int k, const std::string& type) {
  const bool cd = type.find("CD") != std::string::npos;
  const bool dvd = type.find("DVD") != std::string::npos;
  const bool bd = type.find("BD") != std::string::npos;
  const bool dl = type.find("DL") != std::string::npos;
  if (mediaClass_ == 0) {
    mediaClass_ = cd ? 1 : dvd ? 2 : bd ? 3 : 0;
    doubleLayer_ = !cd && dl;
    return true;
  }
  const char* needed = nullptr;
  if (mediaClass_ == 1 && !cd) needed = "CD";
  if (mediaClass_ == 2 && (!dvd || dl != doubleLayer_)) needed = doubleLayer_ ? "DVD DL" : "DVD";
  if (mediaClass_ == 3 && (!bd || dl != doubleLayer_)) needed = doubleLayer_ ? "BD DL" : "BD";
  if (!needed) return true;
  memo(plat::format("%s required, disc # %d is %s", needed, k + 1, type.c_str()));
  return false;
}

// A blank disc takes a copy when it is of the set's class, and double layer
// when the set is.
bool BoxSetEngine::blankFits(const std::string& type) const {
  static const char* const marks[] = {"", "CD", "DVD", "BD"};
  if (mediaClass_ == 0) return true;
  if (type.find(marks[mediaClass_]) == std::string::npos) return false;
  return !doubleLayer_ || type.find("DL") != std::string::npos;
}

// The image goes to the temporary folder's file system when it has room
// (keeping the system's reserve there), else to the first fall-back folder
// with room. The room is held until the read ends.
bool BoxSetEngine::placeImage(int k, std::uint64_t usedMb, fs::path* base) {
  const std::string name = plat::format("%s_%d", settings_.instanceName.c_str(), k);
  const std::uint64_t needed = usedMb + (tempOnSystemDrive ? kSystemReserveMB : 0);
  if (const auto room = tempSpace_.choose(needed)) {
    holds_.push_back({k, false, room->hold});
    *base = settings_.tempFolder / name;
    return true;
  }
  if (const auto room = fallbackSpace.choose(usedMb)) {
    holds_.push_back({k, true, room->hold});
    *base = fallbackSpace.rows()[std::size_t(room->row)].folder / name;
    return true;
  }
  return false;
}

void BoxSetEngine::releaseRoom(int k) {
  for (auto it = holds_.begin(); it != holds_.end();) {
    if (it->disc != k) {
      ++it;
      continue;
    }
    (it->fallback ? fallbackSpace : tempSpace_).release(it->hold);
    it = holds_.erase(it);
  }
}

void BoxSetEngine::blankDisc(int w, const std::string& type) {
  const std::string drive = driveOf(w);
  Held& held = held_[std::size_t(w)];
  if (!settings_.setDiscs && setList_.size() == 0) {
    // The first disc of a run that finds its set is blank: nothing to copy.
    stop_ = Stop::FirstDiscBlank;
    held = {Held::Kind::Spare};
    reject(w, "The first disc is an empty disc.", false);
    emit firstDiscBlank();
    return;
  }
  if (settings_.setDiscs && !setComplete_) {
    // A blank disc in a source position: the position counts, as an error.
    const int k = setList_.add(SetDisc::State::Error, {}, type);
    if (setList_.size() >= *settings_.setDiscs) setComplete_ = true;
    held = {Held::Kind::Source, k};
    identified();
    requestLabels();
    return reject(w, plat::format("Disc # %d in %s is blank", k + 1, drive.c_str()));
  }
  setComplete_ = true;
  const int loadOrder = cycle->writers()[std::size_t(w)].loadOrder;
  if (!settings_.setDiscs && (firstBlankLoad_ == 0 || loadOrder < firstBlankLoad_))
    firstBlankLoad_ = loadOrder;
  identified();
  if (!blankFits(type)) {
    held = {Held::Kind::Spare};
    return reject(w, "The blank disc in " + drive + " (" + type + ") does not fit the set");
  }
  held = {Held::Kind::Copy};
  queue_.addBlank(drive);
  diagnostic("AddBlankDiscToLoadedList(" + drive + ")");
  assign(w);
}

// ---------------------------------------------------------------- reads

void BoxSetEngine::grabAnswered(int w, const plat::NotifyMessage& record) {
  Held& held = held_[std::size_t(w)];
  if (held.kind != Held::Kind::Source) return;
  const int k = held.disc;
  if (setList_.disc(k).state != SetDisc::State::Reading) return;
  const suite::GrabAnswer answer =
      suite::readGrabAnswer(plat::resultText(record), plat::infoText(record));
  if (answer.kind == suite::GrabAnswer::Kind::Error)
    return sourceFailed(w, answer.multiSession ? "Multi-Session not supported"
                                               : "Grab disc error in " + driveOf(w));
  if (answer.kind == suite::GrabAnswer::Kind::Image) {
    setList_.setImage(k, answer.image);
  } else if (answer.kind == suite::GrabAnswer::Kind::Waves) {
    const fs::path list = settings_.tempFolder / (answer.wavesBase + ".audiocd");
    setList_.setImage(k, list, answer.wavesBase);
    std::string error;
    if (!single::writeAudioList(list, settings_.tempFolder, answer.wavesBase, &error))
      return sourceFailed(w, "The audio list cannot be written: " + error);
  } else {
    return;
  }
  releaseRoom(k);
  setList_.setState(k, SetDisc::State::Ready);
  diagnostic(plat::format("Image file [%s] saved, %d discs to be burnt",
                          setList_.disc(k).image.string().c_str(), settings_.setCopies));
  held = {};
  cycle->UnloadDisc(driveOf(w));  // the source goes to the output bin
  requestLabels();
  assignWaiting();
}

void BoxSetEngine::sourceFailed(int w, const std::string& why) {
  const int k = held_[std::size_t(w)].disc;
  releaseRoom(k);
  setList_.setState(k, SetDisc::State::Error);
  requestLabels();
  reject(w, why);
  // Blanks waiting for this disc may take the ones behind it now.
  assignWaiting();
  releaseSpareBlanks();
}

// ---------------------------------------------------------------- copies

void BoxSetEngine::assign(int w) {
  const std::string drive = driveOf(w);
  const int row = queue_.find(drive);
  if (row < 0) return;
  // A run stopped after failed discs burns nothing more: its blanks leave.
  if (stop_ == Stop::FailedDiscs) return releaseSpareBlanks();
  const int k = setList_.nextToCopy(settings_.order);
  if (k < 0) {
    diagnostic("Mark disc [Waiting] in [" + drive + "]");
    return;
  }
  const int copy = setList_.takeCopy(k);
  const SetDisc& disc = setList_.disc(k);
  QueuedDisc q = queue_.row(row);
  q.disc = k;
  q.copy = copy;
  q.status = QueuedDisc::Status::Burning;
  if (disc.label == SetDisc::Label::Ready) q.labeling = disc.bitmap;
  queue_.set(row, q);
  Held& held = held_[std::size_t(w)];
  held.disc = k;
  held.copy = copy;
  held.burning = true;
  diagnostic(plat::format("Burn [%s] of # %d to disc in [%s]", disc.image.string().c_str(), k + 1,
                          drive.c_str()));
  tools_.startTool(w, disc.audio() ? suite::Tool::Sundral : suite::Tool::Corvath,
                   {"--caller", tools_.caller(), "--target", drive, "--source", disc.image.string(),
                    "--speed", settings_.speed.toStdString()});
}

// Every blank waiting gets a set disc, in the order the blanks were found.
void BoxSetEngine::assignWaiting() {
  for (int row = 0; row < queue_.size(); ++row) {
    const QueuedDisc& q = queue_.row(row);
    if (q.status != QueuedDisc::Status::Waiting) continue;
    const int w = cycle->writerOfDevice(q.device);
    if (w >= 0) assign(w);
  }
}

void BoxSetEngine::burnAnswered(int w, bool ok) {
  Held& held = held_[std::size_t(w)];
  if (held.kind != Held::Kind::Copy || !held.burning) return;
  held.burning = false;
  const int row = queue_.find(driveOf(w));
  if (std::size_t(held.disc) >= burnFailures_.size())
    burnFailures_.resize(std::size_t(held.disc) + 1, 0);
  burnFailures_[std::size_t(held.disc)] = ok ? 0 : burnFailures_[std::size_t(held.disc)] + 1;
  if (ok) {
    held.burnt = true;
    diagnostic("Disc in [" + driveOf(w) + "] burnt OK");
    if (row >= 0) queue_.setStatus(row, QueuedDisc::Status::BurntWaiting);
    return advanceHead();
  }
  // The copy's number is given back (once): a later blank makes it again.
  setList_.setCopy(held.disc, held.copy, SetDisc::Copy::Free);
  held.copy = 0;
  if (row >= 0) queue_.setStatus(row, QueuedDisc::Status::Error);
  reject(w, "Burn image error in " + driveOf(w));
  assignWaiting();
}

// The burnt copies leave in the order they were given: through a printer
// when their set disc has a label (once its label is known), else out of
// their writers. A copy still burning holds back the ones behind it; a blank
// waiting for its image, a failed copy and a copy in a printer do not.
void BoxSetEngine::advanceHead() {
  for (int row = 0; row < queue_.size();) {
    const QueuedDisc q = queue_.row(row);
    using S = QueuedDisc::Status;
    if (q.status == S::Error || q.status == S::Printing || q.status == S::Waiting) {
      ++row;
      continue;
    }
    if (q.status != S::BurntWaiting) return;
    if (printing() && setList_.disc(q.disc).label == SetDisc::Label::Waiting) return;
    if (printing() && !q.labeling.empty()) {
      if (!sendToPrinter(row)) return;
      ++row;
      continue;
    }
    const int w = cycle->writerOfDevice(q.device);
    if (w < 0) return;
    // One copy at a time to the output bin: two unloads sent together may
    // reach the robot in either order.
    if (unloading_ >= 0) return;
    diagnostic("Unloading disc in [" + q.device + "]");
    queue_.remove(row);
    unloading_ = w;
    cycle->UnloadDisc(q.device);
  }
}

// Blanks that no set disc will want (the sources are done and every copy is
// given) leave by the reject place, unburnt.
void BoxSetEngine::releaseSpareBlanks() {
  if (stop_ != Stop::FailedDiscs) {
    const bool sourcesOver = setComplete_ || stop_ != Stop::None;
    if (!sourcesOver || setList_.readingCount() > 0 || setList_.nextToCopy(settings_.order) >= 0)
      return;
    for (const SetDisc::Copy c : {SetDisc::Copy::InFlight, SetDisc::Copy::Printing})
      for (int k = 0; k < setList_.size(); ++k)
        if (setList_.disc(k).count(c) > 0) return;  // a copy may yet fail
  }
  for (int row = queue_.size() - 1; row >= 0; --row) {
    const QueuedDisc q = queue_.row(row);
    if (q.status != QueuedDisc::Status::Waiting) continue;
    const int w = cycle->writerOfDevice(q.device);
    if (w < 0) continue;
    held_[std::size_t(w)] = {Held::Kind::Spare};
    queue_.remove(row);
    reject(w, "The blank disc in " + q.device + " is not needed", false);
  }
}

// The run stopped after failed discs in a row: a set disc whose burns kept
// failing shows it, and the blanks waiting leave unburnt.
void BoxSetEngine::stoppedByFailures() {
  stop_ = Stop::FailedDiscs;
  for (int k = 0; k < setList_.size(); ++k)
    if (std::size_t(k) < burnFailures_.size() && burnFailures_[std::size_t(k)] > 0 &&
        setList_.disc(k).state == SetDisc::State::Ready && !setList_.disc(k).done())
      setList_.setState(k, SetDisc::State::Error);
  releaseSpareBlanks();
}

// The program ends after the discs in work: a blank that waits for an
// image leaves unburnt (no work has begun on it), and none is given a copy
// after this, as the disc information of a disc not yet worked puts it away.
void BoxSetEngine::closing() {
  for (int row = queue_.size() - 1; row >= 0; --row) {
    const QueuedDisc q = queue_.row(row);
    if (q.status != QueuedDisc::Status::Waiting || cycle->writerOfDevice(q.device) < 0) continue;
    queue_.remove(row);
    cycle->PutAway(q.device);
  }
}

bool BoxSetEngine::holdsDiscs() const {
  return std::any_of(steps_.begin(), steps_.end(), [](const auto& step) { return !step->empty(); });
}

// ---------------------------------------------------------------- leaving

void BoxSetEngine::reject(int w, const std::string& why, bool failed) {
  if (!why.empty()) memo(why);
  const int row = queue_.find(driveOf(w));
  if (row >= 0) queue_.remove(row);
  cycle->RejectDisc(driveOf(w), failed);
}

void BoxSetEngine::discLeft(int w, bool unloaded) {
  if (w < 0 || std::size_t(w) >= held_.size()) return;
  const Held held = held_[std::size_t(w)];
  held_[std::size_t(w)] = {};
  if (w == unloading_) unloading_ = -1;
  if (!unloaded) ++rejected_;
  if (held.kind == Held::Kind::Copy && held.copy > 0) {
    const bool good = unloaded && held.burnt;
    setList_.setCopy(held.disc, held.copy, good ? SetDisc::Copy::Finished : SetDisc::Copy::Free);
    if (!good) assignWaiting();
  }
  releaseSpareBlanks();
  advanceHead();
  maySummarize();
}

void BoxSetEngine::toolFailed(int w) {
  const Held& held = held_[std::size_t(w)];
  switch (held.kind) {
    case Held::Kind::Source:
      if (setList_.disc(held.disc).state == SetDisc::State::Reading)
        return sourceFailed(w, "Grab disc error in " + driveOf(w));
      break;
    case Held::Kind::Copy:
      if (held.burning) return burnAnswered(w, false);
      break;
    default:
      break;
  }
  reject(w, "");
}

// ---------------------------------------------------------------- loading and the end

int BoxSetEngine::discsKnown() const {
  int known = 0;
  for (const Held& held : held_)
    if (held.kind != Held::Kind::None && held.kind != Held::Kind::Unknown) ++known;
  for (const PrintJob& job : printJobs_)
    if (job.disc >= 0) ++known;
  return known;
}

bool BoxSetEngine::mayLoad() const {
  if (stop_ != Stop::None) return false;
  const int inRobot = cycle->discsInProgress();
  // The first disc says what the run is: nothing else moves meanwhile.
  if (firstPending_ && inRobot > 0) return false;
  const int waiting = queue_.count(QueuedDisc::Status::Waiting);
  if (waiting > setList_.readingCount()) return false;
  if (!setComplete_) return true;
  const int unknown = std::max(0, inRobot - discsKnown());
  return setList_.copiesWanted() - waiting - unknown > 0;
}

bool BoxSetEngine::workDone() const {
  if (cycle->discsInProgress() > 0 || cycle->movesInFlight() > 0) return false;
  if (stop_ != Stop::None) return true;
  return setComplete_ && setList_.readingCount() == 0 && setList_.allDone();
}

void BoxSetEngine::maySummarize() {
  if (summarized_ || !cycle->runEnded() || cycle->discsInProgress() > 0 ||
      cycle->movesInFlight() > 0)
    return;
  summarized_ = true;
  int copied = 0, failed = 0;
  for (int k = 0; k < setList_.size(); ++k) {
    const SetDisc& disc = setList_.disc(k);
    if (disc.state == SetDisc::State::Ready && disc.done()) ++copied;
    if (disc.state == SetDisc::State::Error || disc.state == SetDisc::State::Refused) ++failed;
  }
  QString text = QStringLiteral("Run ended: %1 of %2 set discs copied %3 times, %4 copies made")
                     .arg(copied)
                     .arg(setList_.size())
                     .arg(settings_.setCopies)
                     .arg(setList_.finishedCopies());
  if (failed > 0) text += QStringLiteral(", %1 set discs not read").arg(failed);
  if (rejected_ > 0) text += QStringLiteral(", %1 discs rejected").arg(rejected_);
  if (stop_ == Stop::NoRoom) text += QStringLiteral("; stopped: no room for an image");
  if (stop_ == Stop::FirstDiscBlank) text += QStringLiteral("; stopped: the first disc is blank");
  if (stop_ == Stop::FailedDiscs)
    text +=
        QStringLiteral("; stopped: %1 failed discs in a row").arg(cycle->rules().failedDiscsInRow);
  text += QLatin1Char('.');
  memo(text.toStdString());
  emit finished(text);
}

// ---------------------------------------------------------------- labels

// Each set disc's label is asked for once, in set order, as soon as its
// read is over; a disc not read, or a run without labels, has none.
void BoxSetEngine::requestLabels() {
  while (nextLabel_ < setList_.size()) {
    const int k = nextLabel_;
    const SetDisc& disc = setList_.disc(k);
    if (disc.state == SetDisc::State::Reading) return;
    ++nextLabel_;
    if (disc.state != SetDisc::State::Ready || !labels || !printing()) {
      setList_.setLabel(k, SetDisc::Label::None);
      continue;
    }
    labels->setDiscCount(std::max(settings_.setDiscs.value_or(0), setList_.size()));
    labels->prepare(k, [this](const SetDiscLabel& label) { labelReady(label); });
  }
}

void BoxSetEngine::labelReady(const SetDiscLabel& label) {
  if (label.disc < 0 || label.disc >= setList_.size()) return;
  const bool has = !label.bitmap.empty();
  setList_.setLabel(label.disc, has ? SetDisc::Label::Ready : SetDisc::Label::None, label.bitmap);
  if (!has)
    memo(plat::format("Disc # %d has no label: %s", label.disc + 1,
                      label.why.toStdString().c_str()));
  for (int row = 0; row < queue_.size(); ++row) {
    QueuedDisc q = queue_.row(row);
    if (q.disc != label.disc) continue;
    q.labeling = label.bitmap;
    queue_.set(row, q);
  }
  advanceHead();
}

// ---------------------------------------------------------------- files

std::vector<fs::path> BoxSetEngine::runFiles() const {
  std::vector<fs::path> files;
  for (int k = 0; k < setList_.size(); ++k) {
    const SetDisc& disc = setList_.disc(k);
    if (!disc.imageBase.empty())
      for (const char* ext : {".iso", ".mds", ".mdf"})
        files.push_back(disc.imageBase.string() + ext);
    if (!disc.image.empty()) files.push_back(disc.image);
    if (disc.audio())
      for (const fs::path& wave : single::grabbedWaves(settings_.tempFolder, disc.wavesBase))
        files.push_back(wave);
  }
  std::error_code ec;
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  std::erase_if(files, [&](const fs::path& f) { return !fs::exists(f, ec); });
  return files;
}

void BoxSetEngine::removeRunFiles() {
  std::error_code ec;
  for (const fs::path& file : runFiles()) fs::remove(file, ec);
}

}  // namespace boxset
