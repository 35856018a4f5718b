// The track list; see track_list.h.
#include "frontends/audio/track_list.h"

#include <algorithm>
#include <array>

#include "suite/audio_job.h"

namespace tracklist {

// Two digits are the least width: row 0 gives "Track01", row 98 "Track99".
QString trackCaption(int row) {
  return QStringLiteral("Track%1").arg(row + 1, 2, 10, QLatin1Char('0'));
}

// Minutes are not carried into hours: 4780 s give "79:40", 6000 s "100:00".
QString durationText(int seconds) {
  return QStringLiteral("%1:%2")
      .arg(seconds / 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A "|" separates the fields of a job's AUDIOPATH line and a line break would end it, so neither
// may stay in a text.
QString trackText(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    if (c == u'|')
      c = u'/';
    else if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
      c = u' ';
  }
  return out;
}

bool TrackList::insert(int row, Track track) {
  if (full()) return false;
  // A row out of range is moved to the nearest end: -1 inserts first, a large one appends.
  row = std::clamp(row, 0, count());
  tracks_.insert(tracks_.begin() + row, std::move(track));
  return true;
}

void TrackList::remove(const std::set<int>& rows) {
  // From the highest row down, so that an erase does not shift the rows still to go.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it >= 0 && *it < count()) tracks_.erase(tracks_.begin() + *it);
}

void TrackList::setTexts(int row, const QString& artist, const QString& title) {
  if (row < 0 || row >= count()) return;
  tracks_[std::size_t(row)].artist = trackText(artist);
  tracks_[std::size_t(row)].title = trackText(title);
}

void TrackList::upOne(const std::set<int>& selected) {
  // Runs downwards so that a selected block stays together: {1, 2} turns ABC into BAC, then BCA.
  // downOne runs the other way for the same reason.
  for (int row = 1; row < count(); ++row)
    if (selected.count(row)) std::swap(tracks_[std::size_t(row) - 1], tracks_[std::size_t(row)]);
}

void TrackList::downOne(const std::set<int>& selected) {
  for (int row = count() - 2; row >= 0; --row)
    if (selected.count(row)) std::swap(tracks_[std::size_t(row)], tracks_[std::size_t(row) + 1]);
}

void TrackList::toTop(const std::set<int>& selected) { gather(selected, true); }

void TrackList::toBottom(const std::set<int>& selected) { gather(selected, false); }

// Splits the tracks in list order, so each part keeps its own order: {1, 3} of ABCDE gives BD and
// ACE.
void TrackList::gather(const std::set<int>& selected, bool first) {
  std::vector<Track> chosen, others;
  for (int row = 0; row < count(); ++row)
    (selected.count(row) ? chosen : others).push_back(std::move(tracks_[std::size_t(row)]));
  tracks_.clear();
  for (auto* part : first ? std::array{&chosen, &others} : std::array{&others, &chosen})
    for (Track& t : *part) tracks_.push_back(std::move(t));
}

int TrackList::totalSeconds() const {
  int total = 0;
  for (const Track& t : tracks_) total += t.seconds;
  return total;
}

std::uint64_t TrackList::burnSectors(bool gapless) const {
  std::vector<std::uint64_t> frames;
  // Handed over track by track, not as a sum, since each track takes whole sectors.
  for (const Track& t : tracks_) frames.push_back(t.cdFrames);
  return audiojob::discSectors(frames, gapless);
}

bool TrackList::burnable(bool gapless) const {
  return count() > 0 && audiojob::fitsOnCd(burnSectors(gapless));
}

bool TrackList::longerThanBlank(bool gapless) const {
  // Stricter than burnable(): 359,847 to 360,000 sectors are too long for the blank but still fit
  // an audio CD.
  return burnSectors(gapless) > audiojob::kBlankCdSectors;
}

}  // namespace tracklist
