// A file-system image of a tree: ISO 9660 (level 2 names, path tables L and
// M, sorted directories, files of 4 GiB and more as several extents) with an
// optional Joliet tree, an optional UDF 1.02 volume over the same file data
// (the ISO 9660 bridge), or the DVD-Video layout (see dvd_video.h).
//
// create() lays the image out once; nothing of the file contents is read
// then. The bytes are produced on demand: read() streams the image from the
// start (seekToBegin() starts over) and readSectors() reads any 2048-byte
// sectors, reading file contents from their sources as they are reached, so
// memory does not grow with the size of the files. A source that vanished,
// became unreadable or changed size since the tree was made makes the read
// fail with a message naming it; an image is never silently cut or padded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "devices/burnlib/image/result.h"
#include "devices/burnlib/image/tree.h"
#include "devices/burnlib/image/volume_time.h"

namespace burn::image {

constexpr std::uint32_t kSectorSize = 2048;

struct VolumeInfo {
  std::u16string label;
  std::string systemId;
  std::string volumeSetId;
  std::string publisherId;
  std::string preparerId;
  std::string applicationId;
  VolumeTime time = VolumeTime::now();
};

struct ImageOptions {
  bool joliet = false;    // a Joliet tree beside the ISO 9660 tree
  bool udf = false;       // a UDF 1.02 volume with the ISO 9660 bridge
  bool dvdVideo = false;  // the metadata order of DVD-Video discs (implies udf)
  // Files with a place of their own: each listed file starts that many
  // sectors after the first sector of file data, the gaps between them read
  // as zeros, and every other file follows them. Refused when one would
  // overlap the one before it.
  std::unordered_map<const Tree::Node*, std::uint32_t> placedFiles;
  // Keep the list of what the image holds (Image::entries), a few hundred
  // bytes a file: for those who check an image, not for writing one.
  bool listEntries = false;
};

// One file or folder of the image with its name in each file system
// ('/'-separated paths from the root, no ISO version suffix).
struct ImageEntry {
  bool folder = false;
  std::string isoPath;
  std::u16string jolietPath;  // empty without Joliet
  std::u16string udfPath;     // empty without UDF
  std::string source;
  std::uint64_t size = 0;
};

class Image {
 public:
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  static Result create(const Tree& tree, const VolumeInfo& volume, const ImageOptions& options,
                       std::unique_ptr<Image>* out);
  // The sectors create() would lay out for the same tree, found without
  // making the metadata or keeping the sources: for a size shown before a
  // build, in a fraction of create()'s memory.
  static Result measure(const Tree& tree, const VolumeInfo& volume, const ImageOptions& options,
                        std::uint64_t* sectors);

  std::uint64_t size() const;  // bytes, a whole number of sectors
  std::uint64_t sectorCount() const;
  int depth() const;  // folder levels of the tree
  const std::vector<ImageEntry>& entries() const;  // empty unless listEntries

  // Sequential reading: up to `count` bytes from the current position into
  // `buffer`; `*got` is what was read (0 at the end).
  Result read(void* buffer, std::size_t count, std::size_t* got);
  Result seekToBegin();
  std::uint64_t position() const;

  // `count` sectors from sector `first`; all must lie inside the image.
  Result readSectors(std::uint64_t first, std::uint32_t count, void* buffer);

  // Writes the whole image, the bytes read() gives, into `fd`: an empty
  // regular file open for writing, which the caller then sizes (ftruncate to
  // size()), flushes and names. Large file contents pass from their sources
  // to `fd` inside the kernel (copy_file_range, or large pread/pwrite where a
  // file system cannot); holes of sparse sources and blocks of zeros are left
  // as holes; written ranges are handed to the disk as the build goes on, so
  // the final fsync has little left to wait for. The sources are checked as
  // read() checks them. `progress` (may be empty) gets the image bytes done
  // so far and the total. The read position is left unchanged.
  Result writeTo(int fd, const std::function<void(std::uint64_t, std::uint64_t)>& progress = {});

  struct Layout;

 private:
  explicit Image(std::unique_ptr<Layout> layout);
  Result readAt(std::uint64_t offset, unsigned char* buffer, std::size_t count);

  std::unique_ptr<Layout> layout_;
  std::uint64_t position_ = 0;
};

// Writes the whole image to `target` (replacing it): a temporary file in the
// same folder (plat::temporaryPrefix of the target's file name and this
// process, then six characters) renamed over the target only when every byte
// was written.
// `progress` (may be empty) gets the bytes written so far and the total.
Result writeImageFile(Image& image, const std::filesystem::path& target,
                      const std::function<void(std::uint64_t, std::uint64_t)>& progress = {});

}  // namespace burn::image
