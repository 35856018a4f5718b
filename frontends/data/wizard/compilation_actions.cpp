// What the compilation window does with the compilation: showing and
// leaving it, adding on a worker thread, folders made, renamed and removed,
// and the disc's size (the burner's image measured a moment after an edit).
#include "frontends/data/capacity.h"
#include "frontends/data/image_size.h"
#include "frontends/data/wizard/data_disc_wizard.h"

namespace pellara {

namespace cp = compilation;

// Edits and folder changes are ignored while an adding run is on, since its worker changes the
// same compilation. addSources starts the run and addingDone takes its result; outside a run
// compilationEdited repairs the current folder and starts the timer for a new measurement. Both
// addingDone and measure then raise the job's time-out from discKb().
void DataDiscWizard::showCompilation(bool shown) {
  if (shown) rulerDiscType_ = discTypeIndex();
  compilationShown_ = shown;
  emit compilationShownChanged(shown);
}

bool DataDiscWizard::compilationNextEnabled() const { return !adding() && !compilation_.isEmpty(); }

void DataDiscWizard::compilationNext() {
  if (!compilationNextEnabled()) return;
  setStep(5);
  showCompilation(false);
  ShowStep();
}

void DataDiscWizard::compilationBack() {
  if (adding()) return;
  setStep(3);
  showCompilation(false);
  ShowStep();
}

// The step stays as it was, so the wizard comes back where the compilation was opened.
void DataDiscWizard::compilationClosed() {
  showCompilation(false);
  ShowStep();
}

void DataDiscWizard::compilationCancel() {
  cancelAdding();
  close();
}

void DataDiscWizard::openFolder(cp::Folder* folder) {
  if (!folder || adding()) return;
  currentFolder_ = folder;
  emit currentFolderChanged();
}

// During a run the last computed value is returned, so a caller gets an older figure, not a
// half-changed one.
std::uint64_t DataDiscWizard::discKb() const {
  // The adding run's thread changes the totals: they are read once it ends.
  if (!adding() && !compilation_.busy()) lastKb_ = cp::discKbToShow(compilation_);
  return lastKb_;
}

// ---------------------------------------------------------------- adding

void DataDiscWizard::addSources(const QStringList& paths) {
  if (adding() || paths.isEmpty()) return;
  addingRun_ = std::make_unique<cp::AddingRun>(compilation_, currentFolder_, paths);
  // Connected before start(), so that the first progress and an early end are not missed.
  connect(addingRun_.get(), &cp::AddingRun::progress, this, &DataDiscWizard::addingProgress);
  connect(addingRun_.get(), &cp::AddingRun::finished, this, &DataDiscWizard::addingDone);
  emit addingStarted();
  addingRun_->start();
}

void DataDiscWizard::cancelAdding() {
  if (addingRun_) addingRun_->cancel();
}

void DataDiscWizard::addingDone() {
  // The summary is copied out first, because addingRun_ is empty after release() below.
  const cp::AddingSummary summary = addingRun_->summary();
  // The run is inside its own signal: it goes once the signal is done.
  addingRun_.release()->deleteLater();
  settingsToSet().timeout = cp::raisedTimeout(discKb(), settings().timeout);
  emit compilationChanged();
  emit addingFinished();
  if (!summary.refused.empty()) refusalNotice(summary.refused);
}

void DataDiscWizard::refusalNotice(const std::vector<cp::RefusedEntry>& refused) {
  // The first refused entry gives the main text and up to ten more are listed. With 13 refused,
  // one is in the text, ten are named and the last line counts 13 - 11 = 2 more.
  QString text = cp::addRefusalText(refused.front().name);
  if (refused.size() > 1) {
    QStringList names;
    for (std::size_t i = 1; i < refused.size() && i <= 10; ++i) names << refused[i].name;
    text += QStringLiteral("\n\nAlso not added:\n") + names.join(u'\n');
    if (refused.size() > 11) text += QStringLiteral("\n... and %1 more").arg(refused.size() - 11);
  }
  notify({wizard::Notice::Kind::Error, QString(), text, wizard::Notice::Choice::Ok, {}});
}

// ---------------------------------------------------------------- editing

cp::Folder* DataDiscWizard::makeNewFolder() {
  if (adding()) return nullptr;
  return compilation_.newFolder(currentFolder_);
}

// False tells the caller that nothing was renamed: a run is on, the folder is not found or the
// compilation refused the name. The last case alone shows a notice.
bool DataDiscWizard::renameEntry(const QString& oldName, const QString& newName, bool isFolder) {
  if (adding() || oldName == u"..") return false;
  std::optional<cp::RefusedEntry> refused;
  if (isFolder) {
    cp::Folder* folder = currentFolder_->subfolderNamed(oldName);
    if (!folder) return false;
    refused = compilation_.renameFolder(folder, newName);
  } else {
    refused = compilation_.renameFile(currentFolder_, oldName, newName);
  }
  if (refused) {
    refusalNotice({*refused});
    emit compilationChanged();  // the old name shows again
    return false;
  }
  return true;
}

void DataDiscWizard::removeEntries(const QStringList& files, const QStringList& folders) {
  if (adding()) return;
  // The files and folders go in one batch. Folders are looked up by name just before their
  // removal, and a name that is not found is skipped.
  compilation_.beginBatch();
  compilation_.removeFiles(currentFolder_, std::vector<QString>(files.begin(), files.end()));
  for (const QString& name : folders)
    if (cp::Folder* folder = currentFolder_->subfolderNamed(name))
      compilation_.removeFolder(folder);
  compilation_.endBatch();
}

// ---------------------------------------------------------------- size

void DataDiscWizard::compilationEdited() {
  // During an adding run the worker made the change; its end tells.
  if (adding() || compilation_.busy()) return;
  if (compilation_.isEmpty() || !compilation_.disc()) currentFolder_ = compilation_.disc();
  // The pointer is compared, not followed, because the current folder may be among those just
  // removed.
  bool currentExists = false;
  for (const cp::Folder* folder : compilation_.foldersInCreationOrder())
    if (folder == currentFolder_) currentExists = true;
  if (!currentExists) {
    currentFolder_ = compilation_.disc();
    emit currentFolderChanged();
  }
  emit compilationChanged();
  measureSoon();
}

// Starting a running timer begins its interval again, which puts the measurement off until the
// edits pause.
void DataDiscWizard::measureSoon() { tmrMeasure.start(); }

void DataDiscWizard::measure() {
  if (adding() || compilation_.busy()) return;
  // The sector count is stored before discKb() is read, so that the time-out is worked out from
  // the compilation as just measured.
  compilation_.setImageSectors(cp::measureImageSectors(compilation_));
  settingsToSet().timeout = cp::raisedTimeout(discKb(), settings().timeout);
  emit sizeChanged();
}

}  // namespace pellara
