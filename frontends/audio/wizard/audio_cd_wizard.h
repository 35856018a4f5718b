// AudioCdWizard, the audio-CD program's widget-free owner: a job-writing
// wizard (JobWizard) with its steps (0 the autoloader, the track list
// window, 1 the burn settings, 2 the confirmation), the track list and what
// its window does with it (files added on a worker thread, in the order
// given, up to 99; tracks moved, deleted and retitled; the album texts, CD-Text
// and gapless), and its job and projects ("Burn Audio", ".O3A").
//
// Next leaves the track list only when the disc's burn length fits on an
// audio CD (the suite's one length rule, pauses included), so the queue
// manager never refuses a list the wizard let through; the total the list
// shows stays the sum of the tracks' Durations. Process refuses, naming
// each, the texts CD-Text cannot carry when CD-Text is on, and queues
// nothing. Files given as the program's arguments, at its start or by a
// second start, become tracks. The audio burner, Sundral, is started from
// the program's own folder at every start.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "frontends/audio/audio_cd_job.h"
#include "frontends/audio/track_adding.h"
#include "frontends/audio/track_list.h"
#include "frontends/common/job_wizard.h"

namespace sorvik {

// What the confirmation step shows.
struct Confirmation : frontends::JobConfirmation {
  QString artist, album;
  bool albumShown = true;  // the artist and album lines, with CD-Text
};

class AudioCdWizard : public frontends::JobWizard {
  Q_OBJECT
 public:
  explicit AudioCdWizard(const suite::AppInfo& app, QObject* parent = nullptr);
  ~AudioCdWizard() override;

  // ---- what the windows show
  const tracklist::TrackList& tracks() const { return tracks_; }
  const tracklist::AlbumSettings& album() const { return album_; }
  bool trackListShown() const { return trackListShown_; }
  bool adding() const { return addingRun_ != nullptr; }
  bool trackListNextEnabled() const;
  bool editEnabled() const;
  // "08:29": the sum of the Durations.
  QString totalText() const;
  // "80:18": the disc's burn length, pauses included.
  QString burnLengthText() const;
  // The burn length in seconds (parts counted), for the time scale's bar.
  double burnSeconds() const;
  bool overCd() const;
  // Longer than an 80-minute CD-R blank holds; `blankText` is what it
  // holds ("79:57").
  bool overBlank() const;
  static QString blankText();
  Confirmation confirmation() const;
  // Where the source browser opens: the user's music folder (the documents
  // folder when there is none).
  static QString musicFolder();

  // ---- the wizard's steps
  void nextClicked() override;
  void backClicked() override;

  // ---- the track list window
  void trackListNext();
  void trackListBack();
  void trackListCancel() { cancelClicked(); }
  // The window's close box: back to the wizard at its step.
  void trackListClosed();
  // Adds files at `row` (-1: at the end) once the runs before are done.
  void addFiles(const QStringList& paths, int row = -1);
  void cancelAdding();
  void deleteTracks(const std::set<int>& rows);
  void upOne(const std::set<int>& rows);
  void downOne(const std::set<int>& rows);
  void toTop(const std::set<int>& rows);
  void toBottom(const std::set<int>& rows);
  void setAlbumArtist(const QString& artist);
  void setAlbumTitle(const QString& title);
  void setCdText(bool on);
  void setGapless(bool on);
  // The track editor's Apply.
  void editTrack(int row, const QString& artist, const QString& title);

  void programArguments(const std::vector<std::string>& args) override;
  void processClicked() override;
  // Process after the warning about the blank (`blankAsked`).
  void processChecked(bool blankAsked);

  // How an adding run probes a file (tests give lengths of their own).
  tracklist::Prober prober = &tracklist::probeFile;

 signals:
  void trackListShownChanged(bool shown);
  void tracksChanged();
  void albumChanged();
  void addingStarted();
  void addingProgress(int number, int total, const QString& file);
  void addingFinished();

 protected:
  void ShowStep() override;
  int firstStep() const override { return 0; }
  void autoloaderListed(const frame::RobotNode* robot) override;
  void autoloaderWentOffline() override;
  void programStarted() override;

  // JobWizard.
  std::optional<std::vector<jobfile::Line>> jobLines(const frontends::JobSettings& job,
                                                     QString* error) const override;
  frontends::ProjectRead readProject(const std::filesystem::path& path, const QStringList& online,
                                     frontends::JobSettings& read) override;
  void projectRead(const frontends::ProjectRead& read, bool applied) override;
  int confirmationStep() const override { return 2; }
  bool mayOpenProject() const override { return !adding(); }

 private:
  struct AddingRequest {
    std::vector<tracklist::FileToAdd> files;
    int row = -1;
  };
  void showTrackList(bool shown);
  void queueAdding(std::vector<tracklist::FileToAdd> files, int row);
  void startNextAdding();
  void addingDone();
  void leftOutNotice(const std::vector<tracklist::LeftOut>& leftOut);
  void tracksEdited();
  // A change of the selected tracks from the track list window; none while
  // files are read.
  void changeTracks(void (tracklist::TrackList::*change)(const std::set<int>&),
                    const std::set<int>& rows);

  tracklist::TrackList tracks_;
  tracklist::AlbumSettings album_;
  bool trackListShown_ = false;
  std::deque<AddingRequest> pending_;
  std::unique_ptr<tracklist::AddingRun> addingRun_;
  int addingRow_ = -1;
  std::optional<tracklist::AudioProject> project_;
};

}  // namespace sorvik
