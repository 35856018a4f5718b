// Writing and reading the audio-CD job; see audio_cd_job.h.
#include "frontends/audio/audio_cd_job.h"

#include "frontends/common/carried_text.h"
#include "suite/audio_job.h"
#include "suite/job.h"

namespace tracklist {
namespace {

// Turns the audio wizard's track list and album settings into the lines of a burn job, and reads
// such a job back into a project. Both directions build on the shared job functions and add the
// audio part: album texts, the two CD options and the tracks. Writing stops at a track path the
// job file cannot carry, while reading skips unusable tracks and reports them. A separate check
// lists the texts that do not suit CD-Text.
std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

std::optional<std::vector<jobfile::Line>> audioJobLines(const frontends::JobSettings& settings,
                                                        const TrackList& tracks,
                                                        const AlbumSettings& album,
                                                        QString* error) {
  jobfile::Job job = frontends::jobOfSettings(settings, frontends::PageNumbers::Dropped);
  job.cdGapless = album.gapless;
  job.cdText = album.cdText;
  job.audioArtist = utf8(album.artist);
  job.audioTitle = utf8(album.title);
  QStringList uncarried;
  for (const Track& t : tracks.tracks()) {
    // Every path is checked before giving up, so that the message names all the offending tracks
    // at once.
    if (!frontends::jobFileCanCarryPath(t.file)) uncarried << t.file;
    job.audioTracks.push_back({utf8(t.file), utf8(t.artist), utf8(t.title)});
  }
  if (!uncarried.isEmpty()) {
    if (error)
      *error = QStringLiteral(
                   "These tracks cannot be written into a job file (a line break, '<' "
                   "or '|' in a name):\n") +
               uncarried.join(u'\n');
    return std::nullopt;
  }
  return frontends::jobLinesOf(job, jobfile::JobKind::BurnAudio, error);
}

// Each entry names the field and quotes its text, such as "Album title: ..."; an empty list means
// no problem was found. album.cdText is not consulted, so the caller decides whether the result
// matters.
QStringList cdTextProblems(const TrackList& tracks, const AlbumSettings& album) {
  QStringList problems;
  const auto check = [&](const QString& what, const QString& text) {
    if (!audiojob::cdTextProblem(utf8(text)).empty())
      problems << what + QStringLiteral(": ") + text;
  };
  check(QStringLiteral("Album artist"), album.artist);
  check(QStringLiteral("Album title"), album.title);
  for (int row = 0; row < tracks.count(); ++row) {
    check(trackCaption(row) + QStringLiteral(" artist"), tracks.at(row).artist);
    check(trackCaption(row) + QStringLiteral(" title"), tracks.at(row).title);
  }
  return problems;
}

frontends::ProjectRead readAudioProject(const std::filesystem::path& path,
                                        const QStringList& onlineAutoloaders,
                                        frontends::JobSettings& settings, AudioProject& project) {
  // Filled on the side while the lines are read, so that a job that is not applied leaves the
  // caller's project untouched.
  AudioProject read;
  read.album.cdText = false;  // only an OPTION line turns either on
  QStringList missing;
  const auto payload = [&](const jobfile::Line& line) {
    const QString value = QString::fromStdString(line.value);
    if (line.key == "AUDIOARTIST") {
      read.album.artist = trackText(value);
    } else if (line.key == "AUDIOTITLE") {
      read.album.title = trackText(value);
    } else if (line.key == "OPTION") {
      // Each option has a line of its own; other values are passed over here.
      if (value == u"CDTEXT") read.album.cdText = true;
      if (value == u"CDGAPLESS") read.album.gapless = true;
    } else if (line.key == "AUDIOPATH") {
      const auto track = audiojob::parseAudioPath(line.value);
      // A line that cannot be parsed has no path to show, so its raw value goes into the message
      // instead.
      const QString file = track ? QString::fromStdString(track->path) : value;
      if (!track || !frontends::sourceUsable(file)) {
        missing << file;
        // Skips this track only; the following lines are still read, and the project can load
        // without it.
        return;
      }
      read.files.push_back({file, std::pair{QString::fromStdString(track->artist),
                                            QString::fromStdString(track->title)}});
    }
  };
  frontends::ProjectRead result = frontends::readJobProject(path, jobfile::JobKind::BurnAudio,
                                                            onlineAutoloaders, settings, payload);
  // Looked at after readJobProject() because the payload callback fills the list during that call;
  // all skipped files share one message.
  if (!missing.isEmpty())
    result.messages.push_back({frontends::LoadProblem::SourceFile, missing.join(u'\n')});
  if (result.applied) project = std::move(read);
  return result;
}

}  // namespace tracklist
