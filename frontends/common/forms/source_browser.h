// The browsing part of a source list (the data-disc and audio-CD windows):
// the places box, the folder shown (a folder typed there is listed at
// Enter), the parent-folder button and the list's view, over a
// SourceListModel. A folder listed outside the current place goes under the
// place that holds it; a double-clicked folder opens, a double-clicked file
// asks for the selected files to be added. A folder that cannot be listed
// (it does not exist, it is a file, it cannot be read) is said so below the
// path, and the folder shown before stays. The folder shown is watched: a
// file made or removed there shows at once, the selection kept.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include "frame/wizard/wizard_texts.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class QWidget;

namespace frontends {

class SourceListModel;

class SourceBrowser : public QObject {
  Q_OBJECT
 public:
  // `firstPlace`: a folder the places box offers before the suite's places
  // (the music folder), or empty.
  SourceBrowser(SourceListModel& model, const QString& firstPlace, QObject* parent = nullptr);

  QComboBox* places;
  QLineEdit* path;
  QToolButton* parentButton;
  QTreeView* view;  // the title stretches, the type is 150 wide, the rest fit their texts
  // Why the folder typed is not listed; hidden while all is well. The
  // window lays it out below the path.
  QLabel* problem;

  // Lists the place chosen in the box.
  void choosePlace(int index);
  // Lists `path`; false (the folder before stays, `problem` says why) when
  // it cannot be listed.
  bool listFolder(const QString& path);
  // A row opened (double-clicked, in this view or another over the model).
  void activate(const QModelIndex& index);

 signals:
  void addWanted();

 private:
  void showProblem(const QString& text);
  // The folder shown changed on disk: listed again, the selection kept.
  void folderChanged();

  SourceListModel& model_;
  QString placePath_;
  QFileSystemWatcher watcher_;
};

// Lays out a window that browses sources into the program's list: the
// browser's panel above the list, split 2 to 3, neither of them closable.
// Returns the window's layout, for what the program shows below them.
QVBoxLayout* layOutBrowsingWindow(QWidget& window, QWidget* source, QWidget* list);

// The wizard's buttons of such a window: Back, Next, Cancel and About,
// made into the four pointers, in a row to the right.
QHBoxLayout* wizardButtonRow(const wizard::WizardCaptions& captions, QPushButton*& back,
                             QPushButton*& next, QPushButton*& cancel, QPushButton*& about);

}  // namespace frontends
