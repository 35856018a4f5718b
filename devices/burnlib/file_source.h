// An image file read sequentially as the device layer reads image data.
#pragma once

#include <filesystem>
#include <fstream>

#include "devices/burnlib/burn.h"

namespace burn {

class FileSource : public ImageSource {
 public:
  explicit FileSource(const std::filesystem::path& path);
  bool isOpen() const { return static_cast<bool>(in_); }
  std::uint64_t size() const override { return size_; }
  Result read(char* buffer, std::size_t length, std::size_t& got) override;
  Result rewind() override;

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

}  // namespace burn
