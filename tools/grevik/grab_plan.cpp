// What Grevik makes of a disc (see grab_plan.h).
#include "tools/grevik/grab_plan.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/core/process.h"
#include "platform/core/text.h"

namespace grevik {

namespace fs = std::filesystem;

namespace {

// Returns the empty plan so that planGrab can refuse in one statement; a null `refusal` drops the
// reasons.
std::optional<Plan> refuse(Refusal* refusal, std::string info, std::string why) {
  if (refusal) *refusal = {std::move(info), std::move(why)};
  return std::nullopt;
}

}  // namespace

std::string waveBaseName(const fs::path& source) {
  std::string base = source.filename().string();
  if (source.has_extension()) base = source.stem().string();
  for (char& c : base) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and every UTF-8
    // letter beyond ASCII would become '_'.
    if (c == '|' || c == '=' || c == '<' || c == '>' || static_cast<unsigned char>(c) < 0x20)
      c = '_';
  }
  // A path ending in a slash has an empty file name.
  return base.empty() ? "Waves" : base;
}

fs::path waveFile(const fs::path& folder, const std::string& base, int n) {
  return folder / (base + "_" + std::to_string(n) + ".wav");
}

fs::path grabStaging(const fs::path& folder, pid_t pid) {
  return folder / (std::string(kStagingPrefix) + std::to_string(pid));
}

// Stale folders are collected first and deleted afterwards, so the folder is not changed while it
// is being listed. If it cannot be opened, the result is empty.
std::vector<fs::path> removeUnfinishedGrabs(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kStagingPrefix, 0) != 0) continue;
    const auto pid = plat::parseNumber<pid_t>(name.substr(std::strlen(kStagingPrefix)), 1);
    // A name without a valid process id after the prefix is left alone.
    if (pid && !plat::thisProgramRuns(*pid)) stale.push_back(it->path());
  }
  std::vector<fs::path> removed;
  for (const auto& staging : stale) {
    fs::remove_all(staging, ec);
    // A folder that could not be removed completely is not reported as removed.
    if (!ec) removed.push_back(staging);
  }
  return removed;
}

std::optional<Plan> planGrab(const tools::DiscRecord& record, const burn::Toc& toc,
                             const fs::path& source, Refusal* refusal) {
  // Tested before the blank check because the caller reads no table of contents for an empty
  // drive; its empty track list would otherwise be refused as "Blank".
  if (record.discType == burn::kDiscTypeEmpty) return refuse(refusal, "No disc", "no disc");
  if (record.blank || toc.tracks.empty())
    return refuse(refusal, "Blank", "the disc is blank: nothing to grab");
  if (toc.sessions > 1) {
    return refuse(refusal, "Multi-Session not supported",
                  "the disc has " + std::to_string(toc.sessions) + " sessions");
  }
  const auto audio = std::count_if(toc.tracks.begin(), toc.tracks.end(),
                                   [](const burn::TocTrack& t) { return t.mode == 0; });
  Plan plan;
  plan.tracks = toc.tracks;
  // The track list is not empty by now, so a count of 0 cannot match here.
  if (audio == static_cast<long>(toc.tracks.size())) {
    plan.kind = GrabKind::Waves;
    plan.base = waveBaseName(source);
    return plan;
  }
  if (audio > 0) {
    return refuse(refusal, "Disc",
                  "the disc mixes audio and data tracks: it is neither an audio CD nor an image");
  }
  // The extension matches in any letter case, so "disc.Mds" also gets a descriptor.
  const std::string extension = plat::upperCase(source.extension().string());
  if (extension == ".MDS") {
    plan.kind = GrabKind::MediaDescriptor;
    plan.image = source;
    plan.dataFile = fs::path(source).replace_extension(".mdf");
    return plan;
  }
  // Comes after the ".mds" branch, since a descriptor records an offset for each track and can
  // hold several.
  if (toc.tracks.size() > 1) {
    return refuse(
        refusal, "Multiple tracks not supported",
        "an ISO image holds one data track, the disc has " + std::to_string(toc.tracks.size()));
  }
  // An extension other than ".mds" is kept as given: "box_0" becomes "box_0.iso", while "box.img"
  // stays. The plan's kind is still its default, Image.
  plan.image = source.has_extension() ? source : fs::path(source.string() + ".iso");
  return plan;
}

}  // namespace grevik
