// The device layer's audio CD operations for a backend that has none.
#include "devices/burnlib/burn.h"

namespace burn {

Result Device::writeAudioSession(const AudioSession&, bool) {
  return {Status::WrongKind, "this drive cannot write audio CDs"};
}

Result Device::readTrackSectors(int, std::uint32_t, std::uint32_t, char*) {
  return {Status::WrongKind, "this drive cannot read tracks back"};
}

}  // namespace burn
