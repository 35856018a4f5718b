// The track list window's actions on the audio-CD wizard's owner: adding
// files (one adding run at a time, the next request waiting for it), the
// moves, deletions and texts, and the files of the program's arguments.
#include "frontends/audio/wizard/audio_cd_wizard.h"

namespace sorvik {

namespace tl = tracklist;

void AudioCdWizard::addFiles(const QStringList& paths, int row) {
  std::vector<tl::FileToAdd> files;
  for (const QString& path : paths) files.push_back({path, std::nullopt});
  queueAdding(std::move(files), row);
}

// Arguments that name files become tracks at the end of the list; an
// option ("--name value", or a lone "-x") and its value are no file. Without
// files nothing changes.
void AudioCdWizard::programArguments(const std::vector<std::string>& args) {
  QStringList files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) == 0 && arg.size() > 2)
      ++i;  // its value
    else if (!arg.empty() && arg[0] != '-')
      files << QString::fromStdString(arg);
  }
  if (!files.isEmpty()) addFiles(files);
}

void AudioCdWizard::queueAdding(std::vector<tl::FileToAdd> files, int row) {
  if (files.empty()) return;
  pending_.push_back({std::move(files), row});
  if (!addingRun_) startNextAdding();
}

void AudioCdWizard::startNextAdding() {
  AddingRequest request = std::move(pending_.front());
  pending_.pop_front();
  addingRow_ = request.row;
  addingRun_ = std::make_unique<tl::AddingRun>(std::move(request.files),
                                               tl::kMaxTracks - tracks_.count(), prober);
  connect(addingRun_.get(), &tl::AddingRun::progress, this, &AudioCdWizard::addingProgress);
  connect(addingRun_.get(), &tl::AddingRun::finished, this, &AudioCdWizard::addingDone);
  addingRun_->start();
  emit addingStarted();
  ShowStep();
}

void AudioCdWizard::cancelAdding() {
  pending_.clear();
  if (addingRun_) addingRun_->cancel();
}

// The run's accepted files go in where they were dropped, in their order;
// then one message names every file left out.
void AudioCdWizard::addingDone() {
  const std::unique_ptr<tl::AddingRun> run = std::move(addingRun_);
  int row = addingRow_ < 0 || addingRow_ > tracks_.count() ? tracks_.count() : addingRow_;
  std::vector<tl::LeftOut> leftOut = run->leftOut();
  for (const tl::Track& track : run->accepted()) {
    if (tracks_.insert(row, track))
      ++row;
    else
      leftOut.push_back(
          {track.file, QStringLiteral("the list holds 99 tracks, an audio CD's most")});
  }
  emit tracksChanged();
  emit addingFinished();
  leftOutNotice(leftOut);
  if (!pending_.empty())
    startNextAdding();
  else
    ShowStep();
}

void AudioCdWizard::leftOutNotice(const std::vector<tl::LeftOut>& leftOut) {
  if (leftOut.empty()) return;
  const wizard::Texts& t = texts();
  const QString waveText =
      t.own("Step2.Popup.WaveFormat.Text",
            "Sorry, this version supports wave files in 44100 sample rate with 16 bits only.");
  QStringList lines;
  for (const tl::LeftOut& file : leftOut) {
    QString why = file.why;
    if (file.waveFormat) why = waveText + QStringLiteral(" (") + file.why + u')';
    lines << file.file + QStringLiteral(":\n    ") + why;
  }
  const QString text = (leftOut.size() == 1 ? QStringLiteral("This file was not added:\n\n")
                                            : QStringLiteral("These files were not added:\n\n")) +
                       lines.join(u'\n');
  notify({wizard::Notice::Kind::Warning,
          t.own("Step2.Popup.WaveFormat.Title", "Attention:"),
          text,
          wizard::Notice::Choice::Ok,
          {}});
}

void AudioCdWizard::tracksEdited() {
  emit tracksChanged();
  ShowStep();
}

void AudioCdWizard::changeTracks(void (tracklist::TrackList::*change)(const std::set<int>&),
                                 const std::set<int>& rows) {
  if (adding()) return;
  (tracks_.*change)(rows);
  tracksEdited();
}

void AudioCdWizard::deleteTracks(const std::set<int>& rows) {
  changeTracks(&tracklist::TrackList::remove, rows);
}

void AudioCdWizard::upOne(const std::set<int>& rows) {
  changeTracks(&tracklist::TrackList::upOne, rows);
}

void AudioCdWizard::downOne(const std::set<int>& rows) {
  changeTracks(&tracklist::TrackList::downOne, rows);
}

void AudioCdWizard::toTop(const std::set<int>& rows) {
  changeTracks(&tracklist::TrackList::toTop, rows);
}

void AudioCdWizard::toBottom(const std::set<int>& rows) {
  changeTracks(&tracklist::TrackList::toBottom, rows);
}

void AudioCdWizard::editTrack(int row, const QString& artist, const QString& title) {
  tracks_.setTexts(row, artist, title);
  tracksEdited();
}

void AudioCdWizard::setAlbumArtist(const QString& artist) {
  album_.artist = tl::trackText(artist);
  emit albumChanged();
}

void AudioCdWizard::setAlbumTitle(const QString& title) {
  album_.title = tl::trackText(title);
  emit albumChanged();
}

void AudioCdWizard::setCdText(bool on) {
  album_.cdText = on;
  emit albumChanged();
  ShowStep();
}

void AudioCdWizard::setGapless(bool on) {
  album_.gapless = on;
  emit albumChanged();
  emit tracksChanged();  // the burn length follows
}

}  // namespace sorvik
