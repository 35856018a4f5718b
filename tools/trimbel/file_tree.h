// The file tree of a data job: the disc tree turned into an image of the
// job's file system (ISO 9660, ISO 9660 with Joliet, or UDF with its ISO 9660
// bridge), produced on demand for a burn or an image file.
#pragma once

#include <memory>
#include <string>

#include "devices/burnlib/burn.h"
#include "devices/burnlib/image/image.h"
#include "devices/burnlib/image_stream.h"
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
// With `lastBuild` the job's disc tree is let go once the file tree holds
// what it needs, before the image is laid out (a job may name a million
// files); a job that builds again (the real pass after a test pass) keeps it.
bool buildFileTree(DataJob& job, int& item, FileTree& out, std::string& error, bool lastBuild);

// The image as the device layer reads it (the failed source of a read kept).
using ImageStream = burn::ImageStream;

}  // namespace trimbel
