// JobWizard, the owner every job-writing front end builds on (the data
// disc, the audio CD, image to disc, disc copy): the wizard pattern
// (WizardOwner) with what every such program does besides its own steps:
//  - the settings its job carries (JobSettings), the write speeds of the
//    chosen disc type, the copies and the job's title;
//  - the label to print, offered unless the chosen robot is "Writer only",
//    and the burn options;
//  - projects saved and opened (the shared keys and their checks here, the
//    job type's payload the program's);
//  - Process: the robot released, the job file written into the robot's
//    queue folder (never holding the main thread while its name is taken),
//    handed to the queue manager, and the program's end once the queue
//    manager took it. A refusal (or a queue manager that does not answer in
//    time) is shown, and the wizard stays as it was, so nothing is lost.
//
// A program derives its owner from it, gives its steps (ShowStep, Next and
// Back) and fills in the hooks below: its job's lines, its project's
// payload, the step that confirms the job, and where it differs, the
// target of its Release and the label dialog's macro texts.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <vector>

#include "frame/wizard/wizard_owner.h"
#include "frontends/common/burn_options.h"
#include "frontends/common/job_handover.h"
#include "frontends/common/job_project.h"
#include "frontends/common/job_settings.h"
#include "frontends/common/queued_job.h"

namespace frontends {

// What every job's confirming step shows: the robot chosen, the copies, the
// speed and the label printed (empty: none).
struct JobConfirmation {
  QString autoloader, copies, speed, labeling;
};

class JobWizard : public wizard::WizardOwner {
  Q_OBJECT
 public:
  JobWizard(const suite::AppInfo& app, Style style, jobfile::JobKind kind,
            QObject* parent = nullptr);

  // ---- what the windows show
  const JobSettings& settings() const { return settings_; }
  const QStringList& speeds() const { return speeds_; }
  BurnOptions& burnOptions() { return burnOptions_; }
  bool printChosen() const { return print_; }
  bool printAllowed() const { return printAllowed_; }
  const QString& labelPath() const { return labelPath_; }
  bool processEnabled() const { return !settings_.jobTitle.isEmpty(); }
  // Fills in what every job's confirmation shows.
  void fillConfirmation(JobConfirmation& c) const;
  // Process runs: the job is being written or handed over.
  bool handingOver() const { return jobWriter_.busy() || handOver_.waiting(); }

  // The texts the label dialog's macros use (disc type, title, total size).
  struct LabelMacros {
    QString discType, discTitle, totalSize;
  };
  virtual LabelMacros labelMacros() const;

  JobHandOver& handOver() { return handOver_; }
  QueuedJobWriter& jobWriter() { return jobWriter_; }

  // ---- the user's settings
  void chooseSpeed(const QString& speed);
  void setCopies(int copies);
  void setJobTitle(const QString& title);
  void setPrintLabel(bool print);
  // The label dialog's OK: its label file, the merge-field texts and, for a
  // printer that takes one, the print quality (1 to 3); printing is chosen.
  void labelChosen(const QString& path, std::optional<int> quality, const QStringList& fieldTexts);
  // The burn-options dialog is about to show, and its OK.
  void showingBurnOptions() { burnOptions_.setVerifyOffered(verifyOffered()); }
  void acceptBurnOptions();

  // ---- Process and projects
  void processClicked() override;
  bool saveProject(const std::filesystem::path& path);
  void openProject(const std::filesystem::path& path);

 signals:
  void settingsChanged();

 protected:
  // ---- hooks for the programs
  // The job's lines for `job` (the settings as written); nothing, with
  // `error`, when the job cannot be written (an entry a line cannot carry).
  virtual std::optional<std::vector<jobfile::Line>> jobLines(const JobSettings& job,
                                                             QString* error) const = 0;
  // Reads a project into `read` (readJobProject with the program's payload).
  virtual ProjectRead readProject(const std::filesystem::path& path, const QStringList& online,
                                  JobSettings& read) = 0;
  // A project's settings were taken: what the program makes of them before
  // the speeds are filled (a disc type its robot does not take, ...).
  virtual void adoptProject() {}
  // A project was read and its messages shown (applied: whether anything of
  // it was taken).
  virtual void projectRead(const ProjectRead& /*read*/, bool /*applied*/) {}
  // The step that confirms the job (Process and Save Job).
  virtual int confirmationStep() const = 0;
  // What Release names: by default the robot's id.
  virtual std::string releaseTarget() const { return selectedAutoloader(); }
  // Whether the burn options offer verify (the data disc).
  virtual bool verifyOffered() const { return false; }
  // Whether a project may be opened now.
  virtual bool mayOpenProject() const { return true; }

  // ---- for the programs
  JobSettings& settingsToSet() { return settings_; }
  // The settings as the job writes them: the chosen robot, and the label
  // only when printing.
  JobSettings jobSettings() const;
  // The speed list of the chosen disc type (its index in the wizards' disc
  // types, CD 0 to BD XL 5); kept while the type stays, the chosen speed
  // kept when the new list holds it.
  void fillSpeeds();
  void speedsOutdated() { speedsFilledFor_ = -2; }
  // The buttons a step starts from: Next, Back, Process, Save Job and Open
  // Job hidden, Cancel enabled while `idle`.
  wizard::Buttons& stepButtons(bool idle);
  // The burn settings step's: its speeds filled, Back and Next.
  void burnSettingsButtons(wizard::Buttons& buttons);
  void errorNotice(const QString& title, const QString& text);
  void autoloaderListed(const frame::RobotNode* robot) override;
  void otherRecord(const plat::NotifyMessage& record) override;

 private:
  void release();
  void jobWritten(const QueuedJob& job);
  void handOverDone(bool taken, const QString& why);
  void setButtonsForProcess(bool idle);
  void applyProject(const ProjectRead& read);

  jobfile::JobKind kind_;
  JobSettings settings_;
  QStringList speeds_;
  int speedsFilledFor_ = -2;  // the disc type the speed list was filled for
  BurnOptions burnOptions_;
  bool print_ = false;
  bool printAllowed_ = true;
  QString labelPath_;
  QueuedJobWriter jobWriter_;
  JobHandOver handOver_;
};

// The index of a disc type among the wizards' disc types ("CD" 0, "DVD" 1,
// "DVD DL" 2, "BD" 3, "BD DL" 4, "BD XL" 5), -1 for any other text.
int discTypeIndexOf(const QString& discType);

}  // namespace frontends
