// Reading and checking the tracks of an audio CD job.
#include "suite/audio_job.h"

#include "suite/job.h"
#include "suite/wav_file.h"

namespace audiojob {

namespace {

// The code points of UTF-8 text; nothing for a broken sequence.
std::optional<std::vector<std::uint32_t>> codePoints(std::string_view text) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte alone decides how many bytes follow; a stray continuation byte (0x80 to 0xBF)
    // or anything from 0xF8 up gives -1 and ends the reading.
    const int extra = c < 0x80             ? 0
                      : (c & 0xE0) == 0xC0 ? 1
                      : (c & 0xF0) == 0xE0 ? 2
                      : (c & 0xF8) == 0xF0 ? 3
                                           : -1;
    // The last byte of the sequence must still lie inside the text, so the loop below can index
    // without its own check: a lone 0xC3 at the end has i + 1 equal to the size and is refused.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // followers. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9, "é".
    std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Characters of a text as CD-Text stores them (one byte each).
std::size_t letters(std::string_view text) {
  // Text that is no valid UTF-8 is counted by its bytes, so a count always comes back; burnProblem
  // has refused such text before it counts packs.
  const auto points = codePoints(text);
  return points ? points->size() : text.size();
}

std::string trackName(std::size_t index, const Track& track) {
  return "track " + std::to_string(index + 1) + " (" + track.path + ")";
}

}  // namespace

std::optional<Track> parseAudioPath(std::string_view value, std::string* error) {
  // Starting with one empty part makes the number of parts the number of '|' plus one, and
  // "a.wav||" still yields three parts, with artist and title empty.
  std::vector<std::string> parts(1);
  for (char c : value) {
    if (c == '|')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  if (parts.size() != 1 && parts.size() != 3) {
    if (error) {
      *error = "the track line \"" + std::string(value) +
               "\" cannot be read: a file name, artist or title holds '|'";
    }
    return std::nullopt;
  }
  // Needed beside the count: "|artist|title" has its three parts and still no file.
  if (parts[0].empty()) {
    if (error) *error = "the track line \"" + std::string(value) + "\" names no file";
    return std::nullopt;
  }
  Track track{parts[0], {}, {}};
  if (parts.size() == 3) {
    track.artist = parts[1];
    track.title = parts[2];
  }
  return track;
}

// The first unreadable track ends the reading with nothing returned, so a caller never gets a job
// with some tracks left out.
std::optional<AudioJob> audioJobOf(const std::vector<jobfile::Line>& lines, std::string* error) {
  const jobfile::Job read = jobfile::readJob(lines).job;
  AudioJob job;
  for (const jobfile::AudioTrack& written : read.audioTracks) {
    // readJob keeps a line that is not a path, artist and title whole.
    if (written.path.find('|') != std::string::npos) {
      if (error)
        *error = "the track line \"" + written.path +
                 "\" cannot be read: a file name, artist or title holds '|'";
      return std::nullopt;
    }
    if (written.path.empty()) {
      if (error) *error = "a track line names no file";
      return std::nullopt;
    }
    job.tracks.push_back({written.path, written.artist, written.title});
  }
  job.albumArtist = read.audioArtist;
  job.albumTitle = read.audioTitle;
  job.cdText = read.cdText;
  job.gapless = read.cdGapless;
  // Both flags come from one emulation value, so at most one of them is ever set.
  job.emulate = read.emulation == jobfile::Emulation::EmulateOnly;
  job.emulateBurn = read.emulation == jobfile::Emulation::EmulateBeforeBurning;
  job.verify = read.verify;
  if (job.tracks.empty()) {
    if (error) *error = "the job names no audio track";
    return std::nullopt;
  }
  return job;
}

std::optional<AudioJob> readAudioJob(const std::filesystem::path& file, std::string* error) {
  const auto lines = jobfile::load(file, error);
  if (!lines) return std::nullopt;
  return audioJobOf(*lines, error);
}

std::string cdTextProblem(std::string_view text) {
  const auto points = codePoints(text);
  if (!points) return "\"" + std::string(text) + "\" is no readable text";
  for (std::uint32_t cp : *points) {
    // What passes is 0x20 to 0x7E and 0xA0 to 0xFF: "é" (0xE9) does, "€" (0x20AC), a tab or a line
    // feed does not. Empty text never enters the loop and is accepted.
    if (cp > 0xFF || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
      return "CD-Text cannot carry \"" + std::string(text) +
             "\": it holds a character outside the Western European letters";
    }
  }
  return {};
}

int cdTextPacks(const AudioJob& job) {
  // One block of titles and one of performers; each text ends with a zero.
  std::uint64_t titles = letters(job.albumTitle) + 1, performers = letters(job.albumArtist) + 1;
  for (const Track& t : job.tracks) {
    titles += letters(t.title) + 1;
    performers += letters(t.artist) + 1;
  }
  // Titles and performers are rounded up to whole packs separately, since they do not share a
  // pack: 120 characters take 10 packs, 121 take 11.
  return static_cast<int>((titles + 11) / 12 + (performers + 11) / 12);
}

// Each track is rounded up to whole sectors by itself, so the sum can exceed what the joined sound
// would take. Two tracks of 176400 samples make 300 + 150 + 300 = 750 sectors, or 600 when
// gapless.
std::uint64_t discSectors(const std::vector<std::uint64_t>& trackFrames, bool gapless) {
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < trackFrames.size(); ++i)
    total += pauseBefore(i, gapless) + sectorsOfFrames(trackFrames[i]);
  return total;
}

std::string minutesText(std::uint64_t sectors) {
  // Rounding up keeps a refused length from reading like the limit: 360000 sectors give 80:00,
  // 360001 already 80:01.
  const std::uint64_t seconds = (sectors + 74) / 75;
  const std::uint64_t minutes = seconds / 60;
  std::string text = (minutes < 10 ? "0" : "") + std::to_string(minutes) + ":";
  text += (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
  return text;
}

std::string capacityText(std::uint64_t sectors) {
  // Rounding down never promises more than the disc has: 359846 sectors are 4797 whole seconds,
  // 79:57.
  const std::uint64_t seconds = sectors / 75;
  const std::uint64_t minutes = seconds / 60;
  std::string text = (minutes < 10 ? "0" : "") + std::to_string(minutes) + ":";
  text += (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
  return text;
}

std::string shortTrackText(std::uint64_t cdFrames) {
  if (longEnough(cdFrames)) return {};
  // Hundredths of a second, cut: a track of 299 sectors plays "3.98 s".
  const std::uint64_t hundredths = sectorsOfFrames(cdFrames) * 100 / 75;
  // The extra zero keeps two decimals: 227 sectors are 302 hundredths, written "3.02", not "3.2".
  // Cutting also means a track that is too short never reads "4.00".
  const std::uint64_t part = hundredths % 100;
  return "it plays " + std::to_string(hundredths / 100) + (part < 10 ? ".0" : ".") +
         std::to_string(part) + " s; a CD track lasts at least 4 seconds";
}

std::string lengthProblem(const std::vector<std::uint64_t>& trackFrames, bool gapless,
                          const std::vector<std::string>& names, std::uint64_t* sectors) {
  const std::uint64_t total = discSectors(trackFrames, gapless);
  // Set before any check, so the caller has the length even when the tracks are refused.
  if (sectors) *sectors = total;
  for (std::size_t i = 0; i < trackFrames.size(); ++i) {
    if (const std::string why = shortTrackText(trackFrames[i]); !why.empty()) {
      return "track " + std::to_string(i + 1) +
             (i < names.size() ? " (" + names[i] + ")" : std::string()) + ": " + why;
    }
  }
  if (!fitsOnCd(total)) {
    return "the tracks play " + minutesText(total) +
           " with their pauses; an audio CD holds at most 80:00";
  }
  return {};
}

std::uint64_t blankSectorsOfMb(double freeMb) {
  // The answer's MB are rounded to two decimals: up to 0.005 MB (2.56
  // sectors) more than the disc has.
  const double sectors = (freeMb - 0.005) * 512.0;
  // One MB is 512 sectors of 2048 bytes. A disc of 359846 sectors is shown as 702.82 MB, which
  // gives 702.815 * 512, cut to 359841. Zero or less must not reach the cast, as a negative double
  // has no defined unsigned value.
  return sectors > 0 ? static_cast<std::uint64_t>(sectors) : 0;
}

std::string blankTooSmallText(std::uint64_t sectors, std::uint64_t blankSectors) {
  // The need is rounded up and the room down, so the two times differ even when one sector is
  // missing: 359847 against 359846 reads 79:58 against 79:57.
  if (sectors <= blankSectors) return {};
  return "the tracks play " + minutesText(sectors) + " with their pauses; the blank holds " +
         capacityText(blankSectors);
}

// Checks run from the track count over the files and the disc's length to CD-Text, and the first
// problem found is the answer. `sectors` is written only once every file has passed, so an earlier
// return leaves it untouched.
std::string burnProblem(const AudioJob& job, std::uint64_t* sectors,
                        const std::function<bool()>& keepGoing) {
  if (job.tracks.empty()) return "the job names no audio track";
  if (job.tracks.size() > kMaxTracks) {
    return "an audio CD holds at most 99 tracks, the job has " + std::to_string(job.tracks.size());
  }
  std::vector<std::uint64_t> frames;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < job.tracks.size(); ++i) {
    std::string error;
    const auto layout = wav::readLayout(job.tracks[i].path, &error, keepGoing);
    // Asked before the layout is looked at, so that a stop during the read is answered with
    // "stopped" and not with a complaint about the file.
    if (keepGoing && !keepGoing()) return "stopped";
    if (!layout) return trackName(i, job.tracks[i]) + ": " + error;
    if (const std::string why = wav::cdAudioProblem(*layout); !why.empty())
      return trackName(i, job.tracks[i]) + ": " + why;
    // Without this an empty track would be reported further down as one that plays 0.00 s.
    if (wav::cdAudioBytes(*layout) == 0) return trackName(i, job.tracks[i]) + " holds no sound";
    // lengthProblem counts in samples, not bytes; `frames` and `names` grow together so that their
    // indexes match.
    frames.push_back(wav::cdAudioBytes(*layout) / wav::kCdFrameBytes);
    names.push_back(job.tracks[i].path);
  }
  if (std::string why = lengthProblem(frames, job.gapless, names, sectors); !why.empty())
    return why;
  // Texts that cannot be carried do not hold up a job that writes no CD-Text.
  if (!job.cdText) return {};
  for (const std::string* text : {&job.albumArtist, &job.albumTitle}) {
    if (std::string why = cdTextProblem(*text); !why.empty()) return why;
  }
  for (const Track& t : job.tracks) {
    for (const std::string* text : {&t.artist, &t.title}) {
      if (std::string why = cdTextProblem(*text); !why.empty()) return why;
    }
  }
  // Every text has decoded by now, so the count is of characters, not bytes. Exactly kCdTextPacks
  // still fits.
  if (const int packs = cdTextPacks(job); packs > kCdTextPacks) {
    return "the artists and titles need " + std::to_string(packs) +
           " CD-Text packs; a disc holds " + std::to_string(kCdTextPacks);
  }
  return {};
}

}  // namespace audiojob
