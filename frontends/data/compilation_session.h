// A compilation session: the compilation a user builds in the compilation
// window, and everything the window does with it, for any program that
// compiles files for a disc (the data-disc wizard, the data-to-image
// program): the folder shown, adding on a worker thread, folders made,
// renamed and removed, the disc's size (the image measured a moment after
// an edit) against the chosen disc type, and the window shown or not.
//
// The window's Next, Back, Cancel and close box are the program's: the
// session passes them on as requests. Entries the compilation refuses are
// passed on as well, for the program's notice.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "frontends/data/adding_run.h"
#include "frontends/data/compilation.h"

namespace compilation {

class CompilationSession : public QObject {
  Q_OBJECT
 public:
  explicit CompilationSession(QObject* parent = nullptr);
  ~CompilationSession() override;

  Compilation& compilation() { return compilation_; }
  const Compilation& compilation() const { return compilation_; }

  // ---- the disc type the size is held against
  // Its index among the wizards' disc types (CD 0 ... BD XL 5) and its text.
  void setDiscType(int index, const QString& text);
  int discTypeIndex() const { return discTypeIndex_; }
  const QString& discTypeText() const { return discTypeText_; }
  // The index the ruler was drawn for (-1 before the window first showed).
  int rulerDiscType() const { return rulerDiscType_; }

  // ---- the window
  bool shown() const { return shown_; }
  void show(bool shown);
  bool nextEnabled() const { return !adding() && !compilation_.isEmpty(); }
  // Why the compilation cannot go on a disc of the chosen type: its size
  // (measured now when an edit is still to be measured) passes the type's
  // capacity; empty when it fits.
  QString overfullText();
  // The window's buttons and close box: requests to the program. Next on an
  // overfull compilation is refused (nextRefused).
  void next();
  void back();
  void cancel();
  void closedByUser();

  // ---- what the window shows and does
  // The disc's size as the bar and the total show it (while an adding run
  // works, the size before it).
  std::uint64_t discKb() const;
  Folder* currentFolder() const { return currentFolder_; }
  // The compilation was emptied or replaced: the disc is shown.
  void showDisc();
  bool adding() const { return addingRun_ != nullptr; }
  void openFolder(Folder* folder);
  // Adds files and folders (full paths) to the current folder on a worker
  // thread; addingFinished() follows.
  void addSources(const QStringList& paths);
  void cancelAdding();
  Folder* makeNewFolder();
  bool renameEntry(const QString& oldName, const QString& newName, bool isFolder);
  void removeEntries(const QStringList& files, const QStringList& folders);

 signals:
  void shownChanged(bool shown);
  void nextRequested();
  void nextRefused(const QString& why);
  void backRequested();
  void cancelRequested();
  void closeRequested();
  void currentFolderChanged();
  // The compilation's tree changed (never while adding).
  void changed();
  // The disc's size was measured anew, or the disc type changed.
  void sizeChanged();
  void addingStarted();
  void addingProgress(const QString& itemGoing, qint64 entriesAdded);
  void addingFinished();
  void entriesRefused(const std::vector<compilation::RefusedEntry>& refused);

 private:
  void addingDone();
  void edited();
  void measure();

  Compilation compilation_;
  int discTypeIndex_ = 1;
  QString discTypeText_ = QStringLiteral("DVD");
  int rulerDiscType_ = -1;
  bool shown_ = false;
  mutable std::uint64_t lastKb_ = 0;
  Folder* currentFolder_ = nullptr;
  std::unique_ptr<AddingRun> addingRun_;
  QTimer tmrMeasure;  // the image size, a moment after an edit
};

// The notice for entries the compilation refused: the first one's text,
// then the names of up to ten more.
QString refusalNoticeText(const std::vector<RefusedEntry>& refused);

}  // namespace compilation
