// Audio sectors of a CD in a real drive, read through libcdio-paranoia:
// each 2352-byte CD-DA sector checked and read again where the drive's first
// read cannot be trusted (jitter, scratches), as disc grabbers read audio.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "devices/burnlib/burn.h"

namespace burn {

class ParanoiaAudio {
 public:
  // Opens the drive's block device; a reader that did not open says why in
  // each read.
  explicit ParanoiaAudio(const std::string& device);
  ~ParanoiaAudio();
  ParanoiaAudio(const ParanoiaAudio&) = delete;
  ParanoiaAudio& operator=(const ParanoiaAudio&) = delete;

  // `count` sectors from sector address `lba` into `out` (2352 bytes each).
  Result read(std::uint32_t lba, std::uint32_t count, char* out);

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
  std::string device_;
  std::string failure_;
};

}  // namespace burn
