// A file-system image as image data of the device layer; see image_stream.h.
#include "devices/burnlib/image_stream.h"

namespace burn {

Result ImageStream::read(char* buffer, std::size_t length, std::size_t& got) {
  if (auto r = image_.read(buffer, length, &got); !r) {
    if (!r.source().empty()) failedSource_ = r.source();
    return {Status::ReadFailed, r.message()};
  }
  return {};
}

Result ImageStream::rewind() {
  if (auto r = image_.seekToBegin(); !r) return {Status::ReadFailed, r.message()};
  return {};
}

}  // namespace burn
