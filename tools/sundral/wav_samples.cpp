// The samples of a WAV file for the device layer (see wav_samples.h).
#include "tools/sundral/wav_samples.h"

#include <algorithm>

namespace sundral {

burn::Result WavSamples::rewind() {
  // A new stream also drops the end or error state that an earlier pass may have left.
  in_ = std::ifstream(file_, std::ios::binary);
  position_ = 0;
  std::error_code ec;
  const auto size = std::filesystem::file_size(file_, ec);
  if (!in_ || ec) return {burn::Status::ReadFailed, file_.string() + " has gone"};
  // Finds a file cut short between two passes before any of its sound is read.
  if (size < dataOffset_ + bytes_)
    return {burn::Status::ReadFailed, file_.string() + " is shorter than when it was checked"};
  in_.seekg(static_cast<std::streamoff>(dataOffset_));
  return {};
}

burn::Result WavSamples::read(char* buffer, std::size_t length, std::size_t& got) {
  got = 0;
  // position_ never passes bytes_, so the subtraction cannot wrap. At the end `want` is 0 and the
  // call succeeds with `got` 0, which verifyTracks takes as the end of the track.
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(length, bytes_ - position_));
  if (want == 0) return {};
  in_.read(buffer, static_cast<std::streamsize>(want));
  got = static_cast<std::size_t>(in_.gcount());
  position_ += got;
  if (got < want) {
    return {burn::Status::ReadFailed, file_.string() + " ended before its sound data did"};
  }
  return {};
}

}  // namespace sundral
