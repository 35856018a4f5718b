// What Grevik makes of the disc in the drive: a data disc becomes an ISO
// image (2048-byte sectors) at the path given, or, for a path ending in
// ".mds", the sector data in the ".mdf" beside it described by the ".mds";
// an audio CD always becomes WAV files in the suite's temporary folder
// ("<base>_<n>.wav"), whatever the path asked for. A disc that cannot be
// grabbed is refused before anything is written.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "devices/burnlib/burn.h"
#include "tools/common/disc_probe.h"

namespace grevik {

enum class GrabKind { Image, MediaDescriptor, Waves };

struct Plan {
  GrabKind kind = GrabKind::Image;
  std::filesystem::path image;     // the ISO image, or the ".mds"
  std::filesystem::path dataFile;  // the ".mdf" of a media descriptor
  std::string base;                // the WAV files' base name
  std::vector<burn::TocTrack> tracks;
};

struct Refusal {
  std::string info;  // the final record's detail
  std::string why;   // the log line
};

// The plan for the probed disc and its table of contents, or the refusal.
// `source` is the path the caller gave: without an extension the image is
// that path with ".iso".
std::optional<Plan> planGrab(const tools::DiscRecord& record, const burn::Toc& toc,
                             const std::filesystem::path& source, Refusal* refusal);

// The WAV base name of a source path: its file name without the extension,
// with the characters a job line cannot carry ('|', '=', '<', '>', control
// characters) turned into '_'; "Waves" for an empty name.
std::string waveBaseName(const std::filesystem::path& source);

// "<temp>/<base>_<n>.wav".
std::filesystem::path waveFile(const std::filesystem::path& folder, const std::string& base, int n);

// The staging folder of the grab of process `pid` in `folder`; a grab's
// WAV files take their names only once all are written there. The staging
// folders of grabs whose process is no longer a live grabber (killed midway;
// its id now free, or another program's) are removed, at every start and
// before every grab; a running grab's folder stays. Returns those removed.
inline constexpr const char* kStagingPrefix = ".grab-";
std::filesystem::path grabStaging(const std::filesystem::path& folder, pid_t pid);
std::vector<std::filesystem::path> removeUnfinishedGrabs(const std::filesystem::path& folder);

}  // namespace grevik
