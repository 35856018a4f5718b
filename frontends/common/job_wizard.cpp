// The job-writing front ends' owner; see job_wizard.h.
#include "frontends/common/job_wizard.h"

#include "frame/file_helpers.h"
#include "suite/day_log.h"
#include "suite/suite_folders.h"

namespace frontends {

int discTypeIndexOf(const QString& discType) {
  // The order is a contract: the position is handed to frame::FillSpeedList as the disc type, so
  // moving an entry would fetch another type's speeds.
  static const QStringList kTypes = {QStringLiteral("CD"),     QStringLiteral("DVD"),
                                     QStringLiteral("DVD DL"), QStringLiteral("BD"),
                                     QStringLiteral("BD DL"),  QStringLiteral("BD XL")};
  return static_cast<int>(kTypes.indexOf(discType));
}

JobWizard::JobWizard(const suite::AppInfo& app, Style style, jobfile::JobKind kind, QObject* parent)
    : WizardOwner(app, style, parent), kind_(kind) {
  connect(&jobWriter_, &QueuedJobWriter::finished, this, &JobWizard::jobWritten);
  connect(&handOver_, &JobHandOver::accepted, this, [this] { handOverDone(true, {}); });
  connect(&handOver_, &JobHandOver::refused, this,
          [this](const QString& why) { handOverDone(false, why); });
  connect(this, &WizardOwner::labelFileArrived, this, [this](const QString& path) {
    labelPath_ = path;
    emit settingsChanged();
  });
  // The user's job folders (level by level; existing levels are no error).
  const suite::SuiteFolders folders = suite::suiteFolders();
  // The error_code overloads keep a folder that cannot be created from throwing out of the
  // constructor.
  std::error_code ec;
  std::filesystem::create_directories(folders.myJobs, ec);
  std::filesystem::create_directories(folders.queue, ec);
}

JobWizard::LabelMacros JobWizard::labelMacros() const {
  return {settings_.discType, settings_.discTitle, {}};
}

// ---------------------------------------------------------------- settings

void JobWizard::autoloaderListed(const frame::RobotNode* /*robot*/) {
  printAllowed_ = autoloaderView().type != u"Writer only";
  // Printing is only ever switched off here. Going back to a robot that prints allows it again but
  // does not choose it, while the label path is kept throughout.
  if (!printAllowed_) print_ = false;
  emit settingsChanged();
}

void JobWizard::fillSpeeds() {
  const int type = discTypeIndexOf(settings_.discType);
  // The marker -2 set by speedsOutdated can never equal a type, because discTypeIndexOf gives -1
  // to 5, so it forces a refill even when the disc type is unchanged.
  if (speedsFilledFor_ == type) return;
  speeds_.clear();
  for (const std::string& speed : frame::FillSpeedList(type))
    speeds_ << QString::fromStdString(speed);
  // A speed the new list lacks falls back to the list's first entry, or to an empty text when the
  // list is empty.
  if (!speeds_.contains(settings_.speed)) settings_.speed = speeds_.value(0);
  speedsFilledFor_ = type;
  emit settingsChanged();
}

void JobWizard::fillConfirmation(JobConfirmation& c) const {
  const wizard::AutoloaderView& view = autoloaderView();
  // An index outside the name list gives an empty robot name instead of an access out of range.
  c.autoloader = view.index >= 0 && view.index < view.names.size() ? view.names[view.index] : "";
  c.copies = QString::number(settings_.copies);
  c.speed = settings_.speed;
  c.labeling = print_ ? labelPath_ : QString();
}

wizard::Buttons& JobWizard::stepButtons(bool idle) {
  wizard::Buttons& b = buttonsToSet();
  b.next.visible = b.back.visible = b.process.visible = b.saveJob.visible = b.openJob.visible =
      false;
  b.cancel.enabled = idle;
  return b;
}

void JobWizard::burnSettingsButtons(wizard::Buttons& buttons) {
  fillSpeeds();
  buttons.back = {true, true};
  buttons.next = {true, true};
}

void JobWizard::chooseSpeed(const QString& speed) {
  // A speed outside the current list is ignored without a signal, so the settings keep a speed the
  // disc type offers.
  if (!speeds_.contains(speed)) return;
  settings_.speed = speed;
  emit settingsChanged();
}

void JobWizard::setCopies(int copies) {
  // Out-of-range input is pulled to the nearest limit: 0 becomes 1 and 1500 becomes 999.
  settings_.copies = std::clamp(copies, 1, 999);
  emit settingsChanged();
}

void JobWizard::setJobTitle(const QString& title) {
  settings_.jobTitle = title;
  emit settingsChanged();
  // processEnabled depends on the title being non-empty, so the confirming step is shown again to
  // follow the change.
  if (step() == confirmationStep()) ShowStep();
}

void JobWizard::setPrintLabel(bool print) {
  // Asking to print without a label, or on a robot that cannot print, leaves printing off; the
  // signal is still sent so that a window can show the real state.
  print_ = print && printAllowed_ && !labelPath_.isEmpty();
  emit settingsChanged();
}

void JobWizard::labelChosen(const QString& path, std::optional<int> quality,
                            const QStringList& fieldTexts) {
  labelPath_ = path;
  settings_.quality = quality;
  settings_.fieldTexts = fieldTexts;
  print_ = printAllowed_ && !labelPath_.isEmpty();
  emit settingsChanged();
}

void JobWizard::acceptBurnOptions() {
  settings_.options = burnOptions_.accept();
  emit settingsChanged();
}

// print_ and labelPath_ decide about the label here, not settings_.labelPath, which is overwritten
// in the copy. The quality is also dropped only from the copy, so it is there again when printing
// is switched back on.
JobSettings JobWizard::jobSettings() const {
  JobSettings job = settings_;
  job.autoloader = QString::fromStdString(selectedAutoloader());
  job.labelPath = print_ ? std::optional<QString>(labelPath_) : std::nullopt;
  if (!print_) job.quality.reset();
  return job;
}

void JobWizard::errorNotice(const QString& title, const QString& text) {
  notify({wizard::Notice::Kind::Error, title, text, wizard::Notice::Choice::Ok, {}});
}

// ---------------------------------------------------------------- Process

void JobWizard::setButtonsForProcess(bool idle) {
  wizard::Buttons& b = buttonsToSet();
  b.back.enabled = idle;
  b.process.enabled = idle && processEnabled();
  b.cancel.enabled = idle;
  b.saveJob.enabled = idle;
  publishButtons();
}

void JobWizard::release() {
  // An empty target means there is nothing to release, and no command is sent.
  if (const std::string target = releaseTarget(); !target.empty())
    robotCommands().send("Release", target);
}

void JobWizard::processClicked() {
  // The handingOver test stops a second click from starting another job while the first is being
  // written or waits for the queue manager.
  if (step() != confirmationStep() || handingOver() || !processEnabled()) return;
  const wizard::Texts& t = texts();
  // A robot that went offline (or none chosen) takes no job: its queue
  // folder would hold a job nobody runs.
  if (!selectedRobotOnline()) {
    errorNotice(t.popup("Popup.Title.Error", "Error"),
                t.popup("Popup.Content.AutoloaderOffline", "Selected autoloader went offline."));
    setStep(firstStepNumber());
    ShowStep();
    return;
  }
  QString error;
  // The lines are made before the buttons change and the robot is released, so a job that cannot
  // be expressed leaves both untouched.
  const auto lines = jobLines(jobSettings(), &error);
  if (!lines) {
    errorNotice(t.popup("Popup.Title.Error", "Error"),
                QStringLiteral("The job cannot be written:\n%1").arg(error));
    return;
  }
  // This must come before the writer starts: start can emit finished before it returns, and a
  // failure there enables the buttons again. Disabling them afterwards would leave the step
  // locked.
  setButtonsForProcess(false);
  release();
  jobWriter_.start(suite::suiteFolders().queue / selectedAutoloader(), *lines);
}

void JobWizard::jobWritten(const QueuedJob& job) {
  if (!job.ok) {
    suite::ProgramLog("Job not written: " + job.error);
    setButtonsForProcess(true);
    errorNotice(
        texts().popup("Popup.Title.Error", "Error"),
        QStringLiteral("The job cannot be written:\n%1").arg(QString::fromStdString(job.error)));
    return;
  }
  suite::ProgramLog("Job written: " + job.path.string());
  // The starter is copied for each hand-over, so one replaced after construction is the one used.
  handOver_.starter = starter;
  handOver_.start(frame().paths.kestrin, frame().szMailboxTitle(), job.path);
}

void JobWizard::otherRecord(const plat::NotifyMessage& record) {
  if (plat::senderText(record) == "Kestrin") handOver_.queueManagerRecord(record);
}

void JobWizard::handOverDone(bool taken, const QString& why) {
  if (taken) {
    suite::ProgramLog("The queue manager took the job");
    close();
    return;
  }
  suite::ProgramLog("The queue manager did not take the job: " + why.toStdString());
  setButtonsForProcess(true);
  errorNotice(texts().popup("Popup.Title.Error", "Error"),
              QStringLiteral("The queue manager did not take the job.\n\n%1").arg(why));
}

// ---------------------------------------------------------------- projects

bool JobWizard::saveProject(const std::filesystem::path& path) {
  QString error;
  const auto lines = jobLines(jobSettings(), &error);
  std::string why;
  if (lines && jobfile::save(path, *lines, &why)) return true;
  // The reason has two sources: jobLines fills error when no lines could be made, while a failed
  // save leaves its reason in why.
  if (lines) error = QString::fromStdString(why);
  errorNotice(texts().popup("Popup.Title.Error", "Error"),
              QStringLiteral("The project cannot be saved:\n%1").arg(error));
  return false;
}

void JobWizard::openProject(const std::filesystem::path& path) {
  if (!mayOpenProject()) return;
  QStringList online;
  for (const frame::RobotNode& robot : frame().autoloaders.robots)
    online << QString::fromStdString(robot.id);
  // The project is read into a copy, so a file that is not applied leaves the wizard's settings as
  // they were.
  JobSettings read = settings_;
  const ProjectRead result = readProject(path, online, read);
  if (result.applied) {
    settings_ = read;
    applyProject(result);
  }
  QStringList lines;
  for (const LoadMessage& message : result.messages) {
    QString text = texts().popup(loadProblemKey(message.problem).toStdString().c_str(),
                                 loadProblemDefault(message.problem).toStdString().c_str());
    if (message.problem == LoadProblem::SourceFile || message.problem == LoadProblem::LabelFile ||
        message.problem == LoadProblem::DiscPath || message.problem == LoadProblem::Copies)
      text += QStringLiteral("\n\n") + message.detail;
    lines << text;
  }
  if (!lines.isEmpty())
    errorNotice(texts().popup("Popup.JobLoadError.Caption", "Load Failed"),
                lines.join(QStringLiteral("\n\n")));
  // The hook runs for a refused file too, after the messages were shown, with the flag telling the
  // two cases apart.
  projectRead(result, result.applied);
}

void JobWizard::applyProject(const ProjectRead& read) {
  // The program adapts the settings first, because it may change the disc type from which the
  // speeds are filled below.
  adoptProject();
  burnOptions_.restoreFrom(settings_.options);
  if (settings_.labelPath) {
    labelPath_ = *settings_.labelPath;
    // A project's label is printed only if the current robot allows it; the path is taken either
    // way.
    print_ = printAllowed_;
  }
  const QString speed = settings_.speed;
  speedsOutdated();
  fillSpeeds();
  chooseSpeed(speed);
  emit settingsChanged();
  // Only a project whose robot was found online jumps to the confirming step; otherwise the
  // current step is shown again with the new settings.
  if (read.autoloaderIndex) {
    chooseAutoloader(*read.autoloaderIndex);
    setStep(confirmationStep());
  }
  ShowStep();
}

}  // namespace frontends
