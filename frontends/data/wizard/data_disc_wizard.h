// DataDiscWizard, the data-disc program's widget-free owner: a job-writing
// wizard (JobWizard) with its steps (1 the autoloader, 3 the disc's format,
// the compilation window, 5 the burn settings, 6 the confirmation), the
// disc types its robot takes, the compilation and what the compilation
// window does with it (adding on a worker thread, folders made, renamed and
// removed, the size against the disc), the span-mode choices, and its job
// and projects: the compilation's DATA lines, and its file system.
//
// Process (JobWizard) writes the job into the chosen robot's queue folder
// and hands it to the queue manager; the program ends once the queue
// manager has taken it.
#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>

#include "frontends/common/job_wizard.h"
#include "frontends/data/adding_run.h"
#include "frontends/data/compilation.h"
#include "frontends/data/data_job.h"
#include "frontends/data/data_project.h"
#include "frontends/data/span_mode.h"

namespace pellara {

// What the confirmation step shows.
struct Confirmation {
  QString autoloader, discType, discTitle, copies, speed, print;
};

class DataDiscWizard : public frontends::JobWizard {
  Q_OBJECT
 public:
  explicit DataDiscWizard(const suite::AppInfo& app, QObject* parent = nullptr);
  ~DataDiscWizard() override;

  // ---- what the windows show
  compilation::Compilation& compilation() { return compilation_; }
  compilation::SpanMode& spanMode() { return spanMode_; }
  const QStringList& discTypes() const { return discTypes_; }
  int discTypeIndex() const { return static_cast<int>(discTypes_.indexOf(settings().discType)); }
  static QStringList fileSystems();
  int fileSystemIndex() const { return static_cast<int>(compilation_.fileSystem()); }
  Confirmation confirmation() const;
  LabelMacros labelMacros() const override;
  // The compilation window replaces the wizard between steps 3 and 5.
  bool compilationShown() const { return compilationShown_; }
  bool compilationNextEnabled() const;
  // The disc-type index the ruler was drawn for (-1 before the first showing).
  int rulerDiscType() const { return rulerDiscType_; }
  // The disc's size as the bar and the total show it (while an adding run
  // works, the size before it).
  std::uint64_t discKb() const;
  // The folder the compilation window shows (tvDiscs' selection).
  compilation::Folder* currentFolder() const { return currentFolder_; }
  bool adding() const { return addingRun_ != nullptr; }

  // ---- the wizard's steps
  void nextClicked() override;
  void backClicked() override;
  void chooseDiscType(int index);
  void chooseFileSystem(int index);
  void setDiscTitle(const QString& title);

  // ---- the compilation window
  void compilationNext();
  void compilationBack();
  void compilationCancel();
  // The window's close box: back to the wizard at its step.
  void compilationClosed();
  void openFolder(compilation::Folder* folder);
  // Adds files and folders (full paths) to the current folder on a worker
  // thread; addingFinished() follows.
  void addSources(const QStringList& paths);
  void cancelAdding();
  compilation::Folder* makeNewFolder();
  bool renameEntry(const QString& oldName, const QString& newName, bool isFolder);
  void removeEntries(const QStringList& files, const QStringList& folders);

 signals:
  void compilationShownChanged(bool shown);
  void currentFolderChanged();
  // The compilation's tree changed (never while adding).
  void compilationChanged();
  // The disc's size was measured anew.
  void sizeChanged();
  void addingStarted();
  void addingProgress(const QString& itemGoing, qint64 entriesAdded);
  void addingFinished();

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
  void showCompilation(bool shown);
  void addingDone();
  void measureSoon();
  void measure();
  void compilationEdited();
  void refusalNotice(const std::vector<compilation::RefusedEntry>& refused);

  compilation::Compilation compilation_;
  compilation::SpanMode spanMode_;
  QStringList discTypes_;
  bool compilationShown_ = false;
  int rulerDiscType_ = -1;
  mutable std::uint64_t lastKb_ = 0;
  compilation::Folder* currentFolder_ = nullptr;
  std::unique_ptr<compilation::AddingRun> addingRun_;
  std::vector<compilation::RefusedEntry> projectRefused_;
  QTimer tmrMeasure;  // the image size, a moment after an edit
};

}  // namespace pellara
