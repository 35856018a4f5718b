// The audio-CD wizard's owner: construction, the steps, the confirmation,
// Process and the program's start; the track list's actions are in
// track_actions.cpp.
#include "frontends/audio/wizard/audio_cd_wizard.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/core/files.h"
#include "platform/core/process.h"
#include "suite/audio_job.h"
#include "suite/day_log.h"

namespace sorvik {

namespace tl = tracklist;

// ShowStep is virtual, but during construction the call reaches this class's version, because the
// JobWizard part is already built. It comes last, so the buttons are worked out from the step and
// settings set above it.
AudioCdWizard::AudioCdWizard(const suite::AppInfo& app, QObject* parent)
    : JobWizard(app, {wizard::CheckStyle::RobotStatus, 5}, jobfile::JobKind::BurnAudio, parent) {
  windowCaption = "Burn Audio";
  setStep(0);
  frontends::JobSettings& s = settingsToSet();
  s.discType = QStringLiteral("CD");
  s.jobTitle = frontends::newJobTitle(QStringLiteral("Audio"));
  fillSpeeds();
  ShowStep();
}

// The run is cancelled in the body because the members, addingRun_ among them, are destroyed only
// after it.
AudioCdWizard::~AudioCdWizard() {
  if (addingRun_) addingRun_->cancel();
}

QString AudioCdWizard::musicFolder() {
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  // Qt may name a music folder that does not exist, so the folder itself is checked before it is
  // offered.
  if (!music.isEmpty() && QFileInfo(music).isDir()) return music;
  return QString::fromStdString(plat::documentsFolder().string());
}

// The audio burner, beside the program's own file, at every start: hidden,
// without arguments (it only records its path then).
void AudioCdWizard::programStarted() {
  const std::filesystem::path sundral = plat::programPath().parent_path() / "Sundral";
  const plat::StartResult started = starter({sundral, {}, plat::Show::Hidden}, {});
  if (!started.started)
    suite::ProgramLog("The audio burner " + sundral.string() +
                      " was not started: " + started.error);
}

// ---------------------------------------------------------------- steps

void AudioCdWizard::ShowStep() {
  if (step() < 0) setStep(0);
  const bool idle = !handingOver();
  wizard::Buttons& b = stepButtons(idle);
  switch (step()) {
    case 0:
      b.next = {true, writerCount() > 0};
      // Open Job is held back while files are being read, because a project read replaces the
      // track list that the adding run is about to fill.
      b.openJob = {b.next.enabled, b.next.enabled && !adding()};
      break;
    case 1:
      burnSettingsButtons(b);
      break;
    case 2:
      b.back = {true, idle};
      // Process also waits for the adding run: its tracks enter the list only in addingDone, so a
      // job written earlier would lack them.
      b.process = {true, idle && processEnabled() && !adding()};
      b.saveJob = {true, idle && !adding()};
      break;
    default:
      break;
  }
  publishButtons();
  publishStep();
}

// Next on step 0 leaves the step at 0 and only opens the track list; trackListNext makes the move
// to step 1, once the list is burnable.
void AudioCdWizard::nextClicked() {
  if (step() == 0 && buttons().next.enabled) {
    showTrackList(true);
  } else if (step() == 1) {
    setStep(2);
  }
  ShowStep();
}

void AudioCdWizard::backClicked() {
  if (step() == 2) {
    setStep(1);
  } else if (step() == 1) {
    // Back from the burn settings returns to the track list, which belongs to step 0, so the step
    // is set and the window shown again.
    setStep(0);
    showTrackList(true);
  }
  ShowStep();
}

void AudioCdWizard::showTrackList(bool shown) {
  // The signal goes out only on a real change, so callers may hide a list that is already hidden.
  if (trackListShown_ == shown) return;
  trackListShown_ = shown;
  emit trackListShownChanged(shown);
}

void AudioCdWizard::trackListNext() {
  if (!trackListNextEnabled()) return;
  showTrackList(false);
  setStep(1);
  ShowStep();
}

void AudioCdWizard::trackListBack() {
  showTrackList(false);
  setStep(0);
  ShowStep();
}

// Unlike trackListBack, this leaves the step as it is.
void AudioCdWizard::trackListClosed() {
  showTrackList(false);
  ShowStep();
}

void AudioCdWizard::autoloaderListed(const frame::RobotNode* robot) {
  JobWizard::autoloaderListed(robot);
  ShowStep();
}

void AudioCdWizard::autoloaderWentOffline() {
  showTrackList(false);
  JobWizard::autoloaderWentOffline();
}

// ---------------------------------------------------------------- what the windows show

bool AudioCdWizard::trackListNextEnabled() const {
  return !adding() && tracks_.burnable(album_.gapless);
}

bool AudioCdWizard::editEnabled() const {
  return !adding() && tracks_.count() > 0 && album_.cdText;
}

QString AudioCdWizard::totalText() const { return tl::durationText(tracks_.totalSeconds()); }

QString AudioCdWizard::burnLengthText() const {
  return QString::fromStdString(audiojob::minutesText(tracks_.burnSectors(album_.gapless)));
}

double AudioCdWizard::burnSeconds() const {
  // CD-DA plays 75 sectors a second, so 4500 sectors give 60.0 seconds; dividing as a double keeps
  // the part of a second.
  return static_cast<double>(tracks_.burnSectors(album_.gapless)) / 75.0;
}

bool AudioCdWizard::overCd() const {
  return !audiojob::fitsOnCd(tracks_.burnSectors(album_.gapless));
}

bool AudioCdWizard::overBlank() const { return tracks_.longerThanBlank(album_.gapless); }

QString AudioCdWizard::blankText() {
  return QString::fromStdString(audiojob::capacityText(audiojob::kBlankCdSectors));
}

Confirmation AudioCdWizard::confirmation() const {
  Confirmation c;
  fillConfirmation(c);
  c.artist = album_.artist;
  c.album = album_.title;
  c.albumShown = album_.cdText;
  return c;
}

// ---------------------------------------------------------------- Process

void AudioCdWizard::processClicked() { processChecked(false); }

// The checks run from refusal to question: a list of 80:18 is refused outright, while one of 79:58
// fits the 80:00 limit but exceeds a blank's 79:57 and brings the warning. Only when all of them
// pass does the base class take over.
void AudioCdWizard::processChecked(bool blankAsked) {
  if (step() != confirmationStep() || adding()) return;
  const wizard::Texts& t = texts();
  if (!tracks_.burnable(album_.gapless)) {
    errorNotice(t.popup("Popup.Title.Error", "Error"),
                tracks_.count() == 0
                    ? QStringLiteral("The track list is empty: add the tracks of the CD first.")
                    : QStringLiteral("The tracks play %1 with their pauses; an audio CD holds at "
                                     "most 80:00.")
                          .arg(burnLengthText()));
    return;
  }
  if (!blankAsked && overBlank()) {
    // Up to 80:00 goes, but an 80-minute blank holds a little less: the
    // user is told before the job costs a disc's trip.
    notify({wizard::Notice::Kind::Warning, t.popup("Popup.Title.Warning", "Warning"),
            QStringLiteral("The tracks play %1 with their pauses; an 80-minute CD-R holds about "
                           "%2. On a blank that holds less the queue manager ends the job before "
                           "it burns.\n\nProcess anyway?")
                .arg(burnLengthText(), blankText()),
            wizard::Notice::Choice::YesNo, [this](bool yes) {
              // Yes runs every check again except the blank's, so a list or step changed before
              // the answer is still caught. No leaves everything as it was.
              if (yes) processChecked(true);
            }});
    return;
  }
  if (album_.cdText) {
    if (const QStringList bad = tl::cdTextProblems(tracks_, album_); !bad.isEmpty()) {
      errorNotice(t.popup("Popup.Title.Error", "Error"),
                  QStringLiteral("CD-Text carries only Western European letters. Change these "
                                 "texts, or turn CD Text off:\n\n") +
                      bad.join(u'\n'));
      return;
    }
  }
  // The base version is named explicitly: a plain processClicked() would come back to this class
  // and start the checks over without end.
  JobWizard::processClicked();
}

std::optional<std::vector<jobfile::Line>> AudioCdWizard::jobLines(const frontends::JobSettings& job,
                                                                  QString* error) const {
  return tl::audioJobLines(job, tracks_, album_, error);
}

// ---------------------------------------------------------------- projects

frontends::ProjectRead AudioCdWizard::readProject(const std::filesystem::path& path,
                                                  const QStringList& online,
                                                  frontends::JobSettings& read) {
  tl::AudioProject project;
  frontends::ProjectRead result = tl::readAudioProject(path, online, read, project);
  // An earlier project is dropped first, so a failed read leaves nothing for projectRead to apply.
  // The list and album stay untouched until then.
  project_.reset();
  if (result.applied) project_ = std::move(project);
  return result;
}

// A project read whole: its tracks take the list's place, each added as a
// file is added, with the job's artist and title.
void AudioCdWizard::projectRead(const frontends::ProjectRead& /*read*/, bool applied) {
  if (!applied || !project_) return;
  // The list must be emptied before queueAdding, since a run's room is 99 less the current count:
  // with 60 old tracks left in, only 39 of the project's files would find a place.
  tracks_.clear();
  album_ = project_->album;
  // The files are moved out before the reset below destroys the project that holds them.
  std::vector<tl::FileToAdd> files = std::move(project_->files);
  project_.reset();
  emit albumChanged();
  emit tracksChanged();
  queueAdding(std::move(files), -1);
  // A project without files starts no adding run, so the buttons are brought up to date here.
  ShowStep();
}

}  // namespace sorvik
