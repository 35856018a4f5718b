// The disc-copy wizard's owner; see disc_copy_wizard.h.
#include "frontends/image/morvet/disc_copy_wizard.h"

#include <QTimer>
#include <set>

#include "devices/drives/drives.h"
#include "frontends/common/audio_list.h"
#include "platform/core/start_port.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "suite/image_to_burn.h"
#include "suite/day_log.h"
#include "suite/suite_folders.h"

namespace morvet {

namespace fs = std::filesystem;

namespace {

// The status is taken of the path itself, so a symbolic link does not pass, even one to a good
// file. A missing or empty file fails too.
bool regularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec)) && fs::file_size(path, ec) > 0;
}

// A missing file, a folder or a symbolic link is left alone, and a removal that fails is not
// reported, so callers may pass paths that were never written.
void removeQuietly(const fs::path& path) {
  std::error_code ec;
  if (fs::is_regular_file(fs::symlink_status(path, ec))) fs::remove(path, ec);
}

// The image and, for a media descriptor, its data file.
std::vector<fs::path> imageFiles(const fs::path& image) {
  // The image stays first in the list: jobLines takes the front entry as the job's image file.
  std::vector<fs::path> files{image};
  if (suite::isMediaDescriptor(image)) files.push_back(fs::path(image).replace_extension(".mdf"));
  return files;
}

}  // namespace

DiscCopyWizard::DiscCopyWizard(const suite::AppInfo& app, QObject* parent)
    : JobWizard(app, {wizard::CheckStyle::FirstDevice, 5}, jobfile::JobKind::CopyDisc, parent) {
  windowCaption = "Copy Disc";
  setStep(kStepAutoloader);
  frontends::JobSettings& s = settingsToSet();
  s.jobTitle = frontends::newJobTitle(QStringLiteral("Copy"));
  fillSpeeds();
  connect(&frame(), &frame::Frame::discReady, this, &DiscCopyWizard::OnDiscReady);
  connect(&frame().driveWatch, &frame::DriveWatch::volumeRemoved, this,
          &DiscCopyWizard::discRemoved);
  // Once the job is accepted the files belong to it, and the destructor must leave them on the
  // disk.
  connect(&handOver(), &frontends::JobHandOver::accepted, this, [this] { handedOver_ = true; });
  ShowStep();
}

DiscCopyWizard::~DiscCopyWizard() {
  // Destroying a thread that is still joinable ends the program, so closing waits here until the
  // tray command has returned.
  if (ejector_.joinable()) ejector_.join();
  // No accepted job refers to these files, so nothing else would remove them.
  if (!handedOver_) discardGrab();
}

// ---------------------------------------------------------------- steps

void DiscCopyWizard::ShowStep() {
  const bool idle = !grabbing_ && !handingOver();
  wizard::Buttons& b = stepButtons(idle);
  switch (step()) {
    case kStepAutoloader:
      b.next = {true, writerCount() > 0};
      break;
    case kStepSource:
      b.back = {true, true};
      // The size is above 0 only after a recorded disc was read. A blank, empty or unreadable one
      // leaves it at 0 and Next disabled, as does a drive not chosen yet.
      b.next = {true, !source_.reading && sizeMb_ > 0 && source_.index >= 0};
      break;
    case kStepBurnSettings:
      burnSettingsButtons(b);
      break;
    case kStepConfirm:
      b.back = {true, idle};
      b.process = {true, idle && processEnabled()};
      break;
    default:
      break;
  }
  publishButtons();
  publishStep();
}

void DiscCopyWizard::nextClicked() {
  // The state last set by ShowStep is the gate, so a call that arrives while Next is hidden or
  // disabled changes nothing.
  if (!buttons().next.visible || !buttons().next.enabled) return;
  if (step() == kStepAutoloader) {
    setStep(kStepSource);
    // The first visit also selects the first drive and starts reading it, so the step may open
    // with Next disabled until Testrel answers.
    FillLocalDrives();
  } else if (step() == kStepSource) {
    // The copies' disc type and the speeds follow the master's type.
    const std::string type = source_.discType.toStdString();
    // A type that names no CD, DVD or BD leaves the disc type of the settings as it was.
    if (const auto copyType = copyDiscType(type)) settingsToSet().discType = *copyType;
    settingsToSet().discTitle = source_.discTitle;
    speedsOutdated();
    setStep(kStepBurnSettings);
  } else if (step() == kStepBurnSettings) {
    setStep(kStepConfirm);
  }
  ShowStep();
  emit settingsChanged();
}

void DiscCopyWizard::backClicked() {
  if (!buttons().back.visible || !buttons().back.enabled) return;
  if (step() == kStepConfirm) {
    setStep(kStepBurnSettings);
  } else if (step() == kStepBurnSettings) {
    setStep(kStepSource);
    discardGrab();  // a master read for a refused job: another may be chosen now
  } else if (step() == kStepSource) {
    setStep(kStepAutoloader);
  }
  ShowStep();
}

void DiscCopyWizard::autoloaderListed(const frame::RobotNode* robot) {
  // The base class goes first, because the Next button of the first step depends on the writer
  // count of the robot now listed.
  JobWizard::autoloaderListed(robot);
  ShowStep();
}

// ---------------------------------------------------------------- the source

void DiscCopyWizard::FillLocalDrives() {
  // A filled list is kept, so stepping back and forth neither lists the drives again nor starts
  // another read. An empty list is tried again on the next visit.
  if (!source_.drives.isEmpty()) return;
  // Letters that belong to robots. A writer text such as "e: NAME" gives 'E', put in upper case to
  // match the letters of the drive map.
  std::set<char> robotDrives;
  for (const frame::RobotNode& robot : frame().autoloaders.robots)
    for (const auto& [name, drive] : robot.writers)
      if (drive.size() >= 2 && drive[1] == ':') robotDrives.insert(plat::upperAscii(drive[0]));
  const drives::DriveMap map = drives::DriveMap::load();
  for (const drives::DriveInfo& drive : map.drives()) {
    if (drive.kind != drives::DriveKind::Optical || robotDrives.count(drive.letter)) continue;
    // The letter and colon come first because sourceLetter reads the letter back from this text,
    // and the same text goes to the tools as their target.
    source_.drives << QString::fromStdString(std::string(1, drive.letter) + ": " +
                                             drive.productName);
  }
  suite::ProgramLog("Local drives: " + source_.drives.join(QStringLiteral(", ")).toStdString());
  emit sourceChanged();
  if (source_.index < 0 && !source_.drives.isEmpty()) chooseSourceDrive(0);
}

char DiscCopyWizard::sourceLetter() const {
  // 0 stands for no drive chosen, and the callers test for it. The index is -1 at the start and
  // again after a failed read.
  if (source_.index < 0 || source_.index >= source_.drives.size()) return 0;
  return drives::driveLetterOf(source_.drives[source_.index].toStdString());
}

void DiscCopyWizard::chooseSourceDrive(int index) {
  // The drive cannot change during a grab, since the grabber is working on the master in it.
  if (grabbing_ || index < 0 || index >= source_.drives.size()) return;
  // Files read from another drive's master must not be queued for this one. Choosing the same
  // drive again keeps them and just reads the disc anew.
  if (index != source_.index) discardGrab();
  source_.index = index;
  readSource();
}

void DiscCopyWizard::readSource() {
  if (!sourceLetter()) return;
  keepTexts_ = false;
  clearDisc();
  std::string error;
  // Starting the tool does not wait for its answer: that comes through toolAnswer, and toolEnded
  // covers a run that ends without one. A start number of 0 means it did not start, with the
  // reason in the error text.
  testrelStart_ = startTool(suite::Tool::Testrel,
                            {"--caller", frame().szMailboxTitle(), "--target",
                             source_.drives[source_.index].toStdString()},
                            &error);
  // Cleared for each run, otherwise the answer of an earlier run would hide that this one ended
  // silently.
  testrelAnswered_ = false;
  source_.reading = testrelStart_ != 0;
  if (!testrelStart_) {
    source_.discType = QStringLiteral("Error");
    source_.discTitle = QString::fromStdString(error);
  }
  emit sourceChanged();
  ShowStep();
}

void DiscCopyWizard::clearDisc() {
  audioMaster_ = false;
  source_.discType.clear();
  source_.discTitle.clear();
  source_.size.clear();
  // 0 also keeps Next disabled until a recorded disc is read.
  sizeMb_ = 0;
}

void DiscCopyWizard::HandleTestrelReply(const suite::DiscInfo& info) {
  source_.reading = false;
  // Each answer starts from cleared fields, so the cases below fill in just what they know, and a
  // size from the disc before cannot survive an error or a blank.
  keepTexts_ = false;
  clearDisc();
  switch (info.kind) {
    case suite::DiscInfo::Kind::Empty:
      // No disc: the tray opens for one, and the drive is watched.
      ejectSource();
      watchSource();
      break;
    case suite::DiscInfo::Kind::Error:
      source_.discType = QStringLiteral("Error");
      source_.discTitle = QString::fromStdString(info.error);
      break;
    case suite::DiscInfo::Kind::Blank:
      // Nothing to copy: the blank disc goes out, its texts stay shown. The
      // drive is watched once it is out (discRemoved), not while it is there.
      source_.discType = QString::fromStdString(info.discType);
      source_.discTitle = QStringLiteral("Blank");
      // Set for discRemoved, which would otherwise clear these texts as soon as the ejected disc
      // is reported gone.
      keepTexts_ = true;
      ejectSource();
      break;
    case suite::DiscInfo::Kind::Recorded:
      source_.discType = QString::fromStdString(info.discType);
      source_.discTitle = QString::fromStdString(info.volumeLabel);
      source_.size = sizeText(info.usedMb);
      // A recorded disc reported with 0 MB used counts as 1 MB, because a size of 0 means there is
      // nothing to copy and would block Next.
      sizeMb_ = std::max<std::uint64_t>(imageSizeMb(info.usedMb), 1);
      audioMaster_ = info.audioTracks;
      break;
  }
  emit sourceChanged();
  ShowStep();
}

void DiscCopyWizard::ejectSource() {
  const char letter = sourceLetter();
  if (!letter) return;
  // Assigning over a joinable thread ends the program, so an earlier opener is waited for first.
  // This can hold up the main thread if two ejections follow closely.
  if (ejector_.joinable()) ejector_.join();
  // A tray takes its time to open: never on the main thread.
  plat::ThreadStart started = plat::startThread(
      [letter] {
        // This runs on the opener's own thread: it has a copy of the letter and touches no member
        // of the wizard.
        std::string error;
        if (drives::ejectTray(letter, &error) == drives::EjectResult::Failed)
          suite::ProgramLog(std::string("Tray of ") + letter + ": not opened (" + error + ")");
      },
      "the tray opener");
  if (!started.started())
    suite::ProgramLog(std::string("Tray of ") + letter + ": not opened (" + started.error + ")");
  ejector_ = std::move(started.thread);
}

// From now on the drive watch reports the next disc put into the source
// drive, and no other drive's.
void DiscCopyWizard::watchSource() {
  const char letter = sourceLetter();
  if (!letter) return;
  for (char other = 'A'; other <= 'Z'; ++other)
    if (other != letter) frame().driveWatch.ignoreDrive(other);
  frame().driveWatch.awaitDisc(letter);
  frame().driveWatch.startRun();
}

void DiscCopyWizard::OnDiscReady(char letter) {
  if (letter != sourceLetter() || grabbing_) return;
  suite::ProgramLog(std::string("A disc arrived in the source drive ") + letter + ":");
  // The disc settles in its drive before it is read.
  QTimer::singleShot(plat::scaled(1000), this, [this, letter] {
    if (letter == sourceLetter() && !grabbing_) readSource();
  });
}

void DiscCopyWizard::discRemoved(char letter) {
  if (letter != sourceLetter() || grabbing_) return;
  // Without its master the later steps have nothing to copy, so steps 2 and 3 fall back to the
  // source. The autoloader step stays where it is.
  if (step() > kStepSource) setStep(kStepSource);
  discardGrab();
  // A blank master's texts stay until the next disc is read, however often
  // the drive reports it empty.
  if (!keepTexts_) clearDisc();
  sizeMb_ = 0;
  watchSource();
  emit sourceChanged();
  ShowStep();
}

// ---------------------------------------------------------------- the tools

void DiscCopyWizard::toolAnswer(suite::Tool tool, const plat::NotifyMessage& record) {
  const std::string result = plat::resultText(record);
  const std::string info = plat::infoText(record);
  if (tool == suite::Tool::Testrel) {
    // The answer must be for the drive chosen now. One that comes late for a drive chosen before
    // is dropped, and the wizard goes on waiting.
    if (!source_.reading || drives::driveLetterOf(plat::deviceText(record)) != sourceLetter())
      return;
    const auto disc = suite::readDiscInfo(result, info);
    // A record that cannot be read does not count as an answer, so toolEnded can still report "No
    // answer" when Testrel ends.
    if (!disc) return;
    testrelAnswered_ = true;
    HandleTestrelReply(*disc);
  } else if (tool == suite::Tool::Grevik && grabbing_) {
    const suite::GrabAnswer answer = suite::readGrabAnswer(result, info);
    // Progress is no final answer: a grabber that reports 60 percent and then ends must still be
    // treated as failed by toolEnded.
    if (answer.kind != suite::GrabAnswer::Kind::Progress &&
        answer.kind != suite::GrabAnswer::Kind::Other)
      grabAnswered_ = true;
    HandleGrabberReply(answer);
  }
}

void DiscCopyWizard::toolEnded(int start, suite::Tool tool) {
  // The start number tells the runs apart: the end of an earlier Testrel, started for a drive
  // chosen before, must not stop the reading now under way.
  if (tool == suite::Tool::Testrel && start == testrelStart_ && source_.reading &&
      !testrelAnswered_) {
    source_.reading = false;
    source_.discType = QStringLiteral("Error");
    source_.discTitle = QStringLiteral("No answer");
    emit sourceChanged();
    ShowStep();
  } else if (tool == suite::Tool::Grevik && start == grabStart_ && grabbing_ && !grabAnswered_) {
    grabFailed("the disc grabber ended without an answer", false);
  }
}

// ---------------------------------------------------------------- Process

void DiscCopyWizard::processClicked() {
  if (step() != kStepConfirm || grabbing_ || handingOver() || !processEnabled()) return;
  // A master read before (its job refused) is queued again as it is; a robot
  // gone offline is the job wizard's to show.
  if (!grabbed_.empty() || !selectedRobotOnline()) {
    JobWizard::processClicked();
    return;
  }
  const wizard::Texts& t = texts();
  // An audio CD becomes WAV files in the temporary folder, wherever an
  // image would go: only that folder's room counts for it.
  ImagePlaces where = places();
  if (audioMaster_) where.fixedDrives.clear();
  const auto folder = imageFolder(workSpace, where, sizeMb_);
  // Nothing has been changed at this point, so the user can make room and press Process again.
  if (!folder) {
    notify({wizard::Notice::Kind::Warning, QString(),
            t.popup("Popup.Content.FreeSpaceNotEnough", "No enough free space in the hard drives."),
            wizard::Notice::Choice::Ok, {}});
    return;
  }
  // Kept as a member so that grabFailed can find a partly written image, which is not in grabbed_
  // yet.
  imagePath_ = *folder / imageName(QDateTime::currentDateTime());
  std::string error;
  grabStart_ = startTool(suite::Tool::Grevik,
                         {"--caller", frame().szMailboxTitle(), "--target",
                          source_.drives[source_.index].toStdString(), "--source",
                          imagePath_.string()},
                         &error);
  if (!grabStart_) {
    errorNotice(t.popup("Popup.Title.AutoloaderError", "Error"),
                QStringLiteral("The disc grabber cannot be started:\n%1")
                    .arg(QString::fromStdString(error)));
    return;
  }
  // Set only after the tool has started. From here until grabDone or grabFailed the wizard refuses
  // to close, to change the drive, and to act on discs coming or going.
  grabbing_ = true;
  grabAnswered_ = false;
  grabPercent_ = 0;
  emit settingsChanged();
  ShowStep();
}

void DiscCopyWizard::HandleGrabberReply(const suite::GrabAnswer& answer) {
  switch (answer.kind) {
    case suite::GrabAnswer::Kind::Progress:
      // Held to the range of a progress bar: 130 becomes 100 and -5 becomes 0.
      grabPercent_ = std::clamp(answer.percent, 0, 100);
      emit settingsChanged();
      break;
    case suite::GrabAnswer::Kind::Error:
      grabFailed(answer.detail, answer.multiSession);
      break;
    case suite::GrabAnswer::Kind::Image: {
      // Only an image Grevik wrote is queued: the one its answer names.
      const fs::path image = answer.image;
      // The path comes from the answer, not from imagePath_, so it is checked before use. An empty
      // file counts as a failed read.
      if (!regularFile(image)) {
        grabFailed("the disc grabber wrote no image " + image.string(), false);
        return;
      }
      grabDone(imageFiles(image), false);
      break;
    }
    case suite::GrabAnswer::Kind::Waves: {
      // The WAV files are looked for in the temporary folder alone, which is why processClicked
      // drops the fixed drives for an audio master.
      auto waves = single::grabbedWaves(suite::makeTempFolder(), answer.wavesBase);
      if (waves.empty()) {
        grabFailed("the disc grabber wrote no WAV files " + answer.wavesBase, false);
        return;
      }
      grabDone(std::move(waves), true);
      break;
    }
    case suite::GrabAnswer::Kind::Other:
      break;
  }
}

void DiscCopyWizard::grabDone(std::vector<fs::path> files, bool audio) {
  grabbing_ = false;
  grabPercent_ = 100;
  // Filled before the job is queued, because jobLines refuses to write a job while this list is
  // empty. Both callers pass at least one file.
  grabbed_ = std::move(files);
  audio_ = audio;
  suite::ProgramLog("Master read into " + grabbed_.front().string() +
                    (audio ? " and the WAV files after it" : ""));
  ShowStep();
  // The base version is called on purpose: the override's part, reading the master, is done, and
  // what remains is to queue the job.
  JobWizard::processClicked();
}

void DiscCopyWizard::grabFailed(const std::string& why, bool multiSession) {
  suite::ProgramLog("Grab failed: " + why);
  // Cleared before the question is shown, as mayClose refuses while a grab runs and answering No
  // closes the wizard.
  grabbing_ = false;
  grabPercent_ = 0;
  // What a failed read left (an image of a part of the disc) goes.
  for (const fs::path& file : imageFiles(imagePath_)) removeQuietly(file);
  discardGrab();
  ShowStep();
  const wizard::Texts& t = texts();
  const QString text =
      multiSession
          ? t.popup("Popup.Content.NoMultiSession",
                    "MultiSession not supported.  Do you want to try another disc?")
          : t.popup("Popup.Content.GrabbingError",
                    "Failed to grab the disc.  Do you want to try another disc?");
  notify({wizard::Notice::Kind::Error, t.popup("Popup.Title.AutoloaderError", "Error"), text,
          wizard::Notice::Choice::YesNo, [this](bool yes) {
            if (!yes) {
              close();
              return;
            }
            setStep(kStepSource);
            // With no drive chosen, events of the drive watch are ignored and Next stays disabled.
            // The user's choice, even of the same drive, starts a new read.
            source_.index = -1;
            clearDisc();
            emit sourceChanged();
            ShowStep();
          }});
}

void DiscCopyWizard::discardGrab() {
  // Calling this with nothing read does no harm, so callers need not check first. The files are
  // deleted from the disk, so it must not run once a job using them was accepted.
  for (const fs::path& file : grabbed_) removeQuietly(file);
  grabbed_.clear();
  audio_ = false;
}

// ---------------------------------------------------------------- the job

std::optional<std::vector<jobfile::Line>> DiscCopyWizard::jobLines(
    const frontends::JobSettings& settings, QString* error) const {
  if (grabbed_.empty()) {
    if (error) *error = QStringLiteral("The master disc was not read.");
    return std::nullopt;
  }
  jobfile::Job job = frontends::jobOfSettings(settings, frontends::PageNumbers::Dropped);
  if (audio_) {
    // The tracks take the order of the grabbed files.
    for (const fs::path& wave : grabbed_) job.audioTracks.push_back({wave.string(), {}, {}});
  } else {
    // For a media descriptor the job names the descriptor; its data file, second in the list, is
    // not named separately.
    job.imageFile = grabbed_.front().string();
  }
  // The kind follows what Grevik really delivered, not what Testrel said about audio tracks.
  const auto kind = audio_ ? jobfile::JobKind::CopyAudioCD : jobfile::JobKind::CopyDisc;
  return frontends::jobLinesOf(job, kind, error);
}

frontends::ProjectRead DiscCopyWizard::readProject(const fs::path& /*path*/,
                                                   const QStringList& /*online*/,
                                                   frontends::JobSettings& /*read*/) {
  return {};  // the disc copy has no projects
}

// ---------------------------------------------------------------- what shows

Confirmation DiscCopyWizard::confirmation() const {
  Confirmation c;
  fillConfirmation(c);
  // This is the type the copies are written as, while the title is the master's: a "DVD+R DL"
  // master shows as "DVD DL".
  c.discType = settings().discType;
  c.discTitle = source_.discTitle;
  return c;
}

frontends::JobWizard::LabelMacros DiscCopyWizard::labelMacros() const {
  return {settings().discType, source_.discTitle, source_.size};
}

}  // namespace morvet
