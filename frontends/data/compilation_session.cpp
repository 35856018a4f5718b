// A compilation session; see compilation_session.h.
#include "frontends/data/compilation_session.h"

#include "frontends/data/capacity.h"
#include "frontends/data/image_size.h"
#include "platform/core/timescale.h"
#include "suite/disc_capacity.h"

namespace compilation {

// Each change of the compilation comes to edited(), which starts the single-shot timer, and the
// timer's end calls measure(). A burst of edits is thus measured once, about 300 ms (scaled) after
// the last of them.
CompilationSession::CompilationSession(QObject* parent) : QObject(parent) {
  currentFolder_ = compilation_.disc();
  tmrMeasure.setSingleShot(true);
  tmrMeasure.setInterval(plat::scaledMs(300));
  connect(&tmrMeasure, &QTimer::timeout, this, &CompilationSession::measure);
  connect(&compilation_, &Compilation::changed, this, &CompilationSession::edited);
}

// Tells a run still at work to stop before the members go. addingRun_ is declared after
// compilation_ and so is destroyed before it; keep that order, as the run works on the
// compilation.
CompilationSession::~CompilationSession() {
  if (addingRun_) addingRun_->cancel();
}

void CompilationSession::setDiscType(int index, const QString& text) {
  discTypeIndex_ = index;
  discTypeText_ = text;
  emit sizeChanged();
}

void CompilationSession::show(bool shown) {
  // Noted only when the window is shown: a disc type set while it is open leaves rulerDiscType_ as
  // it was until the next show(true).
  if (shown) rulerDiscType_ = discTypeIndex_;
  shown_ = shown;
  emit shownChanged(shown);
}

void CompilationSession::next() {
  if (!nextEnabled()) return;
  if (const QString why = overfullText(); !why.isEmpty()) return emit nextRefused(why);
  emit nextRequested();
}

QString CompilationSession::overfullText() {
  if (adding() || compilation_.busy()) return {};
  // An edit less than the timer's interval ago has not been measured yet. It is measured here, so
  // that the answer counts that edit, and the timer is stopped so that the same work is not done
  // twice.
  if (tmrMeasure.isActive()) {
    tmrMeasure.stop();
    measure();
  }
  const std::string why = suite::overfullText(discKb(), discTypeText_.toStdString());
  if (why.empty()) return {};
  return QStringLiteral(
             "The disc's contents take %1.\nRemove some files, or go back and choose a "
             "larger disc type.")
      .arg(QString::fromStdString(why));
}

void CompilationSession::back() {
  if (!adding()) emit backRequested();
}

// Unlike back(), this goes through during an adding run: the run is told to stop first, then the
// program gets the request.
void CompilationSession::cancel() {
  cancelAdding();
  emit cancelRequested();
}

void CompilationSession::closedByUser() { emit closeRequested(); }

// Works the size out afresh on each call while the compilation is idle and keeps it in lastKb_.
// During a run the caller gets the figure from the last idle call, or 0 if there was none.
std::uint64_t CompilationSession::discKb() const {
  // The adding run's thread changes the totals: they are read once it ends.
  if (!adding() && !compilation_.busy()) lastKb_ = discKbToShow(compilation_);
  return lastKb_;
}

void CompilationSession::showDisc() {
  currentFolder_ = compilation_.disc();
  emit currentFolderChanged();
}

void CompilationSession::openFolder(Folder* folder) {
  if (!folder || adding()) return;
  currentFolder_ = folder;
  emit currentFolderChanged();
}

// ---------------------------------------------------------------- adding

void CompilationSession::addSources(const QStringList& paths) {
  if (adding() || paths.isEmpty()) return;
  // From here adding() is true, which turns away edits, folder changes and a second run until
  // addingDone() gives the run up. The signals are connected before start(), so none is missed.
  addingRun_ = std::make_unique<AddingRun>(compilation_, currentFolder_, paths);
  connect(addingRun_.get(), &AddingRun::progress, this, &CompilationSession::addingProgress);
  connect(addingRun_.get(), &AddingRun::finished, this, &CompilationSession::addingDone);
  emit addingStarted();
  addingRun_->start();
}

// Only asks the run to stop. addingRun_ stays set, and edits stay refused, until the run's
// finished signal reaches addingDone().
void CompilationSession::cancelAdding() {
  if (addingRun_) addingRun_->cancel();
}

void CompilationSession::addingDone() {
  // Copied, because the run is given up on the next line while the refusals are still needed at
  // the end. Releasing it also makes adding() false before changed() goes out, so listeners may
  // read the new size and edit again.
  const AddingSummary summary = addingRun_->summary();
  // The run is inside its own signal: it goes once the signal is done.
  addingRun_.release()->deleteLater();
  emit changed();
  emit addingFinished();
  if (!summary.refused.empty()) emit entriesRefused(summary.refused);
}

// The list must not be empty, as the first entry is read unchecked. With 14 refusals the first
// gets the full text, the next ten are listed by name, and the last line says "... and 3 more" (14
// - 11).
QString refusalNoticeText(const std::vector<RefusedEntry>& refused) {
  QString text = addRefusalText(refused.front().name);
  if (refused.size() > 1) {
    QStringList names;
    for (std::size_t i = 1; i < refused.size() && i <= 10; ++i) names << refused[i].name;
    text += QStringLiteral("\n\nAlso not added:\n") + names.join(u'\n');
    if (refused.size() > 11) text += QStringLiteral("\n... and %1 more").arg(refused.size() - 11);
  }
  return text;
}

// ---------------------------------------------------------------- editing

Folder* CompilationSession::makeNewFolder() {
  if (adding()) return nullptr;
  return compilation_.newFolder(currentFolder_);
}

bool CompilationSession::renameEntry(const QString& oldName, const QString& newName,
                                     bool isFolder) {
  if (adding() || oldName == u"..") return false;
  std::optional<RefusedEntry> refused;
  if (isFolder) {
    Folder* folder = currentFolder_->subfolderNamed(oldName);
    if (!folder) return false;
    refused = compilation_.renameFolder(folder, newName);
  } else {
    refused = compilation_.renameFile(currentFolder_, oldName, newName);
  }
  if (refused) {
    // The tree is as it was, so changed() is emitted directly instead of through edited(), and no
    // new measurement is started.
    emit entriesRefused({*refused});
    emit changed();  // the old name shows again
    return false;
  }
  return true;
}

void CompilationSession::removeEntries(const QStringList& files, const QStringList& folders) {
  if (adding()) return;
  // The batch makes the whole removal one change, with the totals worked out once at its end. Each
  // folder is looked up by name just before it is removed, so a name that is not found is skipped.
  compilation_.beginBatch();
  compilation_.removeFiles(currentFolder_, std::vector<QString>(files.begin(), files.end()));
  for (const QString& name : folders)
    if (Folder* folder = currentFolder_->subfolderNamed(name)) compilation_.removeFolder(folder);
  compilation_.endBatch();
}

// ---------------------------------------------------------------- size

void CompilationSession::edited() {
  // During an adding run the worker made the change; its end tells.
  if (adding() || compilation_.busy()) return;
  if (compilation_.isEmpty() || !compilation_.disc()) currentFolder_ = compilation_.disc();
  bool currentExists = false;
  // The shown folder may have been deleted by this change, so its pointer is only compared with
  // those of the living folders and not followed.
  for (const Folder* folder : compilation_.foldersInCreationOrder())
    if (folder == currentFolder_) currentExists = true;
  if (!currentExists) {
    currentFolder_ = compilation_.disc();
    emit currentFolderChanged();
  }
  emit changed();
  // Starting a running timer begins its interval again, which puts the measurement off while edits
  // keep coming.
  tmrMeasure.start();
}

void CompilationSession::measure() {
  // The timer can run out after an adding run has begun; the tree is then the worker's and must
  // not be read here.
  if (adding() || compilation_.busy()) return;
  compilation_.setImageSectors(measureImageSectors(compilation_));
  emit sizeChanged();
}

}  // namespace compilation
