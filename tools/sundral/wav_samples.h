// The samples of a WAV file as the device layer reads a track: the CD audio
// data of the file, opened anew at every rewind, so a file that has gone by
// the time its track comes, or that is cut short while it is read, fails the
// write instead of filling the disc with silence.
#pragma once

#include <filesystem>
#include <fstream>

#include "devices/burnlib/burn.h"

namespace sundral {

class WavSamples : public burn::ImageSource {
 public:
  // `dataOffset` and `bytes` as the file's layout gave them when checked.
  WavSamples(std::filesystem::path file, std::uint64_t dataOffset, std::uint64_t bytes)
      : file_(std::move(file)), dataOffset_(dataOffset), bytes_(bytes) {}

  std::uint64_t size() const override { return bytes_; }
  burn::Result read(char* buffer, std::size_t length, std::size_t& got) override;
  burn::Result rewind() override;

 private:
  std::filesystem::path file_;
  std::uint64_t dataOffset_;
  std::uint64_t bytes_;
  std::uint64_t position_ = 0;
  std::ifstream in_;
};

}  // namespace sundral
