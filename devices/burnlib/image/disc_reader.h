// Reads the files of an ISO 9660, Joliet or UDF image: lists the folders and
// files and reads their contents. Used to show a data disc's files and to
// verify a burned tree. Every field read from the image is bounds-checked: a
// corrupt image gives a failure result, never a crash, a loop or a path that
// leaves the extraction folder.
//
// An image is refused when a file's extent (recorded, or allocated and not
// recorded) lies outside the image (past its end, or past the volume size its
// descriptors declare), when the extents of two files overlap (the same
// extent twice, as hard links are recorded, is allowed), or when its files
// hold more bytes than the volume declares or than the image itself; so
// extracting an image never writes more than the image's own size, however
// many files share an extent or read as zeros.
// Names are given as a Linux file system takes them: a name longer than 255
// bytes of UTF-8 is cut (its extension kept), and a name that an earlier
// entry of the same folder already has gets "_1", "_2", ... .
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "devices/burnlib/image/result.h"

namespace burn::image {

enum class FileSystem { Auto, Iso9660, Joliet, Udf };

struct DiscFile {
  std::string path;  // UTF-8, '/'-separated, from the root without a leading '/'
  bool folder = false;
  std::uint64_t size = 0;
  struct Extent {
    std::uint64_t offset = 0;  // byte offset in the image
    std::uint64_t length = 0;
    bool zeros = false;  // allocated but not recorded: reads as zeros
  };
  std::vector<Extent> extents;
};

class DiscReader {
 public:
  ~DiscReader();
  DiscReader(const DiscReader&) = delete;
  DiscReader& operator=(const DiscReader&) = delete;

  // Auto prefers UDF, then Joliet, then ISO 9660.
  static Result open(const std::filesystem::path& image, FileSystem fileSystem,
                     std::unique_ptr<DiscReader>* out);

  FileSystem fileSystem() const { return fileSystem_; }
  const std::string& volumeLabel() const { return label_; }
  // The bytes the image file holds, and those its volume descriptors declare
  // (an image shorter than its volume was cut short).
  std::uint64_t imageBytes() const { return imageSize_; }
  std::uint64_t volumeBytes() const { return declaredBytes_; }
  // Folders before their contents.
  const std::vector<DiscFile>& files() const { return files_; }
  const DiscFile* find(std::string_view path) const;

  // Hands the file's contents to `sink` in pieces, in order.
  Result readFile(const DiscFile& file, const std::function<Result(std::string_view)>& sink) const;
  // Writes every folder and file below `folder` (which must exist).
  Result extractTo(const std::filesystem::path& folder) const;

 private:
  DiscReader() = default;
  Result readBytes(std::uint64_t offset, std::size_t count, std::string* out) const;
  Result loadIso(bool joliet);
  Result loadUdf();
  Result walkIso(std::uint32_t lba, std::uint32_t length, const std::string& prefix, bool joliet,
                 int depth);
  Result walkUdf(std::uint32_t entryBlock, const std::string& prefix, int depth);
  Result udfEntry(std::uint32_t block, bool* folder, std::uint64_t* size,
                  std::vector<DiscFile::Extent>* extents);
  Result addFile(DiscFile file);

  int fd_ = -1;
  std::uint64_t imageSize_ = 0;
  FileSystem fileSystem_ = FileSystem::Auto;
  std::string label_;
  std::vector<DiscFile> files_;
  std::unordered_set<std::uint64_t> visited_;  // directories walked
  std::uint32_t partitionStart_ = 0;
  std::uint32_t partitionLength_ = 0;
  std::uint64_t declaredBytes_ = 0;  // the volume's size as its descriptors declare it

  // Where extents may lie: the image as far as the file and the volume reach.
  std::uint64_t limit() const { return std::min(imageSize_, declaredBytes_); }
  Result checkExtents() const;
};

}  // namespace burn::image
