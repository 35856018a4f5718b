// The checks of an image before it is burned; see image_to_burn.h.
#include "suite/image_to_burn.h"

#include <algorithm>

#include "devices/burnlib/image/disc_reader.h"
#include "platform/core/files.h"
#include "platform/core/regular_file.h"
#include "platform/core/text.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxDescriptorBytes = 1 << 20;

// Lets each check report and leave in one statement; `why` may be null when the caller wants no
// reason.
std::optional<ImageToBurn> refuse(std::string* why, const std::string& text) {
  if (why) *why = text;
  return std::nullopt;
}

std::optional<ImageToBurn> checkIso(ImageToBurn image, std::string* why) {
  std::unique_ptr<burn::image::DiscReader> reader;
  const burn::image::Result read =
      burn::image::DiscReader::open(image.path, burn::image::FileSystem::Auto, &reader);
  if (!read) return refuse(why, "the image " + image.path.string() + " cannot be read: " +
                                    read.message());
  image.bytes = reader->imageBytes();
  if (image.bytes == 0) return refuse(why, "the image " + image.path.string() + " is empty");
  // Only a file shorter than its volume is refused. Bytes after the volume's end are accepted and
  // count in image.bytes, which holds the whole image.
  if (reader->volumeBytes() > image.bytes)
    return refuse(why, plat::format("the image %s is cut short: it holds %llu of the %llu bytes "
                                    "its volume declares",
                                    image.path.string().c_str(),
                                    static_cast<unsigned long long>(image.bytes),
                                    static_cast<unsigned long long>(reader->volumeBytes())));
  return image;
}

// Reads the descriptor, then tests each track against the size of the data file without reading
// the sectors themselves. On success it leaves the tracks sorted and `bytes` filled.
std::optional<ImageToBurn> checkDescriptor(ImageToBurn image, std::string* why) {
  std::string error;
  const auto bytes = plat::readFile(image.path, kMaxDescriptorBytes, &error);
  // Decoding is tried only when the read succeeded. Both steps share `error`, so the refusal below
  // carries the message of whichever failed.
  const auto d = bytes ? mds::decode(*bytes, &error) : std::nullopt;
  if (!d) return refuse(why, "the media descriptor " + image.path.string() +
                                 " cannot be read: " + error);
  image.dvd = d->isDvd();
  // replace_extension changes its object, hence the copy. The new extension is in lower case
  // whatever the descriptor's was: "Film.MDS" looks for "Film.mdf".
  image.dataFile = fs::path(image.path).replace_extension(".mdf");
  std::error_code ec;
  if (!plat::isRegularFile(image.dataFile, &error))
    return refuse(why, "the image's data file cannot be read: " + error);
  const std::uint64_t have = fs::file_size(image.dataFile, ec);
  if (ec) return refuse(why, "the image's data file " + image.dataFile.string() +
                                 " cannot be read: " + ec.message());
  for (const mds::Track& t : d->tracks) {
    // A negative offset marks a track without data sectors. One such track refuses the whole
    // image.
    const int inside = mds::userDataOffset(t, image.dvd);
    if (inside < 0)
      return refuse(why, plat::format("track %d of the image holds no data sectors (an audio "
                                      "disc is written from its WAV files)",
                                      t.number));
    // Both terms are checked apart, so an offset near 2^64 cannot wrap the sum.
    const std::uint64_t stored = std::uint64_t{t.length} * t.sectorSize;
    // The first test keeps the subtraction in the second from going below zero. With 1,000 bytes
    // in the file and an offset of 900, a track of 200 bytes is refused because only 100 remain.
    if (t.fileOffset > have || stored > have - t.fileOffset)
      return refuse(why, plat::format("track %d lies beyond the end of %s", t.number,
                                      image.dataFile.string().c_str()));
    image.tracks.push_back({t, inside});
    // Counts the 2,048 user bytes of a sector, not its stored size: 1,000 sectors stored at 2,352
    // bytes take 2,352,000 bytes of the file but add 2,048,000 here.
    image.bytes += std::uint64_t{t.length} * 2048;
  }
  if (image.bytes == 0) return refuse(why, "the image " + image.path.string() + " is empty");
  // The descriptor may list its tracks in another order, while ImageToBurn promises disc order.
  std::sort(image.tracks.begin(), image.tracks.end(),
            [](const auto& a, const auto& b) { return a.track.start < b.track.start; });
  return image;
}

}  // namespace

bool isMediaDescriptor(const fs::path& path) {
  return plat::upperCase(path.extension().string()) == ".MDS";
}

// The extension alone selects the check: whatever is not a ".mds" must pass as an ISO-type image.
std::optional<ImageToBurn> checkImageToBurn(const fs::path& path, std::string* why) {
  ImageToBurn image;
  image.path = path;
  image.descriptor = isMediaDescriptor(path);
  return image.descriptor ? checkDescriptor(std::move(image), why)
                          : checkIso(std::move(image), why);
}

}  // namespace suite
