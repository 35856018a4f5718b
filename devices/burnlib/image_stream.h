// A file-system image (ISO 9660, UDF, DVD-Video) as the device layer reads
// image data: produced on demand, read sequentially, started over by rewind().
// A read that fails on one of the image's source files (gone, unreadable, or
// of another size than when the image was laid out) is ReadFailed, and the
// stream keeps the file's path.
#pragma once

#include <string>

#include "devices/burnlib/burn.h"
#include "devices/burnlib/image/image.h"

namespace burn {

class ImageStream : public ImageSource {
 public:
  explicit ImageStream(image::Image& image) : image_(image) {}
  std::uint64_t size() const override { return image_.size(); }
  Result read(char* buffer, std::size_t length, std::size_t& got) override;
  Result rewind() override;
  // The source file of the last failed read; empty when none failed.
  const std::string& failedSource() const { return failedSource_; }

 private:
  image::Image& image_;
  std::string failedSource_;
};

}  // namespace burn
