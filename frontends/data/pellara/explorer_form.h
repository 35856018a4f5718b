// TfrmExplorer, the compilation window of the data-disc wizard: the source
// browser above (a place, the path, the parent folder, the list or report
// style, and the folder's entries), the disc below (the disc's folders as a
// tree, and the contents of the folder chosen in it), the capacity ruler
// and the wizard's Back, Next, Cancel and About.
//
// Adding: the Add button, a double-click on a file, Enter in the source
// list, dragging rows onto the disc folder, and file URIs dropped anywhere
// on the window (from the desktop's file manager). Editing: New Folder,
// rename in place (F2, or a click on a selected name) and Delete, from the
// context menu, the buttons or the keyboard.
#pragma once

#include <QWidget>

#include "frame/wizard/wizard_owner.h"
#include "frontends/data/compilation_session.h"

class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace frontends {
class SourceBrowser;
class SourceListModel;
}  // namespace frontends

namespace pellara {

class CapacityBar;
class DiscFolderModel;

class TfrmExplorer : public QWidget {
  Q_OBJECT
 public:
  // `owner` shows the About box.
  TfrmExplorer(compilation::CompilationSession& session, wizard::WizardOwner& owner,
               const wizard::WizardCaptions& captions, QWidget* parent = nullptr);

  QComboBox* cbxSourceRoot;
  QLineEdit* edCurrentPath;
  QToolButton *sbtnParentDirectory, *sbtnReportView, *sbtnListView;
  QTreeView* lvSourceItems;
  QListView* lvSourceIcons;  // the list style of the same rows
  QPushButton *btnAdd, *btnNewFolder, *btnDelete;
  QTreeWidget* tvDiscs;
  QTreeView* lvDiscFolder;
  QListView* lvDiscIcons;
  CapacityBar* capacityBar;
  QPushButton *btnBack, *btnNext, *btnCancel, *btnAbout;
  QMenu* popupFolderItems;

  frontends::SourceListModel* sourceModel() const { return sourceModel_; }
  DiscFolderModel* discModel() const { return discModel_; }

  // Shows a folder of the PC in the source list.
  void ListSourceFolder(const QString& path);
  // Adds the source rows selected (all of them but "..").
  void addSelectedSources();
  // Starts editing the name of the disc row `name`.
  void editDiscName(const QString& name);
  // Shown: the window takes the place of `wizard` (over it, on its screen,
  // its title bar within reach); hidden: the wizard comes back.
  void showInsteadOf(QWidget& wizard, bool shown);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* buildSource();
  QWidget* buildDisc();
  QWidget* buildBottom(const wizard::WizardCaptions& captions);
  void wire();
  void setTabOrders();
  void discActivated(const QModelIndex& index);
  void setReportStyle(bool report);
  void showTree();
  void showFolder();
  void showSize();
  void showButtons();
  void discMenu(const QPoint& at);
  void deleteSelected();
  QAbstractItemView* sourceView() const;
  QAbstractItemView* discView() const;

  compilation::CompilationSession& session_;
  wizard::WizardOwner& owner_;
  frontends::SourceListModel* sourceModel_;
  frontends::SourceBrowser* sourceBrowser_;
  DiscFolderModel* discModel_;
  QStackedWidget* sourceStyles_;
  QStackedWidget* discStyles_;
};

}  // namespace pellara
