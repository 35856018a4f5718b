// The file tree of a data job: the disc tree turned into an image of the
// job's file system (ISO 9660, ISO 9660 with Joliet, or UDF with its ISO 9660
// bridge), produced on demand for a burn or an image file.
#pragma once

#include <memory>
#include <string>

#include "devices/burnlib/burn.h"
#include "devices/burnlib/image/image.h"
#include "tools/trimbel/disc_tree.h"

namespace trimbel {

struct FileTree {
  std::unique_ptr<burn::image::Image> image;
  std::size_t files = 0;
  std::size_t folders = 0;
  std::vector<std::string> skipped;  // sources the library refused, left out by the job's rule
};

// Builds the file tree. `item` is the running item number of ISO and Joliet
// entries; it is not reset between builds of one run. False with `error` when
// the tree cannot be built (a source refused without "IGNORE MISSING FILE",
// an empty tree, a layout failure).
bool buildFileTree(const DataJob& job, int& item, FileTree& out, std::string& error);

// The image as the device layer reads it. A read that fails on one of the
// tree's source files (gone, unreadable, or of another size than when the
// tree was built) is ReadFailed, and the stream keeps the file's path.
class ImageStream : public burn::ImageSource {
 public:
  explicit ImageStream(burn::image::Image& image) : image_(image) {}
  std::uint64_t size() const override { return image_.size(); }
  burn::Result read(char* buffer, std::size_t length, std::size_t& got) override;
  burn::Result rewind() override;
  // The source file of the last failed read; empty when none failed.
  const std::string& failedSource() const { return failedSource_; }

 private:
  burn::image::Image& image_;
  std::string failedSource_;
};

}  // namespace trimbel
