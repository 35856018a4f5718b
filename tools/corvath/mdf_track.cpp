// The user data of a media descriptor's tracks; see mdf_track.h.
#include "tools/corvath/mdf_track.h"

#include <algorithm>

namespace corvath {
namespace {

constexpr std::uint32_t kUserBytes = 2048;

enum class Form { Audio, Mode1, Mode2Form1, Other };

// The track mode by its low four bits, as readers of the layout take it.
Form formOf(std::uint8_t mode) {
  switch (mode & 0x0F) {
    case 0x1:
    case 0x9:
      return Form::Audio;
    case 0x2:
    case 0xA:
      return Form::Mode1;
    case 0x4:
    case 0xC:
      return Form::Mode2Form1;
    default:
      return Form::Other;
  }
}

}  // namespace

int userDataOffset(const mds::Track& track, bool dvd) {
  if (dvd) return track.sectorSize == kUserBytes ? 0 : -1;
  const Form form = formOf(track.mode);
  if (form != Form::Mode1 && form != Form::Mode2Form1) return -1;
  switch (track.sectorSize) {
    case 2048:
      return 0;
    case 2336:
      return form == Form::Mode2Form1 ? 8 : -1;
    case 2352:
    case 2448:
      return form == Form::Mode1 ? 16 : 24;
    default:
      return -1;
  }
}

MdfTrackSource::MdfTrackSource(const std::filesystem::path& dataFile, const mds::Track& track,
                               int inside)
    : in_(dataFile, std::ios::binary), dataFile_(dataFile), track_(track), inside_(inside) {}

std::uint64_t MdfTrackSource::size() const { return std::uint64_t{track_.length} * kUserBytes; }

burn::Result MdfTrackSource::read(char* buffer, std::size_t length, std::size_t& got) {
  got = 0;
  if (inside_ < 0 || !in_)
    return {burn::Status::ReadFailed, "cannot read the data of track " +
                                          std::to_string(track_.number) + " in " +
                                          dataFile_.string()};
  while (got < length && position_ < size()) {
    const std::uint64_t sector = position_ / kUserBytes;
    const std::uint32_t within = static_cast<std::uint32_t>(position_ % kUserBytes);
    const std::uint64_t at =
        track_.fileOffset + sector * track_.sectorSize + std::uint64_t(inside_) + within;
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
  in_.clear();
  position_ = 0;
  return in_ ? burn::Result()
             : burn::Result(burn::Status::ReadFailed, "cannot read " + dataFile_.string());
}

}  // namespace corvath
