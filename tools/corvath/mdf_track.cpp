// The user data of a media descriptor's tracks; see mdf_track.h.
#include "tools/corvath/mdf_track.h"

#include <algorithm>

namespace corvath {
namespace {

constexpr std::uint32_t kUserBytes = 2048;

}  // namespace

MdfTrackSource::MdfTrackSource(const std::filesystem::path& dataFile, const mds::Track& track,
                               int inside)
    : in_(dataFile, std::ios::binary), dataFile_(dataFile), track_(track), inside_(inside) {}

// The length is widened before the multiplication because 2097152 sectors of 2048 bytes already
// reach 2^32.
std::uint64_t MdfTrackSource::size() const { return std::uint64_t{track_.length} * kUserBytes; }

burn::Result MdfTrackSource::read(char* buffer, std::size_t length, std::size_t& got) {
  got = 0;
  // A negative offset, which userDataOffset() gives for an audio track, means the sectors hold no
  // user data to read.
  if (inside_ < 0 || !in_)
    return {burn::Status::ReadFailed, "cannot read the data of track " +
                                          std::to_string(track_.number) + " in " +
                                          dataFile_.string()};
  while (got < length && position_ < size()) {
    const std::uint64_t sector = position_ / kUserBytes;
    const std::uint32_t within = static_cast<std::uint32_t>(position_ % kUserBytes);
    // With 2352-byte sectors, an offset of 16 and position 5000, the sector is 2 and within is
    // 904, so the bytes start 4704 + 16 + 904 = 5624 past the track's offset.
    const std::uint64_t at =
        track_.fileOffset + sector * track_.sectorSize + std::uint64_t(inside_) + within;
    // A piece ends with its sector, since headers or trailing bytes may separate it from the next
    // user data.
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(length - got, kUserBytes - within));
    in_.seekg(static_cast<std::streamoff>(at));
    in_.read(buffer + got, static_cast<std::streamsize>(want));
    if (static_cast<std::size_t>(in_.gcount()) != want)
      return {burn::Status::ReadFailed, dataFile_.string() + " ended before the end of track " +
                                            std::to_string(track_.number)};
    got += want;
    position_ += want;
  }
  return {};
}

burn::Result MdfTrackSource::rewind() {
  // A read that ran into the end of the file leaves the stream failed, and read() would refuse
  // everything after it.
  in_.clear();
  position_ = 0;
  return in_ ? burn::Result()
             : burn::Result(burn::Status::ReadFailed, "cannot read " + dataFile_.string());
}

}  // namespace corvath
