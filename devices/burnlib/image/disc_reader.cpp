// Image reader; see disc_reader.h.
#include "devices/burnlib/image/disc_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "devices/burnlib/image/bytes.h"
#include "devices/burnlib/image/names.h"
#include "devices/burnlib/image/tree.h"
#include "devices/burnlib/image/udf_format.h"
#include "platform/core/files.h"
#include "platform/core/regular_file.h"
#include "platform/core/text.h"

namespace burn::image {

namespace fs = std::filesystem;

namespace {

// Block numbers from both file systems are multiplied by this to get byte offsets. loadIso and
// loadUdf refuse a volume that declares another block size, so the walkers need no other factor.
constexpr std::uint64_t kSector = 2048;
// A directory is read whole into memory before it is parsed, and its length comes from the image.
// The cap matters most for UDF, where an unallocated extent reads as zeros and takes no space in
// the image.
constexpr std::size_t kMaxDirectoryBytes = 64u << 20;
constexpr std::size_t kMaxEntries = 4'000'000;

Result corrupt(const std::string& what) { return Result::failure("corrupt image: " + what); }

// A name read from an image must be one path component.
bool safeName(const std::string& name) {
  // Names end up in join() and in extractTo: a '/' would add a level, ".." would climb out of the
  // folder, and a NUL would cut the name short at c_str(). The walkers test the name as read and
  // again after FolderNames::take may have changed it.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The names of one folder's entries as they are extracted: fitting a Linux
// file name and unique within the folder (see disc_reader.h).
class FolderNames {
 public:
  // Returns the name as it is while it fits and is unused. A second "a.txt" in the folder is
  // passed to localName with number 1, a third with number 2.
  std::string take(const std::string& name, bool folder) {
    std::string out = name.size() > kMaxNameBytes ? localName(name, folder, 0) : name;
    if (used_.count(out)) {
      // The last number tried is kept for each taken name, so a folder with thousands of equal
      // names does not count up from 1 again for each of them.
      int& n = lastSuffix_[out];
      std::string candidate;
      // The numbered name may itself be taken, by an entry that is really called that, so the
      // count goes on until one is free.
      do candidate = localName(name, folder, ++n);
      while (used_.count(candidate));
      out = std::move(candidate);
    }
    // Numbered names are recorded too; a later entry that really bears such a name is then renamed
    // in its turn.
    used_.insert(out);
    return out;
  }

 private:
  std::unordered_set<std::string> used_;
  std::unordered_map<std::string, int> lastSuffix_;
};

std::string join(const std::string& prefix, const std::string& name) {
  return prefix.empty() ? name : prefix + "/" + name;
}

// "README.TXT;1" becomes "README.TXT" and "README.;1" becomes "README". The version goes first
// because the dot is last only once it is gone. A bare ";1" becomes empty, which safeName then
// refuses.
std::string trimIsoName(std::string name) {
  if (const auto semi = name.rfind(';'); semi != std::string::npos) name.resize(semi);
  if (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}

}  // namespace

DiscReader::~DiscReader() {
  if (fd_ >= 0) ::close(fd_);
}

// `out` is set only on success. On every failure the half-built reader is destroyed here, and its
// destructor closes the descriptor.
Result DiscReader::open(const fs::path& image, FileSystem fileSystem,
                        std::unique_ptr<DiscReader>* out) {
  std::unique_ptr<DiscReader> r(new DiscReader());
  std::string why;
  r->fd_ = plat::openRegularFile(image, &why).release();
  if (r->fd_ < 0) return Result::failure("image cannot be opened: " + why);
  struct stat st {};
  if (::fstat(r->fd_, &st) != 0) return Result::failure("image cannot be examined");
  r->imageSize_ = static_cast<std::uint64_t>(st.st_size);
  Result result;
  switch (fileSystem) {
    case FileSystem::Iso9660:
      result = r->loadIso(false);
      break;
    case FileSystem::Joliet:
      result = r->loadIso(true);
      break;
    case FileSystem::Udf:
      result = r->loadUdf();
      break;
    case FileSystem::Auto:
      result = r->loadUdf();
      // Any failure of the UDF attempt leads to the next format, not just a missing volume. The
      // failed walk may have left entries and visited blocks behind. Both must go: UDF blocks
      // count from the partition start and ISO blocks from the image start, so an old number could
      // pass for a directory loop.
      if (!result) {
        r->files_.clear();
        r->visited_.clear();
        result = r->loadIso(true);
      }
      if (!result) {
        r->files_.clear();
        r->visited_.clear();
        result = r->loadIso(false);
      }
      break;
  }
  if (!result) return result;
  *out = std::move(r);
  return Result::success();
}

Result DiscReader::readBytes(std::uint64_t offset, std::size_t count, std::string* out) const {
  // The count is compared with what remains after the offset, since offset + count could wrap
  // around. With a 4096-byte image, offset 2048 allows 2048 bytes and refuses 2049.
  if (offset > imageSize_ || count > imageSize_ - offset)
    return corrupt("a structure lies outside the image");
  out->resize(count);
  std::size_t done = 0;
  while (done < count) {
    // pread takes its own offset and leaves the descriptor's position alone, so reads may come in
    // any order. It may return fewer bytes than asked, hence the loop.
    const ssize_t n =
        ::pread(fd_, out->data() + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended early, for instance because it shrank after its size was taken;
    // going on would loop forever.
    if (n <= 0) return Result::failure("image read failed");
    done += static_cast<std::size_t>(n);
  }
  return Result::success();
}

// Entries keep the order in which the walkers add them. A folder is added before its contents are
// walked, and extractTo relies on that order.
Result DiscReader::addFile(DiscFile file) {
  if (files_.size() >= kMaxEntries) return corrupt("too many entries");
  files_.push_back(std::move(file));
  return Result::success();
}

// A linear search for an exact match with the path as listed, after any cutting or numbering of
// names. The pointer refers into files_, so it is valid only as long as the reader lives; null
// means no such entry.
const DiscFile* DiscReader::find(std::string_view path) const {
  for (const DiscFile& f : files_)
    if (f.path == path) return &f;
  return nullptr;
}

// --- ISO 9660 and Joliet -------------------------------------------------

Result DiscReader::loadIso(bool joliet) {
  std::string sector;
  // Volume descriptors start at sector 16. The scan gives up after 64 of them, so a set without a
  // terminator does not run on through the image.
  for (std::uint64_t s = 16; s < 16 + 64; ++s) {
    if (Result r = readBytes(s * kSector, kSector, &sector); !r) return r;
    bytes::View v(sector);
    if (v.str(1, 5) != "CD001") return corrupt("no ISO 9660 volume descriptors");
    const std::uint8_t type = v.u8(0);
    if (type == 255) break;
    // Joliet is a supplementary descriptor (type 2) whose escape sequence names one of the three
    // UCS-2 levels: "%/@", "%/C" or "%/E". Other type 2 descriptors are passed over.
    const bool isJoliet = type == 2 && v.str(88, 2) == "%/" &&
                          (v.u8(90) == '@' || v.u8(90) == 'C' || v.u8(90) == 'E');
    if ((joliet && !isJoliet) || (!joliet && type != 1)) continue;
    const std::string_view volumeId = v.str(40, 32);
    if (joliet) {
      // Joliet text is big-endian UCS-2: the bytes 0x00 0x41 give 'A'. An odd last byte is
      // dropped.
      std::u16string u;
      for (std::size_t i = 0; i + 1 < volumeId.size(); i += 2)
        u.push_back(static_cast<char16_t>((static_cast<unsigned char>(volumeId[i]) << 8) |
                                          static_cast<unsigned char>(volumeId[i + 1])));
      label_ = plat::utf16ToUtf8(u);
    } else {
      label_ = std::string(volumeId);
    }
    while (!label_.empty() && (label_.back() == ' ' || label_.back() == '\0')) label_.pop_back();
    if (v.u16le(128) != kSector) return corrupt("unsupported ISO 9660 block size");
    // Must be set before walkIso runs, because limit() depends on it: while it is zero, every
    // extent with content would count as outside the image.
    declaredBytes_ = std::uint64_t{v.u32le(80)} * kSector;
    fileSystem_ = joliet ? FileSystem::Joliet : FileSystem::Iso9660;
    // The descriptor embeds the root's own directory record, so block and length sit at offsets 2
    // and 10 as in the records walkIso parses.
    bytes::View root = v.sub(156, 34);
    if (Result r = walkIso(root.u32le(2), root.u32le(10), "", joliet, 0); !r) return r;
    return checkExtents();
  }
  return Result::failure(joliet ? "no Joliet volume in the image" : "no ISO 9660 volume");
}

Result DiscReader::walkIso(std::uint32_t lba, std::uint32_t length, const std::string& prefix,
                           bool joliet, int depth) {
  if (depth > kMaxFolderDepth) return corrupt("folders nested too deep");
  if (length > kMaxDirectoryBytes) return corrupt("directory too large");
  // visited_ is shared by the whole walk, so a directory that points back to a folder above it
  // ends here. One reached from two parents is refused as well.
  if (!visited_.insert(lba).second) return corrupt("directory loop");
  std::string data;
  if (Result r = readBytes(std::uint64_t{lba} * kSector, length, &data); !r) return r;
  bytes::View v(data);
  std::size_t pos = 0;
  std::string lastName;
  bool continues = false;
  FolderNames names;
  while (pos < data.size()) {
    const std::size_t len = v.u8(pos);
    // Records do not cross sector borders, so a zero length means the rest of the sector is
    // unused. From position 2000 the walk goes on at 2048, from 2048 at 4096.
    if (len == 0) {  // padding up to the next sector
      pos = (pos / kSector + 1) * kSector;
      continue;
    }
    const std::size_t sectorEnd = (pos / kSector + 1) * kSector;
    // A record has 33 fixed bytes and at least one identifier byte. The minimum also ensures that
    // pos moves forward on each pass.
    if (len < 34 || pos + len > sectorEnd) return corrupt("bad directory record");
    const std::size_t idLen = v.u8(pos + 32);
    if (33 + idLen > len) return corrupt("bad directory record identifier");
    const std::string_view id = v.str(pos + 33, idLen);
    const std::uint32_t extent = v.u32le(pos + 2);
    const std::uint32_t size = v.u32le(pos + 10);
    const std::uint8_t flags = v.u8(pos + 25);
    pos += len;
    // The one-byte identifiers 0 and 1 stand for the folder itself and its parent; following them
    // would be reported as a loop.
    if (idLen == 1 && (id[0] == '\0' || id[0] == '\1')) continue;
    std::string name;
    if (joliet) {
      std::u16string u;
      for (std::size_t i = 0; i + 1 < id.size(); i += 2)
        u.push_back(static_cast<char16_t>((static_cast<unsigned char>(id[i]) << 8) |
                                          static_cast<unsigned char>(id[i + 1])));
      name = plat::utf16ToUtf8(u);
      if (!(flags & 0x02))
        if (const auto semi = name.rfind(';'); semi != std::string::npos) name.resize(semi);
    } else {
      name = (flags & 0x02) ? std::string(id) : trimIsoName(std::string(id));
    }
    if (!safeName(name)) return corrupt("bad name in a directory");
    // Empty entries are exempt, as their block number points to nothing. Widening to 64 bits
    // before multiplying keeps a large block number from wrapping.
    if (size > 0 && std::uint64_t{extent} * kSector + size > limit())
      return corrupt("an extent lies outside the image");
    if (flags & 0x02) {
      const std::string leaf = names.take(name, true);
      if (!safeName(leaf)) return corrupt("bad name in a directory");
      const std::string path = join(prefix, leaf);
      DiscFile f;
      f.path = path;
      f.folder = true;
      if (Result r = addFile(f); !r) return r;
      if (Result r = walkIso(extent, size, path, joliet, depth + 1); !r) return r;
      continues = false;
      continue;
    }
    // A record's size has 32 bits, so a larger file is stored as several records in a row with the
    // same name, all but the last flagged 0x80. Parts of 3 GiB and 1 GiB become one 4 GiB file
    // with two extents. The name as read is compared, since the listed one may have been changed;
    // without this branch the second part would become a separate, numbered file.
    if (continues && name == lastName && !files_.empty() && !files_.back().folder) {
      files_.back().size += size;
      files_.back().extents.push_back({std::uint64_t{extent} * kSector, size, false});
    } else {
      DiscFile f;
      const std::string leaf = names.take(name, false);
      if (!safeName(leaf)) return corrupt("bad name in a directory");
      f.path = join(prefix, leaf);
      f.size = size;
      if (size > 0) f.extents.push_back({std::uint64_t{extent} * kSector, size, false});
      if (Result r = addFile(f); !r) return r;
    }
    continues = (flags & 0x80) != 0;
    lastName = name;
  }
  return Result::success();
}

// --- UDF -----------------------------------------------------------------

Result DiscReader::loadUdf() {
  std::string sector;
  // The anchor is looked for in sector 256, so the image needs at least 257 sectors.
  if (imageSize_ < 257 * kSector) return Result::failure("no UDF volume in the image");
  if (Result r = readBytes(256 * kSector, kSector, &sector); !r) return r;
  bytes::View anchor(sector);
  if (!udf::tagChecksumOk(sector) || anchor.u16le(0) != udf::kAnchor)
    return Result::failure("no UDF volume in the image");
  // The length of the descriptor sequence is in bytes, its place in sectors: 32768 bytes make 16
  // descriptors to look at.
  const std::uint32_t vdsLength = anchor.u32le(16);
  const std::uint32_t vdsAt = anchor.u32le(20);
  bool havePartition = false, haveVolume = false;
  std::uint32_t fsdBlock = 0;
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(vdsLength / kSector, 64); ++i) {
    if (Result r = readBytes((std::uint64_t{vdsAt} + i) * kSector, kSector, &sector); !r) return r;
    bytes::View d(sector);
    if (!udf::tagChecksumOk(sector)) return corrupt("bad UDF descriptor tag");
    const std::uint16_t id = d.u16le(0);
    if (id == udf::kTerminating) break;
    // The first partition and the first logical volume descriptor count; later ones are ignored.
    if (id == udf::kPartition && !havePartition) {
      partitionStart_ = d.u32le(188);
      partitionLength_ = d.u32le(192);
      havePartition = true;
    } else if (id == udf::kLogicalVolume && !haveVolume) {
      if (d.u32le(212) != kSector) return corrupt("unsupported UDF block size");
      // The label is a 128-byte field at 84 whose last byte, 211, tells how many bytes are used;
      // at most 127 can be.
      label_ = plat::utf16ToUtf8(udf::decompress(d.str(84, std::min<std::size_t>(d.u8(211), 127))));
      fsdBlock = d.u32le(252);
      haveVolume = true;
    }
  }
  if (!havePartition || !haveVolume) return corrupt("UDF volume descriptors missing");
  // Blocks in the logical volume and below it count from the partition start, not from the start
  // of the image.
  if (Result r = readBytes((std::uint64_t{partitionStart_} + fsdBlock) * kSector, kSector, &sector);
      !r)
    return r;
  bytes::View fsd(sector);
  if (!udf::tagChecksumOk(sector) || fsd.u16le(0) != udf::kFileSet)
    return corrupt("UDF file set descriptor missing");
  fileSystem_ = FileSystem::Udf;
  // The volume is taken to reach to the end of the partition. This must be set before walkUdf,
  // whose extents are checked against limit().
  declaredBytes_ = (std::uint64_t{partitionStart_} + partitionLength_) * kSector;
  if (Result r = walkUdf(fsd.u32le(404), "", 0); !r) return r;
  return checkExtents();
}

// Serves both folders and files: walkUdf reads a folder's own entry with it and each file's entry.
// Extents are appended, so callers pass an empty vector. On success their lengths add up to
// exactly `size`.
Result DiscReader::udfEntry(std::uint32_t block, bool* folder, std::uint64_t* size,
                            std::vector<DiscFile::Extent>* extents) {
  if (block >= partitionLength_) return corrupt("UDF entry outside the partition");
  std::string sector;
  const std::uint64_t at = (std::uint64_t{partitionStart_} + block) * kSector;
  if (Result r = readBytes(at, kSector, &sector); !r) return r;
  bytes::View e(sector);
  if (!udf::tagChecksumOk(sector)) return corrupt("bad UDF file entry tag");
  const std::uint16_t id = e.u16le(0);
  std::size_t adStart = 0;
  std::uint32_t eaLength = 0, adLength = 0;
  // Both kinds of entry have the same layout after their header: extended attributes, then
  // allocation descriptors. The extended entry's header is 40 bytes longer, which shifts the two
  // lengths and the start.
  if (id == udf::kFileEntry) {
    eaLength = e.u32le(168);
    adLength = e.u32le(172);
    adStart = 176;
  } else if (id == udf::kExtendedFileEntry) {
    eaLength = e.u32le(208);
    adLength = e.u32le(212);
    adStart = 216;
  } else {
    return corrupt("UDF file entry expected");
  }
  if (!e.has(adStart, std::size_t{eaLength}) || !e.has(adStart + eaLength, std::size_t{adLength}))
    return corrupt("UDF file entry fields out of range");
  *folder = e.u8(27) == 4;
  *size = e.u64le(56);
  const int adType = e.u16le(34) & 7;
  const std::size_t ads = adStart + eaLength;
  // A small file's data can lie inside the entry itself. It becomes an extent within this sector,
  // so readFile needs no special case.
  if (adType == 3) {
    if (*size > adLength) return corrupt("UDF embedded data too short");
    extents->push_back({at + ads, *size, false});
    return Result::success();
  }
  // Short (8-byte) and long (16-byte) descriptors both begin with the length and the block, so the
  // loop differs only in its stride.
  const std::size_t step = adType == 0 ? 8 : adType == 1 ? 16 : 0;
  if (step == 0) return corrupt("unsupported UDF allocation descriptors");
  std::uint64_t left = *size;
  for (std::size_t p = ads; p + step <= ads + adLength && left > 0; p += step) {
    // The top two bits give the kind and the lower 30 the length: 0x40000800 is kind 1, allocated
    // but not recorded, with 2048 bytes.
    const std::uint32_t raw = e.u32le(p);
    // Cut to what the file still needs: a 3000-byte file in a 4096-byte extent gets 3000, which
    // keeps the rest out of its contents.
    const std::uint64_t len = std::min<std::uint64_t>(raw & 0x3FFFFFFF, left);
    const int kind = raw >> 30;
    if (kind == 3) return corrupt("UDF continuation extents are not supported");
    const std::uint32_t where = e.u32le(p + 4);
    if (len == 0) break;
    const std::uint64_t offset = (std::uint64_t{partitionStart_} + where) * kSector;
    // Recorded and allocated-but-unrecorded extents both name a place in the
    // partition; only an extent that is not even allocated has none.
    if (kind != 2 && (where > partitionLength_ || offset + len > limit()))
      return corrupt("an extent lies outside the image");
    // Kinds 1 and 2 read as zeros. For kind 2 the offset means nothing, but extents marked as
    // zeros are not read from the image.
    extents->push_back({offset, len, kind != 0});
    left -= len;
  }
  if (left != 0) return corrupt("UDF file shorter than its length");
  return Result::success();
}

Result DiscReader::walkUdf(std::uint32_t entryBlock, const std::string& prefix, int depth) {
  if (depth > kMaxFolderDepth) return corrupt("folders nested too deep");
  // Only folder entries are recorded here. A file's entry may be named from several places, as
  // hard links are.
  if (!visited_.insert(entryBlock).second) return corrupt("directory loop");
  bool folder = false;
  std::uint64_t size = 0;
  std::vector<DiscFile::Extent> extents;
  if (Result r = udfEntry(entryBlock, &folder, &size, &extents); !r) return r;
  if (!folder) return corrupt("a UDF directory entry is not a folder");
  if (size > kMaxDirectoryBytes) return corrupt("directory too large");
  std::string data;
  // The extents are joined before parsing because an identifier may begin in one and end in the
  // next.
  for (const auto& x : extents) {
    std::string part;
    if (x.zeros) {
      part.assign(x.length, '\0');
    } else if (Result r = readBytes(x.offset, x.length, &part); !r) {
      return r;
    }
    data += part;
  }
  bytes::View v(data);
  std::size_t pos = 0;
  FolderNames names;
  while (pos + 38 <= data.size()) {
    if (v.u16le(pos) != udf::kFileId || !udf::tagChecksumOk(v.str(pos, 16)))
      return corrupt("bad UDF file identifier");
    const std::uint8_t traits = v.u8(pos + 18);
    const std::size_t nameLength = v.u8(pos + 19);
    const std::uint32_t entry = v.u32le(pos + 24);
    const std::size_t iuLength = v.u16le(pos + 36);
    // Identifiers are padded to a multiple of four: 38 fixed bytes and a 5-byte name make 43, so
    // the next one starts 44 bytes on. The bounds check below leaves the padding out, so the last
    // identifier may lack it.
    const std::size_t total = (38 + iuLength + nameLength + 3) / 4 * 4;
    if (!v.has(pos, 38 + iuLength + nameLength)) return corrupt("UDF file identifier too long");
    const std::string_view rawName = v.str(pos + 38 + iuLength, nameLength);
    pos += total;
    if (traits & 0x0C) continue;  // parent or deleted
    const std::string name = plat::utf16ToUtf8(udf::decompress(rawName));
    if (!safeName(name)) return corrupt("bad name in a directory");
    const std::string leaf = names.take(name, (traits & 0x02) != 0);
    if (!safeName(leaf)) return corrupt("bad name in a directory");
    const std::string path = join(prefix, leaf);
    if (traits & 0x02) {
      DiscFile f;
      f.path = path;
      f.folder = true;
      if (Result r = addFile(f); !r) return r;
      if (Result r = walkUdf(entry, path, depth + 1); !r) return r;
    } else {
      DiscFile f;
      f.path = path;
      bool isFolder = false;
      if (Result r = udfEntry(entry, &isFolder, &f.size, &f.extents); !r) return r;
      if (Result r = addFile(f); !r) return r;
    }
  }
  return Result::success();
}

// --- Extents -------------------------------------------------------------

Result DiscReader::checkExtents() const {
  struct Range {
    std::uint64_t offset, length;
  };
  // Ranges are collected from all files at once, so overlaps within one file are found as well as
  // those between two.
  std::vector<Range> ranges;
  std::uint64_t content = 0;
  for (const DiscFile& f : files_) {
    // Files sharing an extent and extents that read as zeros are allowed as
    // long as the files together hold no more than the image itself: so
    // extracting an image never writes more than its own size.
    content += f.size;
    if (content > declaredBytes_) return corrupt("the files hold more than the volume declares");
    if (content > imageSize_) return corrupt("the files hold more than the image");
    for (const auto& x : f.extents)
      if (!x.zeros && x.length > 0) ranges.push_back({x.offset, x.length});
  }
  // Sorting by offset, then length, puts equal extents side by side, so comparing neighbours is
  // enough. Two ranges of 10 bytes at 0 pass as shared; 10 bytes at 0 and 4 at 8 overlap, as 10 is
  // past 8.
  std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.length < b.length;
  });
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    const Range& before = ranges[i - 1];
    const Range& next = ranges[i];
    const bool sameExtent = before.offset == next.offset && before.length == next.length;
    if (!sameExtent && before.offset + before.length > next.offset)
      return corrupt("the extents of two files overlap");
  }
  return Result::success();
}

// --- Contents ------------------------------------------------------------

Result DiscReader::readFile(const DiscFile& file,
                            const std::function<Result(std::string_view)>& sink) const {
  // Memory use stays at one piece of at most 1 MiB, whatever the size of the file.
  constexpr std::size_t kChunk = 1 << 20;
  std::string chunk;
  for (const auto& x : file.extents) {
    for (std::uint64_t done = 0; done < x.length;) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, x.length - done));
      if (x.zeros) {
        chunk.assign(n, '\0');
      } else if (Result r = readBytes(x.offset + done, n, &chunk); !r) {
        return r;
      }
      // A failure from the sink ends the reading and is handed to the caller unchanged, so a sink
      // can also use it to stop early.
      if (Result r = sink(chunk); !r) return r;
      done += n;
    }
  }
  return Result::success();
}

namespace {

// An open folder descriptor, closed when it goes.
class Folder {
 public:
  explicit Folder(int fd = -1) : fd_(fd) {}
  // The source is left with -1, so the descriptor is closed once even when the vector in extractTo
  // moves its elements. Assignment swaps instead, and the other object closes the old descriptor.
  Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Folder& operator=(Folder&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Folder() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Reads errno, so it must be called before another call can change it.
Result writeFailure(const std::string& what, const std::string& path) {
  return Result::failure("cannot " + what + " '" + path + "': " + std::strerror(errno));
}

}  // namespace

// Folders are created and files written relative to their open parent
// folder, so no path grows longer than one name, however deep the image.
Result DiscReader::extractTo(const fs::path& folder) const {
  Folder root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.fd() < 0) return writeFailure("open", folder.string());
  // The folders from the root to the current one: name and descriptor.
  std::vector<std::pair<std::string, Folder>> open;
  // `open` works as a stack. With "a" and "a/b" open, the entry "a/c.txt" drops "a/b" and keeps
  // "a". The '/' in the comparison keeps "ab/x" from counting as lying below "a".
  for (const DiscFile& f : files_) {
    const auto slash = f.path.rfind('/');
    const std::string parent = slash == std::string::npos ? "" : f.path.substr(0, slash);
    const std::string leaf = f.path.substr(slash == std::string::npos ? 0 : slash + 1);
    // Leave the folders that are not above this entry. Folders come before
    // their contents, so the entry's parent is then the innermost one.
    while (!open.empty() && parent != open.back().first &&
           parent.compare(0, open.back().first.size() + 1, open.back().first + "/") != 0)
      open.pop_back();
    const int at = open.empty() ? root.fd() : open.back().second.fd();
    if ((open.empty() ? std::string() : open.back().first) != parent)
      return corrupt("a folder is listed after its contents");
    if (f.folder) {
      // A folder that already exists is used as it is. EEXIST is also given when a file or
      // symbolic link has the name; the openat below then fails, through O_DIRECTORY and
      // O_NOFOLLOW.
      if (::mkdirat(at, leaf.c_str(), 0755) != 0 && errno != EEXIST)
        return writeFailure("create", f.path);
      Folder sub(::openat(at, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sub.fd() < 0) return writeFailure("open", f.path);
      open.emplace_back(f.path, std::move(sub));
      continue;
    }
    // O_TRUNC is needed for the holes: zeros that are skipped rather than written would otherwise
    // leave an existing file's old bytes in place.
    const int fd =
        ::openat(at, leaf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return writeFailure("create", f.path);
    // Blocks of zeros (extents that are not recorded among them) stay holes.
    Result r = readFile(f, [fd, &f](std::string_view piece) {
      return plat::writeKeepingHoles(fd, piece) ? Result::success() : writeFailure("write", f.path);
    });
    // A hole at the end does not lengthen the file, so its full size is set here; a file that ends
    // in zeros would otherwise come out short.
    if (r && ::ftruncate(fd, static_cast<off_t>(f.size)) != 0) r = writeFailure("write", f.path);
    // The descriptor is closed in either case, but an earlier error takes precedence over one from
    // close.
    if (::close(fd) != 0 && r) r = writeFailure("write", f.path);
    // What has been extracted up to a failure stays in the folder; nothing is removed here.
    if (!r) return r;
  }
  return Result::success();
}

}  // namespace burn::image
