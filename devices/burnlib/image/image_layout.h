// The laid-out image shared by the builder (image_layout.cpp) and the byte
// producer (image_read.cpp): which sectors hold prepared metadata, which hold
// file contents from sources, and which hold UDF file entries made on demand.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "devices/burnlib/image/image.h"

namespace burn::image {

struct Image::Layout {
  struct Piece {
    enum Kind { Blob, File, UdfFileEntries } kind = Blob;
    std::uint64_t lba = 0;
    std::uint64_t sectors = 0;
    std::size_t index = 0;  // blob, or first file of UdfFileEntries, or file
  };
  struct DataFile {
    std::string_view source;  // in sourcePaths, followed there by a NUL
    std::uint64_t size = 0;
    std::uint32_t lba = 0;  // absolute; 0 for an empty file
    std::uint64_t uniqueId = 0;
    std::time_t mtime = 0;
  };

  std::vector<Piece> pieces;  // sorted by lba, not overlapping
  std::vector<std::string> blobs;
  std::vector<DataFile> files;
  // The source paths of the files, end to end, each followed by a NUL: one
  // block, sized once, that never moves (a tree may hold millions of files).
  std::string sourcePaths;
  std::uint32_t partitionStart = 0;
  std::uint32_t fileEntriesStart = 0;  // absolute sector of the first file's UDF entry
  std::uint64_t totalSectors = 0;
  int depth = 0;
  std::vector<ImageEntry> entries;

  // Reading state: the open source and the last generated file entry.
  int fd = -1;
  std::size_t fdFile = 0;
  std::uint64_t cachedEntrySector = ~0ull;
  std::string cachedEntry;

  ~Layout();
};

// Opens file `index`'s source for reading (kept open until another file is
// opened), failing with a message naming it when it vanished, is no longer a
// regular file or no longer has the size the layout was made with.
Result openSource(Image::Layout& layout, std::size_t index);
// The failure of a source whose size is now `now` instead of its laid-out size.
Result changedSize(const Image::Layout::DataFile& file, std::uint64_t now);

// The UDF file entry of a file or folder (see image_layout.cpp).
std::string udfFileEntry(std::uint32_t location, bool folder, std::uint64_t length,
                         std::uint32_t dataBlock, std::uint64_t uniqueId, std::uint16_t links,
                         const VolumeTime& time);

}  // namespace burn::image
