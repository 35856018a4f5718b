// The image-to-disc wizard's owner; see image_wizard.h.
#include "frontends/image/raskel/image_wizard.h"

#include <QDateTime>

#include "frontends/common/job_project.h"
#include "frontends/image/volume_label.h"
#include "platform/core/start_port.h"
#include "suite/day_log.h"

namespace raskel {

// Carries an image's path and volume label through the steps and into a burn job. A worker thread
// reads the label and posts it back as a queued call to labelArrived, so image_, imageLabel_ and
// reading_ change only on the owner's thread. While reading_ is set, Next, Process and project
// opening are held back. Opening a project hands its path from readProject to projectRead through
// projectImage_, and from there it takes the same label-reading road as a chosen image.
ImageToDiscWizard::ImageToDiscWizard(const suite::AppInfo& app, QObject* parent)
    : JobWizard(app, {wizard::CheckStyle::FirstDevice, 5}, jobfile::JobKind::BurnImage, parent) {
  windowCaption = "Burn Image";
  setStep(kStepAutoloader);
  frontends::JobSettings& s = settingsToSet();
  // An image's disc type is the image's own: every speed is offered.
  s.discType.clear();
  s.jobTitle = frontends::newJobTitle(QStringLiteral("Data"));
  fillSpeeds();
  ShowStep();
}

// The worker uses this object, and destroying a joinable std::thread ends the program, so a
// running read is waited for here.
ImageToDiscWizard::~ImageToDiscWizard() { joinReader(); }

// Blocks until the worker ends; with no thread, or one already joined, it does nothing, so it may
// be called at any time on the owner's thread.
void ImageToDiscWizard::joinReader() {
  if (reader_.joinable()) reader_.join();
}

// ---------------------------------------------------------------- steps

void ImageToDiscWizard::ShowStep() {
  if (step() < kStepAutoloader) setStep(kStepAutoloader);
  const bool idle = !handingOver();
  wizard::Buttons& b = stepButtons(idle);
  switch (step()) {
    case kStepAutoloader:
      b.next = {true, writerCount() > 0 && !readingLabel()};
      // Both fields follow Next, so a project can be opened only with a writer listed and no label
      // being read.
      b.openJob = {b.next.enabled, b.next.enabled};
      break;
    case kStepBurnSettings:
      burnSettingsButtons(b);
      break;
    case kStepConfirm:
      b.back = {true, idle};
      // A project opened on this step starts a label read without leaving it, so reading_ is
      // tested here too; otherwise a job could be queued with the label still blank.
      b.process = {true, idle && processEnabled() && !image_.isEmpty() && !reading_};
      b.saveJob = {true, idle};
      break;
    default:
      break;
  }
  publishButtons();
  publishStep();
}

void ImageToDiscWizard::nextClicked() {
  if (step() == kStepAutoloader) {
    // The step stays put here: it moves on in labelArrived, once a file has been chosen and its
    // label read.
    if (buttons().next.enabled) emit imageWanted();
    return;
  }
  if (step() == kStepBurnSettings) setStep(kStepConfirm);
  ShowStep();
}

void ImageToDiscWizard::backClicked() {
  if (step() == kStepConfirm) {
    setStep(kStepBurnSettings);
  } else if (step() == kStepBurnSettings) {
    setStep(kStepAutoloader);
  }
  ShowStep();
}

void ImageToDiscWizard::imageChosen(const QString& path) {
  if (step() != kStepAutoloader || path.isEmpty() || readingLabel()) return;
  readLabel(path, kStepBurnSettings);
}

void ImageToDiscWizard::readLabel(const QString& path, std::optional<int> thenStep) {
  // Assigning to a std::thread that is still joinable ends the program, so the old one is joined
  // before reader_ is reused.
  joinReader();
  // Set before ShowStep so that the buttons are published as disabled for the length of the read.
  reading_ = true;
  ShowStep();
  plat::ThreadStart started = plat::startThread(
      [this, path, thenStep] {
        const QString label = imagelabel::readVolumeLabel(path.toStdString());
        QMetaObject::invokeMethod(
            this, [this, path, label, thenStep] { labelArrived(path, label, thenStep); },
            Qt::QueuedConnection);
      },
      "the image label reader");
  if (started.started()) {
    reader_ = std::move(started.thread);
    return;
  }
  // Refused by the system (after the retries): the image is taken without
  // its label, as one whose label cannot be read.
  suite::ProgramLog(started.error);
  // Queued like a normal result, so labelArrived runs after the caller has finished, on either
  // road.
  QMetaObject::invokeMethod(
      this, [this, path, thenStep] { labelArrived(path, QString(), thenStep); },
      Qt::QueuedConnection);
}

void ImageToDiscWizard::labelArrived(const QString& path, const QString& label,
                                     std::optional<int> thenStep) {
  // Posting this call is the worker's last act, so the join hardly waits; after a refused start
  // there is nothing to join.
  joinReader();
  reading_ = false;
  image_ = path;
  imageLabel_ = label;
  suite::ProgramLog("Image " + path.toStdString() + ", label \"" + label.toStdString() + "\"");
  emit imageChanged();
  // A project's read passes no step, so opening one on the confirmation leaves the user there.
  if (thenStep && step() == kStepAutoloader) setStep(*thenStep);
  ShowStep();
}

void ImageToDiscWizard::autoloaderListed(const frame::RobotNode* robot) {
  // The base class goes first, as ShowStep then works out Next from the writer count.
  JobWizard::autoloaderListed(robot);
  ShowStep();
}

Confirmation ImageToDiscWizard::confirmation() const {
  Confirmation c;
  fillConfirmation(c);
  c.discTitle = imageLabel_;
  return c;
}

frontends::JobWizard::LabelMacros ImageToDiscWizard::labelMacros() const {
  return {QString(), imageLabel_, QString()};
}

// ---------------------------------------------------------------- the job

std::optional<std::vector<jobfile::Line>> ImageToDiscWizard::jobLines(
    const frontends::JobSettings& settings, QString* error) const {
  if (image_.isEmpty()) {
    if (error) *error = QStringLiteral("No image file is chosen.");
    return std::nullopt;
  }
  jobfile::Job job = frontends::jobOfSettings(settings, frontends::PageNumbers::Dropped);
  // The job carries what the confirmation showed: the image's own volume
  // label as the disc title; the file system and the disc type are the
  // image's own, so none is named for the queue to list.
  job.label = imageLabel_.toStdString();
  job.fileSystem.clear();
  job.imageFile = image_.toStdString();
  return frontends::jobLinesOf(job, jobfile::JobKind::BurnImage, error);
}

frontends::ProjectRead ImageToDiscWizard::readProject(const std::filesystem::path& path,
                                                      const QStringList& online,
                                                      frontends::JobSettings& read) {
  // Cleared first, so that a project without a usable image cannot bring in the path of an earlier
  // one.
  projectImage_.clear();
  QString missing;
  // With several IMAGEFILE lines the last usable one wins. A missing file followed by a usable one
  // is forgotten; a usable one followed by a missing one is kept, and the missing one is still
  // reported.
  const auto payload = [&](const jobfile::Line& line) {
    if (line.key != "IMAGEFILE") return;
    const QString value = QString::fromStdString(line.value);
    if (frontends::sourceUsable(value)) {
      projectImage_ = value;
      missing.clear();
    } else {
      missing = value;
    }
  };
  frontends::ProjectRead result =
      frontends::readJobProject(path, jobfile::JobKind::BurnImage, online, read, payload);
  if (!missing.isEmpty())
    result.messages.push_back({frontends::LoadProblem::SourceFile, missing});
  return result;
}

// The project's image becomes the job's, its label read as a chosen image's.
void ImageToDiscWizard::projectRead(const frontends::ProjectRead& /*read*/, bool applied) {
  // A project that was not applied, or whose image is unusable, leaves the current image and label
  // as they are.
  if (!applied || projectImage_.isEmpty()) return;
  image_ = projectImage_;
  // The old label goes before the signal, so the window never pairs the new path with the previous
  // image's title.
  imageLabel_.clear();
  emit imageChanged();
  readLabel(projectImage_, std::nullopt);
  projectImage_.clear();
}

}  // namespace raskel
