// Extraction of a written data track into the drive's view folder, with the
// image reader of the burning library.
#include "devices/burnlib/image/disc_reader.h"
#include "devices/burnlib/view.h"

namespace burn {

void refreshView(const std::filesystem::path& trackFile, const std::filesystem::path& viewFolder) {
  clearView(viewFolder);
  std::unique_ptr<image::DiscReader> reader;
  if (!image::DiscReader::open(trackFile, image::FileSystem::Auto, &reader)) return;
  if (!reader->extractTo(viewFolder)) clearView(viewFolder);
}

}  // namespace burn
