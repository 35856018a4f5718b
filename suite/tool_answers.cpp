// The tools' answer readers; see tool_answers.h.
#include "suite/tool_answers.h"

#include <charconv>
#include <system_error>

#include "platform/core/text.h"

namespace suite {
namespace {

// Turns the result and info fields of a tool's answer into typed values. The readers split info
// into lines here and then decide by the result word and by what stands on which line. Text that
// fits no known form gives an empty optional, an empty string or the kind Other, and no exception
// is thrown for it. The functions share no state, so they can be called in any order. The split
// yields at least one line, an empty one for empty text, which is why callers may use front()
// unchecked.
std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    // Text ending in a newline gives a last empty line: "a\n" becomes "a" and "".
    lines.emplace_back(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// A decimal number at the start of the text, read the same in every locale.
std::optional<double> number(std::string_view text) {
  double n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Characters after the number are ignored, but leading blanks are not skipped, so " 12" fails.
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return n;
}

// "4489.25 MB": the free space of a blank disc.
std::optional<double> freeSpace(std::string_view line) {
  constexpr std::string_view kUnit = " MB";
  // The <= also turns away a bare " MB", which has no number in front of the unit.
  if (line.size() <= kUnit.size() || line.substr(line.size() - kUnit.size()) != kUnit)
    return std::nullopt;
  return number(line.substr(0, line.size() - kUnit.size()));
}

constexpr std::string_view kUsedSpace = "Used Space=";

}  // namespace

std::string answerDevice(std::string_view device, std::string_view info) {
  // A name below 31 characters cannot have been cut, so info is not consulted.
  if (device.size() < 31) return std::string(device);
  const std::size_t start = info.find_last_of('\n');
  const std::string_view last = start == std::string_view::npos ? info : info.substr(start + 1);
  // The last line counts only if it is longer than the field and begins with it; otherwise it is
  // some other text and the field stands.
  if (last.size() > device.size() && last.substr(0, device.size()) == device)
    return std::string(last);
  return std::string(device);
}

std::string libraryNotStartedInfo() { return "System\n" + std::string(kLibraryNotStarted); }

std::string faultNotTheDiscs(std::string_view info) {
  const std::vector<std::string> lines = linesOf(info);
  if (lines.empty()) return {};
  if (lines[0] == "System" && lines.size() > 1 && lines[1] == kLibraryNotStarted)
    return "the burning library did not start";
  // Unlike the "System" case, "Source" alone is enough; the second line only adds the reason when
  // there is one.
  if (lines[0] == "Source")
    return lines.size() > 1 && !lines[1].empty() ? "its source cannot be read: " + lines[1]
                                                 : std::string("its source cannot be read");
  return {};
}

bool isFinalAnswer(Tool tool, std::string_view result) {
  return tool == Tool::Testrel || result == "OK" || result == "Error";
}

std::optional<DiscInfo> readDiscInfo(std::string_view result, std::string_view info) {
  DiscInfo disc;
  const std::vector<std::string> lines = linesOf(info);
  // "Empty" and "Error" are settled before the line count is checked, as they need no second line.
  if (result == "Empty") {
    disc.kind = DiscInfo::Kind::Empty;
    return disc;
  }
  if (result == "Error") {
    disc.kind = DiscInfo::Kind::Error;
    disc.error = lines.front();
    return disc;
  }
  if (result.empty() || lines.size() < 2) return std::nullopt;
  disc.discType = std::string(result);
  // A recorded disc: its label (whatever it reads, "Blank" too) on the first
  // line, the used space on the second.
  if (lines[1].rfind(kUsedSpace, 0) == 0) {
    disc.kind = DiscInfo::Kind::Recorded;
    disc.volumeLabel = lines[0];
    // An unreadable amount counts as 0 and the disc stays Recorded, whereas a blank disc with
    // unreadable free space is rejected below.
    disc.usedMb = number(std::string_view(lines[1]).substr(kUsedSpace.size())).value_or(0);
    // Starts after the label and the used space, so a disc whose label is "Audio track" does not
    // set the flag.
    for (std::size_t i = 2; i < lines.size(); ++i) {
      disc.audioTracks = disc.audioTracks || lines[i] == "Audio track";
      disc.multipleTracks = disc.multipleTracks || lines[i] == "Multiple tracks";
    }
    return disc;
  }
  const std::optional<double> free = freeSpace(lines[1]);
  // Both lines must fit: "Blank" first, then an amount such as "702.83 MB".
  if (lines[0] != "Blank" || !free) return std::nullopt;
  disc.kind = DiscInfo::Kind::Blank;
  disc.freeMb = *free;
  return disc;
}

GrabAnswer readGrabAnswer(std::string_view result, std::string_view info) {
  GrabAnswer answer;
  const std::vector<std::string> lines = linesOf(info);
  if (result == "Progress") {
    answer.kind = GrabAnswer::Kind::Progress;
    // A first line without a number reads as 0 percent.
    answer.percent = plat::leadingNumber<int>(lines.front()).value_or(0);
  } else if (result == "OK") {
    // WAV files: "Waves" and a base name on the line after it; any other
    // answer names the image, whatever its name reads.
    if (lines.size() >= 2 && lines[0] == "Waves" && !lines[1].empty()) {
      answer.kind = GrabAnswer::Kind::Waves;
      answer.wavesBase = lines[1];
    } else {
      // An image named "Waves" lands here as long as no non-empty second line follows it.
      answer.kind = GrabAnswer::Kind::Image;
      answer.image = lines.front();
    }
  } else if (result == "Error") {
    answer.kind = GrabAnswer::Kind::Error;
    answer.detail = std::string(info);
    answer.multiSession = info.find("Multi-Session not supported") != std::string_view::npos;
  }
  return answer;
}

std::vector<std::filesystem::path> grabbedWaves(const std::filesystem::path& folder,
                                                const std::string& base) {
  std::vector<std::filesystem::path> files;
  // Counting ends at the first missing number: with _1, _2 and _4 present, two files are returned.
  // A failed lookup goes into ec and ends the list in the same way.
  for (int n = 1;; ++n) {
    std::filesystem::path file = folder / (base + "_" + std::to_string(n) + ".wav");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) break;
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace suite
