// The audio-CD job: the wizard's settings, the track list and its album
// texts and options written as a "Burn Audio" job file, for the queue
// manager or as a saved project (".O3A", the same content under a name the
// user chose); and such a project read back.
//
// Reading follows the other job writers' project reader: a file of another
// kind of job changes nothing; otherwise every line is read, and what could
// not be taken (an autoloader that is not online, a label or track file
// that no longer exists) is named. The tracks are then added as files are
// added, each keeping the artist and title the job gave it; a track the
// list refuses takes its texts with it.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <vector>

#include "frontends/audio/track_adding.h"
#include "frontends/audio/track_list.h"
#include "frontends/common/job_project.h"
#include "frontends/common/job_settings.h"
#include "suite/jobfile.h"

namespace tracklist {

// What the track list window holds besides the tracks.
struct AlbumSettings {
  QString artist;
  QString title;
  bool cdText = true;
  bool gapless = false;
  bool operator==(const AlbumSettings&) const = default;
};

// The job's lines; nothing (with `error`) when a track cannot be carried.
std::optional<std::vector<jobfile::Line>> audioJobLines(const frontends::JobSettings& settings,
                                                        const TrackList& tracks,
                                                        const AlbumSettings& album,
                                                        QString* error = nullptr);

// Each text CD-Text cannot carry, as "Track03 title: ..." (the album's as
// "Album artist: ..."); empty when every one can.
QStringList cdTextProblems(const TrackList& tracks, const AlbumSettings& album);

struct AudioProject {
  AlbumSettings album;
  std::vector<FileToAdd> files;  // the tracks whose files are there, in order
};

// Reads a project or job file; `album` and `files` are filled only when the
// read was applied.
frontends::ProjectRead readAudioProject(const std::filesystem::path& path,
                                        const QStringList& onlineAutoloaders,
                                        frontends::JobSettings& settings, AudioProject& project);

}  // namespace tracklist
