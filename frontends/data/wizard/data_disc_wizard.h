// DataDiscWizard, the data-disc program's widget-free owner: a job-writing
// wizard (JobWizard) with its steps (1 the autoloader, 3 the disc's format,
// the compilation window, 5 the burn settings, 6 the confirmation), the
// disc types its robot takes, the compilation session of the compilation
// window, the span-mode choices, and its job and projects: the
// compilation's DATA lines, and its file system.
//
// Process (JobWizard) writes the job into the chosen robot's queue folder
// and hands it to the queue manager; the program ends once the queue
// manager has taken it.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

#include "frontends/common/job_wizard.h"
#include "frontends/data/compilation_session.h"
#include "frontends/data/data_job.h"
#include "frontends/data/data_project.h"
#include "frontends/data/span_mode.h"

namespace pellara {

// What the confirmation step shows.
struct Confirmation : frontends::JobConfirmation {
  QString discType, discTitle;
};

class DataDiscWizard : public frontends::JobWizard {
  Q_OBJECT
 public:
  explicit DataDiscWizard(const suite::AppInfo& app, QObject* parent = nullptr);
  ~DataDiscWizard() override;

  // ---- what the windows show
  compilation::CompilationSession& session() { return session_; }
  compilation::Compilation& compilation() { return session_.compilation(); }
  bool adding() const { return session_.adding(); }
  compilation::SpanMode& spanMode() { return spanMode_; }
  const QStringList& discTypes() const { return discTypes_; }
  int discTypeIndex() const { return static_cast<int>(discTypes_.indexOf(settings().discType)); }
  static QStringList fileSystems();
  int fileSystemIndex() const { return static_cast<int>(session_.compilation().fileSystem()); }
  Confirmation confirmation() const;
  LabelMacros labelMacros() const override;

  // ---- the wizard's steps
  void nextClicked() override;
  void backClicked() override;
  // An overfull compilation is refused here too: an opened project reaches
  // the confirmation without the compilation window's Next.
  void processClicked() override;
  void chooseDiscType(int index);
  void chooseFileSystem(int index);
  void setDiscTitle(const QString& title);

 protected:
  void ShowStep() override;
  int firstStep() const override { return 1; }
  void autoloaderListed(const frame::RobotNode* robot) override;
  void autoloaderWentOffline() override {}

  // JobWizard.
  std::optional<std::vector<jobfile::Line>> jobLines(const frontends::JobSettings& job,
                                                     QString* error) const override;
  frontends::ProjectRead readProject(const std::filesystem::path& path, const QStringList& online,
                                     frontends::JobSettings& read) override;
  void adoptProject() override;
  void projectRead(const frontends::ProjectRead& read, bool applied) override;
  int confirmationStep() const override { return 6; }
  std::string releaseTarget() const override;
  bool verifyOffered() const override { return true; }
  bool mayOpenProject() const override { return !adding(); }

 private:
  void FillDiscTypes(bool bluRay);
  void wireSession();
  void leaveCompilation(int step);
  void refusalNotice(const std::vector<compilation::RefusedEntry>& refused);
  void overfullNotice(const QString& why);

  compilation::CompilationSession session_;
  compilation::SpanMode spanMode_;
  QStringList discTypes_;
  std::vector<compilation::RefusedEntry> projectRefused_;
};

}  // namespace pellara
