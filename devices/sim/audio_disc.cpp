// Audio CDs in the simulated world (see audio_disc.h).
#include "devices/sim/audio_disc.h"

#include <algorithm>

#include "platform/core/text.h"

namespace sim {

namespace {

// Keeps a disc's CD-Text in a Medium's otherSections and turns the audio tracks into readable
// lines. cdTextOf and setCdText are the two directions over the same section, and describeAudio
// uses the former to put names beside the track times. All of it works on a Medium in memory, so a
// change lasts only once the caller writes that medium out.
constexpr const char* kSection = "CdText";

// CD audio runs at 75 sectors a second, so 10000 sectors are 133 seconds and 25 frames, shown as
// 02:13:25.
std::string msf(std::uint32_t sectors) {
  return plat::format("%02u:%02u:%02u", sectors / 75 / 60, sectors / 75 % 60, sectors % 75);
}

}  // namespace

CdText cdTextOf(const Medium& medium) {
  CdText text;
  for (const auto& section : medium.otherSections) {
    if (!plat::equalsNoCase(section.name, kSection)) continue;
    // The first entry with the key wins, and a missing key gives an empty string.
    const auto value = [&](const std::string& key) {
      for (const auto& [k, v] : section.entries)
        if (plat::equalsNoCase(k, key)) return v;
      return std::string();
    };
    text.artist = value("Artist");
    text.title = value("Title");
    // One pair is added per track even when both texts are empty, so text.tracks[i] belongs to
    // medium.tracks[i].
    for (std::size_t n = 1; n <= medium.tracks.size(); ++n) {
      const std::string track = "Track" + std::to_string(n);
      text.tracks.emplace_back(value(track + "Artist"), value(track + "Title"));
    }
  }
  return text;
}

void setCdText(Medium& medium, const CdText& text) {
  auto& sections = medium.otherSections;
  // Old sections go first, so an empty text leaves none behind and a new one is never a duplicate.
  sections.erase(std::remove_if(sections.begin(), sections.end(),
                                [](const auto& s) { return plat::equalsNoCase(s.name, kSection); }),
                 sections.end());
  if (text.empty()) return;
  Medium::OtherSection section{kSection, {{"Artist", text.artist}, {"Title", text.title}}};
  for (std::size_t i = 0; i < text.tracks.size(); ++i) {
    const std::string track = "Track" + std::to_string(i + 1);
    section.entries.emplace_back(track + "Artist", text.tracks[i].first);
    section.entries.emplace_back(track + "Title", text.tracks[i].second);
  }
  sections.push_back(std::move(section));
}

std::vector<std::string> describeAudio(const Medium& medium) {
  std::vector<std::string> lines;
  const CdText text = cdTextOf(medium);
  std::uint32_t previousEnd = 0;
  for (std::size_t i = 0; i < medium.tracks.size(); ++i) {
    const Track& t = medium.tracks[i];
    if (!isAudioTrack(t)) {
      // A data track gets no line, but its end still counts for the pause of the track after it.
      previousEnd = t.end;
      continue;
    }
    // The first track shows a fixed pause of 150 sectors, 00:02:00. For later ones the min keeps
    // the unsigned subtraction from wrapping: start 1000 after an end of 1200 gives 0.
    std::string line =
        plat::format("Audio track %d: %s long, pause before %s", t.number, msf(t.length()).c_str(),
                     msf(i == 0 ? 150 : t.start - std::min(t.start, previousEnd)).c_str());
    if (i < text.tracks.size() &&
        !(text.tracks[i].first.empty() && text.tracks[i].second.empty())) {
      line += ", \"" + text.tracks[i].second + "\" by " + text.tracks[i].first;
    }
    lines.push_back(line);
    previousEnd = t.end;
  }
  if (!lines.empty() && !text.empty())
    lines.insert(lines.begin(), "CD-Text: \"" + text.title + "\" by " + text.artist);
  return lines;
}

}  // namespace sim
