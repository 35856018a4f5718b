// TfrmDiscCompile, the track list window of the audio-CD wizard: the source
// browser above (a place, opening in the user's music folder, the path, the
// parent folder, and the folder's folders and audio files), the tracks
// below with the buttons that edit, move and delete them, the album's
// artist and title with CD Text and Gapless, the time scale, and the
// wizard's Back, Next, Cancel and About.
//
// Adding: a double-click on a file or Enter in the source list (at the
// end), dragging source rows onto the tracks, and file URIs dropped on the
// tracks from the desktop's file manager (where dropped). While files are
// read the window shows which, and takes no other change.
#pragma once

#include <QWidget>
#include <memory>
#include <set>

#include "frame/wizard/wizard_texts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeView;

namespace frontends {
class SourceBrowser;
class SourceListModel;
}  // namespace frontends

namespace sorvik {

class AudioCdWizard;
class TfrmEditing;
class TimeScale;
class TrackTableModel;

class TfrmDiscCompile : public QWidget {
  Q_OBJECT
 public:
  TfrmDiscCompile(AudioCdWizard& owner, const wizard::WizardCaptions& captions,
                  QWidget* parent = nullptr);
  ~TfrmDiscCompile() override;

  QComboBox* cbxSourceRoot;
  QLineEdit* edFullPath;
  QToolButton* sbtnParentDirectory;
  QTreeView* lvSourceItems;
  QTreeView* lvCD;
  QToolButton *bbtnEdit, *bbtnUpOne, *bbtnToTop, *bbtnDownOne, *bbtnToBottom, *bbtnDelete;
  QMenu* popCompile;
  QLabel *lblArtistName, *lblAlbumTitle, *lblAdding;
  QLineEdit *edArtistName, *edAlbumTitle;
  QCheckBox *ckbxCDText, *ckbxGapless;
  TimeScale* imgTimeScale;
  QPushButton *btnBack, *btnNext, *btnCancel, *btnAbout;
  std::unique_ptr<TfrmEditing> frmEditing;

  frontends::SourceListModel* sourceModel() const { return sourceModel_; }
  TrackTableModel* trackModel() const { return trackModel_; }
  // Shows a folder of the PC in the source list.
  void ListSourceFolder(const QString& path);
  // Appends the selected source files.
  void addSelectedSources();
  // The selected tracks' rows.
  std::set<int> selectedTracks() const;
  // The track editor, modally.
  void bbtnEditClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* buildSource();
  QWidget* buildTracks();
  QWidget* buildAlbum();
  QWidget* buildBottom(const wizard::WizardCaptions& captions);
  void wire();
  void showTracks();
  void showAlbum();
  void showButtons();
  void trackMenu(const QPoint& at);

  AudioCdWizard& owner_;
  frontends::SourceListModel* sourceModel_;
  frontends::SourceBrowser* sourceBrowser_;
  TrackTableModel* trackModel_;
  bool closeWhenAdded_ = false;  // closed while files were read
};

}  // namespace sorvik
