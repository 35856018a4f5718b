// The track list of an audio CD, without widgets: up to 99 tracks in disc
// order, each with its play length as the readers count it (the Duration
// the list shows), its length as the disc takes it (CD samples, never fewer
// than decoding makes), its artist, title and file; the moves and deletions
// of the list's buttons; and the totals.
//
// Two lengths are kept apart on purpose: the total the list shows is the
// sum of the Durations, as users read it off their players; whether the
// tracks fit on the disc is decided by the burn length, the suite's one
// rule (whole sectors and the pauses between tracks, suite/audio_job.h),
// so a list the wizard lets through is never refused by the queue manager.
#pragma once

#include <QString>
#include <cstdint>
#include <set>
#include <vector>

namespace tracklist {

inline constexpr int kMaxTracks = 99;
// The longest audio CD in seconds (80:00).
inline constexpr int kCdSeconds = 80 * 60;

struct Track {
  QString file;  // full path
  QString artist;
  QString title;
  int seconds = 0;             // the Duration
  std::uint64_t cdFrames = 0;  // 44.1 kHz stereo samples on the disc
  bool operator==(const Track&) const = default;
};

// "Track07" for row 6.
QString trackCaption(int row);
// "04:30", minutes and seconds.
QString durationText(int seconds);
// A text as the list keeps an artist or title: '|' (the job line's
// separator) becomes '/', every other control character a blank.
QString trackText(const QString& text);

class TrackList {
 public:
  int count() const { return static_cast<int>(tracks_.size()); }
  bool full() const { return count() >= kMaxTracks; }
  const Track& at(int row) const { return tracks_[static_cast<std::size_t>(row)]; }
  const std::vector<Track>& tracks() const { return tracks_; }

  // Inserts at `row` (at the end when row is the count or beyond); false,
  // and nothing changes, when the list holds 99 tracks.
  bool insert(int row, Track track);
  void remove(const std::set<int>& rows);
  void clear() { tracks_.clear(); }
  void setTexts(int row, const QString& artist, const QString& title);

  // The moves of the list's buttons, each on the selected rows; afterwards
  // no row is selected.
  // Up One: from the second row to the last, each selected row swaps with
  // the row above it (also when that one is selected too).
  void upOne(const std::set<int>& selected);
  // Down One: from the second-last row to the first, each selected row
  // swaps with the row below it.
  void downOne(const std::set<int>& selected);
  // To Top / To Bottom: the selected rows, in their order, go to the top
  // (the bottom).
  void toTop(const std::set<int>& selected);
  void toBottom(const std::set<int>& selected);

  // The sum of the Durations, in seconds.
  int totalSeconds() const;
  // The disc's length in CD-DA sectors, pauses included.
  std::uint64_t burnSectors(bool gapless) const;
  // At least one track, and the burn length fits on an audio CD.
  bool burnable(bool gapless) const;
  // Longer than an 80-minute CD-R blank really holds (about 79:57): a
  // smaller blank refuses the job before it burns.
  bool longerThanBlank(bool gapless) const;

 private:
  void gather(const std::set<int>& selected, bool first);

  std::vector<Track> tracks_;
};

}  // namespace tracklist
