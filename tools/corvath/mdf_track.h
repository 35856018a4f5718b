// The data tracks of a media descriptor pair ("<name>.mds" with its sectors
// in "<name>.mdf") as the device layer reads image data: the 2048 bytes of
// user data of each sector, whatever form the sectors are stored in (2048
// bytes as they are; 2352 raw with their sync and header; 2448 with the
// subchannel after that; 2336 mode 2 without sync and header).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "devices/burnlib/burn.h"
#include "suite/mds_file.h"

namespace corvath {

class MdfTrackSource : public burn::ImageSource {
 public:
  // `inside` is the track's mds::userDataOffset().
  MdfTrackSource(const std::filesystem::path& dataFile, const mds::Track& track, int inside);
  std::uint64_t size() const override;
  burn::Result read(char* buffer, std::size_t length, std::size_t& got) override;
  burn::Result rewind() override;

 private:
  std::ifstream in_;
  std::filesystem::path dataFile_;
  mds::Track track_;
  int inside_;
  std::uint64_t position_ = 0;  // user bytes read so far
};

}  // namespace corvath
