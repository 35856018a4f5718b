// DVD-Video layout; see dvd_video.h.
#include "devices/burnlib/image/dvd_video.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "devices/burnlib/image/dvd_ifo.h"
#include "platform/core/text.h"

namespace burn::image {

namespace fs = std::filesystem;

namespace {

// Changes the ASCII letters a to z and nothing else: 'v' (118) becomes 'V' (86), while digits, '_'
// and the bytes of multi-byte characters stay as they are.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

}  // namespace

// The VIDEO_TS files and their IFO addresses are settled before any other source folder is
// scanned, so a source that does not fit fails early. The tree lives in this call alone: the image
// has to keep for itself whatever it needs from it.
Result createDvdVideo(const DvdVideoParams& params, std::unique_ptr<Image>* image) {
  std::error_code ec;
  fs::path videoTs, audioTs;
  std::vector<fs::path> others;
  for (fs::directory_iterator it(params.source, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = upper(it->path().filename().string());
    if (name == "VIDEO_TS" && it->is_directory())
      videoTs = it->path();
    else if (name == "AUDIO_TS" && it->is_directory())
      audioTs = it->path();
    else
      others.push_back(it->path());
  }
  // The listing loop also ends when a step sets ec, so this test tells a complete listing from one
  // cut short by an error.
  if (ec)
    return Result::failure("DVD-Video source '" + params.source.string() +
                           "' cannot be listed: " + ec.message());
  if (videoTs.empty())
    return Result::failure("DVD-Video source '" + params.source.string() + "' has no VIDEO_TS");

  Tree tree;
  int item = 1;
  Tree::Node* video = nullptr;
  if (Result r = tree.addFolder(tree.root(), std::string_view("VIDEO_TS"), item++, &video); !r)
    return r;
  // Players look for upper-case names inside VIDEO_TS.
  std::vector<fs::path> videoFiles;
  for (fs::directory_iterator it(videoTs, ec), end; !ec && it != end; it.increment(ec))
    videoFiles.push_back(it->path());
  if (ec) return Result::failure("VIDEO_TS cannot be listed: " + ec.message());
  // Directory iteration has no defined order; sorting makes item numbers the same for the same
  // source.
  std::sort(videoFiles.begin(), videoFiles.end());
  std::map<std::string, VideoTsFile> byName;
  std::map<std::string, const Tree::Node*> nodes;
  for (const fs::path& p : videoFiles) {
    if (fs::is_directory(p, ec))
      return Result::failure("VIDEO_TS holds a folder: '" + p.string() + "'");
    const std::string name = upper(p.filename().string());
    // On a case-sensitive file system "a.ifo" and "A.IFO" can lie side by side, but both would
    // become the same upper-case name and map key here.
    if (byName.count(name))
      return Result::failure("VIDEO_TS holds two files named " + name + " but for case");
    Tree::Node* file = nullptr;
    if (Result r = tree.addFile(video, std::string_view(name), p, item++, &file); !r) return r;
    byName[name] = {p, file->size};
    nodes[name] = file;
  }
  std::map<std::string, std::uint32_t> sectors;
  if (Result r = placeVideoTsFiles(byName, &sectors); !r) return r;
  Tree::Node* audio = nullptr;
  if (Result r = tree.addFolder(tree.root(), std::string_view("AUDIO_TS"), item++, &audio); !r)
    return r;
  if (!audioTs.empty())
    if (Result r = tree.addDirectoryContents(audio, audioTs, item); !r) return r;
  std::sort(others.begin(), others.end());
  for (const fs::path& p : others) {
    const std::string name = p.filename().string();
    if (fs::is_directory(p, ec)) {
      Tree::Node* folder = nullptr;
      if (Result r = tree.addFolder(tree.root(), std::string_view(name), item++, &folder); !r)
        return r;
      if (Result r = tree.addDirectoryContents(folder, p, item); !r) return r;
    } else if (Result r = tree.addFile(tree.root(), std::string_view(name), p, item++); !r) {
      return r;
    }
  }

  VolumeInfo volume;
  volume.label = params.label;
  volume.publisherId = params.publisher;
  volume.applicationId = params.application;
  VolumeTime t = VolumeTime::now();
  t.year = params.year;
  t.month = params.month;
  t.day = params.day;
  t.hour = params.hour;
  t.minute = params.minute;
  t.second = params.second;
  t.centiseconds = params.millisecond / 10;
  volume.time = t;
  ImageOptions options;
  options.udf = true;
  options.dvdVideo = true;
  options.listEntries = true;  // a handful of files: the list costs nothing
  // The sectors count from VIDEO_TS.IFO and placedFiles counts from the first file data; the two
  // agree because placed files come before all others and VIDEO_TS.IFO itself is at 0. The lookup
  // needs nodes to be keyed by the same upper-case names as byName.
  for (const auto& [name, at] : sectors) options.placedFiles[nodes.at(name)] = at;
  return Image::create(tree, volume, options, image);
}

}  // namespace burn::image
