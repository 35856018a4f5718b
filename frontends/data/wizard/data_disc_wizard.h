// DataDiscWizard, the data-disc program's widget-free owner: the wizard
// pattern (WizardOwner) with its steps (1 the autoloader, 3 the disc's format,
// the compilation window, 5 the burn settings, 6 the confirmation), the
// compilation and what the compilation window does with it (adding on a
// worker thread, folders made, renamed and removed, the size against the
// disc), the burn options, the projects, and the job handed to the queue
// manager.
//
// Process writes the job into the chosen robot's queue folder and hands it
// to the queue manager; the program ends once the queue manager has taken
// it. A job it refuses (or a queue manager that does not answer in time) is
// shown, and the wizard stays as it was, so nothing is lost.
#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>

#include "frontends/common/job_handover.h"
#include "frontends/data/adding_run.h"
#include "frontends/data/burn_options.h"
#include "frontends/data/compilation.h"
#include "frontends/data/data_job.h"
#include "frontends/data/data_project.h"
#include "frontends/wizard/wizard_owner.h"

namespace pellara {

// What the confirmation step shows.
struct Confirmation {
  QString autoloader, discType, discTitle, copies, speed, print;
};

class DataDiscWizard : public wizard::WizardOwner {
  Q_OBJECT
 public:
  explicit DataDiscWizard(const suite::AppInfo& app, QObject* parent = nullptr);
  ~DataDiscWizard() override;

  // ---- what the windows show
  compilation::Compilation& compilation() { return compilation_; }
  compilation::BurnOptions& burnOptions() { return burnOptions_; }
  compilation::SpanMode& spanMode() { return spanMode_; }
  const compilation::DataDiscSettings& settings() const { return settings_; }
  const QStringList& discTypes() const { return discTypes_; }
  int discTypeIndex() const { return static_cast<int>(discTypes_.indexOf(settings_.discType)); }
  static QStringList fileSystems();
  int fileSystemIndex() const { return static_cast<int>(compilation_.fileSystem()); }
  const QStringList& speeds() const { return speeds_; }
  bool printChosen() const { return print_; }
  bool printAllowed() const { return printAllowed_; }
  const QString& labelPath() const { return labelPath_; }
  bool processEnabled() const { return !settings_.jobTitle.isEmpty(); }
  Confirmation confirmation() const;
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
  bool handingOver() const { return handOver_.waiting(); }

  // How long the queue manager has to take a job.
  frontends::JobHandOver& handOver() { return handOver_; }

  // ---- the wizard's steps
  void nextClicked() override;
  void backClicked() override;
  void processClicked() override;
  void chooseDiscType(int index);
  void chooseFileSystem(int index);
  void setDiscTitle(const QString& title);
  void chooseSpeed(const QString& speed);
  void setCopies(int copies);
  void setPrintLabel(bool print);
  // The label dialog's OK: its label file, the merge-field texts and, for a
  // printer that takes one, the print quality (1 to 3); printing is chosen.
  void labelChosen(const QString& path, std::optional<int> quality, const QStringList& fieldTexts);
  void setJobTitle(const QString& title);
  // The burn-options dialog is about to show (verify is offered), and its OK.
  void showingBurnOptions() { burnOptions_.setVerifyOffered(true); }
  void acceptBurnOptions();

  // ---- projects
  bool saveProject(const std::filesystem::path& path);
  void openProject(const std::filesystem::path& path);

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
  void settingsChanged();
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
  void otherRecord(const plat::NotifyMessage& record) override;

 private:
  void FillDiscTypes(bool bluRay);
  void fillSpeeds();
  void showCompilation(bool shown);
  void addingDone();
  void measureSoon();
  void measure();
  void compilationEdited();
  void refusalNotice(const std::vector<compilation::RefusedEntry>& refused);
  void errorNotice(const QString& title, const QString& text);
  void handOverDone(bool taken, const QString& why);
  void applyProject(const compilation::ProjectRead& read);
  compilation::DataDiscSettings jobSettings() const;
  void setButtonsForProcess(bool idle);

  compilation::Compilation compilation_;
  compilation::BurnOptions burnOptions_;
  compilation::SpanMode spanMode_;
  compilation::DataDiscSettings settings_;
  QStringList discTypes_;
  QStringList speeds_;
  int speedsFilledFor_ = -2;  // the disc type the speed list was filled for
  bool print_ = false;
  bool printAllowed_ = true;
  QString labelPath_;
  bool compilationShown_ = false;
  int rulerDiscType_ = -1;
  mutable std::uint64_t lastKb_ = 0;
  compilation::Folder* currentFolder_ = nullptr;
  std::unique_ptr<compilation::AddingRun> addingRun_;
  QTimer tmrMeasure;  // the image size, a moment after an edit
  frontends::JobHandOver handOver_;
};

}  // namespace pellara
