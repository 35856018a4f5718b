// The tracks of an audio CD as the audio burner and the queue manager read
// them: from an audio list file (".audiocd", one "AUDIOPATH=path" line per
// WAV file) or from the job file of an audio job, whose AUDIOPATH lines
// carry "path|artist|title" ("Burn Audio") or the path alone ("Copy Audio
// CD"), with the album's AUDIOARTIST and AUDIOTITLE and the OPTION lines.
//
// A '|' inside a path, an artist or a title cannot be told from the
// separators, and CD-Text carries only Western European letters in a
// bounded room: such a job is refused with a message naming what cannot be
// carried, never cut or guessed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "suite/jobfile.h"

namespace audiojob {

inline constexpr int kMaxTracks = 99;
// Two seconds of silence before a track, unless the job is gapless.
inline constexpr std::uint32_t kPauseSectors = 150;
// 80 minutes of CD-DA sectors: the longest audio CD.
inline constexpr std::uint64_t kMaxSectors = 360000;
// What an "80-minute" CD-R blank really holds: a little less than 80:00
// (about 359,850 sectors on the discs sold; the simulated one holds
// 359,846, taken here as the lower). A longer job is measured against the
// blank in the writer before it burns.
inline constexpr std::uint64_t kBlankCdSectors = 359846;
// The shortest CD-DA track a drive writes: 4 seconds, its pause not
// counted.
inline constexpr std::uint32_t kMinTrackSectors = 300;
// CD-Text: 253 packs of 12 characters per block, 3 of them for its size info.
inline constexpr int kCdTextPacks = 250;

struct Track {
  std::string path;
  std::string artist;
  std::string title;
};

struct AudioJob {
  std::vector<Track> tracks;
  std::string albumArtist;
  std::string albumTitle;
  bool cdText = false;       // OPTION=CDTEXT
  bool gapless = false;      // OPTION=CDGAPLESS
  bool emulate = false;      // OPTION=EMULATE: a test write only
  bool emulateBurn = false;  // OPTION=EMULATEBURN: a test write, then the burn
  bool verify = false;       // OPTION=VERIFY
};

// Splits an AUDIOPATH value into the path alone, or path, artist and title
// ("path|artist|title"); nothing, with `error` set, for any other number of
// '|' or an empty path.
std::optional<Track> parseAudioPath(std::string_view value, std::string* error = nullptr);

// The audio job of job-file lines (an audio list file reads the same way).
// Nothing, with `error` naming the line, when an AUDIOPATH line cannot be
// read or there is no track at all.
std::optional<AudioJob> audioJobOf(const std::vector<jobfile::Line>& lines,
                                   std::string* error = nullptr);
std::optional<AudioJob> readAudioJob(const std::filesystem::path& file,
                                     std::string* error = nullptr);

// ---- the length of an audio CD, one rule for every program that counts it
// CD-DA sectors of `bytes` of CD audio (a part sector counts whole).
inline std::uint64_t sectorsOf(std::uint64_t bytes) { return (bytes + 2351) / 2352; }
// CD-DA sectors of `cdFrames` 44.1 kHz stereo samples (588 a sector).
inline std::uint64_t sectorsOfFrames(std::uint64_t cdFrames) { return (cdFrames + 587) / 588; }
// The silence before track `index` (from 0): none before the first (it lies
// in the lead-in) and none on a gapless disc.
inline std::uint32_t pauseBefore(std::size_t index, bool gapless) {
  return index > 0 && !gapless ? kPauseSectors : 0;
}
// The disc's length in sectors: each track in whole sectors after its pause.
std::uint64_t discSectors(const std::vector<std::uint64_t>& trackFrames, bool gapless);
// Whether a length in sectors fits on an audio CD (80:00 itself does).
inline bool fitsOnCd(std::uint64_t sectors) { return sectors <= kMaxSectors; }
// "80:18": minutes and seconds of a length in sectors, a part second counted
// whole.
std::string minutesText(std::uint64_t sectors);
// "79:57": minutes and seconds a disc of `sectors` holds (a part second not
// counted).
std::string capacityText(std::uint64_t sectors);
// Whether a track of `cdFrames` samples is as long as a CD track must be.
inline bool longEnough(std::uint64_t cdFrames) {
  return sectorsOfFrames(cdFrames) >= kMinTrackSectors;
}
// Why a track of `cdFrames` is too short for a CD ("it plays 3.98 s; a CD
// track lasts at least 4 seconds"); empty when it is long enough.
std::string shortTrackText(std::uint64_t cdFrames);

// What keeps tracks of these lengths (CD samples each) off an audio CD:
// a track shorter than 4 seconds, or more than 80 minutes with the pauses;
// empty when they fit. `names` (one per track, or empty) name the tracks in
// the text. `sectors` (when given) gets the disc's length.
std::string lengthProblem(const std::vector<std::uint64_t>& trackFrames, bool gapless,
                          const std::vector<std::string>& names, std::uint64_t* sectors = nullptr);

// The sectors a blank disc holds by the disc-information tool's free space
// ("%.2f MB" of 2048-byte sectors), never more than the disc has although
// the MB were rounded.
std::uint64_t blankSectorsOfMb(double freeMb);
// Why `sectors` of sound do not go on a blank of `blankSectors`
// ("the tracks play 79:59 with their pauses; the blank holds 79:57"); empty
// when they fit.
std::string blankTooSmallText(std::uint64_t sectors, std::uint64_t blankSectors);

// What keeps the job from going on an audio CD: more than 99 tracks, a
// track whose file is no CD audio WAV file (read with its chunk layout), a
// track shorter than 4 seconds, more than 80 minutes with the pauses, or
// CD-Text that cannot be carried.
// Empty when it can be burned. `sectors` (when given) gets the disc's length
// in CD-DA sectors, pauses included. `keepGoing` (when given) is asked
// while the files are read; false ends the check with the answer "stopped".
std::string burnProblem(const AudioJob& job, std::uint64_t* sectors = nullptr,
                        const std::function<bool()>& keepGoing = {});

// Why a CD-Text field cannot be carried (a letter outside ISO 8859-1); empty
// when it can.
std::string cdTextProblem(std::string_view text);
// The CD-Text packs the job's texts take (titles and performers).
int cdTextPacks(const AudioJob& job);

}  // namespace audiojob
