// The data-disc job: Process (the job into the robot's queue folder, handed
// to the queue manager), and the projects saved and opened.
#include "frontends/data/wizard/data_disc_wizard.h"
#include "suite/day_log.h"
#include "suite/suite_folders.h"

namespace pellara {

namespace cp = compilation;

cp::DataDiscSettings DataDiscWizard::jobSettings() const {
  cp::DataDiscSettings job = settings_;
  job.autoloader = QString::fromStdString(selectedAutoloader());
  job.labelPath = print_ ? std::optional<QString>(labelPath_) : std::nullopt;
  if (!print_) job.quality.reset();
  return job;
}

void DataDiscWizard::errorNotice(const QString& title, const QString& text) {
  notify({wizard::Notice::Kind::Error, title, text, wizard::Notice::Choice::Ok, {}});
}

void DataDiscWizard::setButtonsForProcess(bool idle) {
  wizard::Buttons& b = buttonsToSet();
  b.back.enabled = idle;
  b.process.enabled = idle && processEnabled();
  b.cancel.enabled = idle;
  b.saveJob.enabled = idle;
  publishButtons();
}

void DataDiscWizard::processClicked() {
  if (step() != 6 || handingOver() || !processEnabled()) return;
  // A robot that went offline (or none chosen) takes no job: its queue
  // folder would hold a job nobody runs.
  if (!selectedRobotOnline()) {
    errorNotice(
        texts().popup("Popup.Title.Error", "Error"),
        texts().popup("Popup.Content.AutoloaderOffline", "Selected autoloader went offline."));
    setStep(1);
    ShowStep();
    return;
  }
  setButtonsForProcess(false);
  const auto& list = frame().autoloaders;
  const int index = list.autoloaderIndex();
  if (index >= 0 && index < static_cast<int>(list.devices.size()))
    robotCommands().send("Release", list.devices[std::size_t(index)]);
  const std::filesystem::path folder = suite::suiteFolders().queue / selectedAutoloader();
  const frontends::QueuedJob job = cp::queueDataJob(folder, jobSettings(), compilation_);
  if (!job.ok) {
    suite::ProgramLog("Job not written: " + job.error);
    setButtonsForProcess(true);
    errorNotice(
        texts().popup("Popup.Title.Error", "Error"),
        QStringLiteral("The job cannot be written:\n%1").arg(QString::fromStdString(job.error)));
    return;
  }
  suite::ProgramLog("Job written: " + job.path.string());
  handOver_.starter = starter;
  handOver_.start(frame().paths.kestrin, frame().szMailboxTitle(), job.path);
}

void DataDiscWizard::otherRecord(const plat::NotifyMessage& record) {
  if (plat::senderText(record) == "Kestrin") handOver_.queueManagerRecord(record);
}

void DataDiscWizard::handOverDone(bool taken, const QString& why) {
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

bool DataDiscWizard::saveProject(const std::filesystem::path& path) {
  QString error;
  if (cp::saveDataProject(path, jobSettings(), compilation_, &error)) return true;
  errorNotice(texts().popup("Popup.Title.Error", "Error"),
              QStringLiteral("The project cannot be saved:\n%1").arg(error));
  return false;
}

void DataDiscWizard::openProject(const std::filesystem::path& path) {
  if (adding()) return;
  QStringList online;
  for (const frame::RobotNode& robot : frame().autoloaders.robots)
    online << QString::fromStdString(robot.id);
  cp::DataDiscSettings read = settings_;
  const cp::ProjectRead result = cp::readDataProject(path, online, read, compilation_);
  if (result.applied) {
    settings_ = read;
    applyProject(result);
  }
  QStringList texts;
  for (const cp::LoadMessage& message : result.messages) {
    QString text =
        this->texts().popup(cp::loadProblemKey(message.problem).toStdString().c_str(),
                            cp::loadProblemDefault(message.problem).toStdString().c_str());
    if (message.problem == cp::LoadProblem::SourceFile ||
        message.problem == cp::LoadProblem::LabelFile)
      text += QStringLiteral("\n\n") + message.detail;
    texts << text;
  }
  if (!texts.isEmpty())
    errorNotice(this->texts().popup("Popup.JobLoadError.Caption", "Load Failed"),
                texts.join(QStringLiteral("\n\n")));
  if (!result.refused.empty()) refusalNotice(result.refused);
}

void DataDiscWizard::applyProject(const cp::ProjectRead& read) {
  compilation_.setDiscTitle(settings_.discTitle);
  burnOptions_.restoreFrom(settings_.options);
  if (settings_.labelPath) {
    labelPath_ = *settings_.labelPath;
    print_ = printAllowed_;
  }
  if (!discTypes_.contains(settings_.discType)) settings_.discType = QStringLiteral("DVD");
  const QString speed = settings_.speed;
  speedsFilledFor_ = -2;
  fillSpeeds();
  chooseSpeed(speed);
  currentFolder_ = compilation_.disc();
  emit currentFolderChanged();
  emit compilationChanged();
  emit settingsChanged();
  if (read.autoloaderIndex) {
    chooseAutoloader(*read.autoloaderIndex);
    setStep(6);
  }
  ShowStep();
}

}  // namespace pellara
