// A file-system image (ISO 9660, UDF, DVD-Video) as the device layer reads
// image data: produced on demand, read sequentially, started over by rewind().
// A source file that vanished or changed size since the image was laid out
// makes the read fail with ReadFailed, naming the file.
#pragma once

#include "devices/burnlib/burn.h"
#include "devices/burnlib/image/image.h"

namespace burn {

class ImageStream : public ImageSource {
 public:
  explicit ImageStream(image::Image& image) : image_(image) {}
  std::uint64_t size() const override { return image_.size(); }
  Result read(char* buffer, std::size_t length, std::size_t& got) override;
  Result rewind() override;

 private:
  image::Image& image_;
};

}  // namespace burn
