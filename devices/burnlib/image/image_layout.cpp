// Lays out an image once: names per file system, directory order, path
// tables, sector addresses of every structure and file, and the prepared
// metadata sectors. File contents and UDF file entries of files are produced
// later, when their sectors are read (image_read.cpp).
//
// Sector map: 0-15 system area; 16 primary volume descriptor, then Joliet's
// supplementary descriptor, the terminator and (with UDF) the BEA01, NSR02,
// TEA01 recognition sequence. With UDF: main and reserve volume descriptor
// sequences at 32 and 48, the integrity sequence at 64 and the anchor at 256
// (a second anchor ends the image). Then the ISO 9660 path tables and
// directories, the Joliet ones, the UDF partition (file set, folder entries
// and their directories, file entries) and the file data, which the ISO 9660
// and UDF trees share.
#include "devices/burnlib/image/image_layout.h"

#include <algorithm>
#include <functional>
#include <map>

#include "devices/burnlib/image/bytes.h"
#include "devices/burnlib/image/names.h"
#include "devices/burnlib/image/udf_format.h"
#include "platform/core/text.h"

namespace burn::image {

namespace {

// Both limits are whole multiples of 2048, so a file split at them continues at the start of a
// sector. An ISO extent spans 2097151 sectors, a UDF one 524287.
constexpr std::uint64_t kIsoExtentMax = 0xFFFFF800ull;  // largest whole-sector ISO extent
constexpr std::uint64_t kUdfExtentMax = 0x3FFFF800ull;  // largest whole-block short_ad
// A UDF file entry is one sector with 176 bytes before its 8-byte allocation descriptors, which
// leaves room for 1872 / 8 = 234 of them, about 234 GiB of file. run() refuses a larger file.
constexpr std::size_t kMaxUdfDescriptors = (kSectorSize - 176) / 8;

// Rounds up: 0 bytes take 0 sectors, 1 and 2048 bytes take 1, and 2049 bytes take 2.
std::uint64_t sectorsFor(std::uint64_t bytes) { return (bytes + kSectorSize - 1) / kSectorSize; }

// A name of one file system: held in a pool of names, or (Joliet and UDF)
// the entry's own name where the file system keeps it as it is, as it does
// most names.
struct NameRef {
  // Block number times the pool's block size plus the offset in that block, counted in characters.
  // It means something only when pooled is set; otherwise the name is read from the tree node.
  std::uint32_t at = 0;
  std::uint16_t length = 0;
  bool pooled = false;
};

// Names laid end to end in blocks that never move, so a tree of millions of
// entries holds each name once and no string per entry.
template <class Char>
class NamePool {
 public:
  using View = std::basic_string_view<Char>;
  // Starts a new block when the name does not fit in the rest of the last one, so a name lies in
  // one piece and view() can return it without copying. With 65530 characters used, a 10-character
  // name goes to block 1 and gets at = 65536, although 6 characters of block 0 stay unused.
  NameRef add(View name) {
    if (blocks_.empty() || blocks_.back().size() + name.size() > kBlock) {
      blocks_.emplace_back();
      // The full capacity is taken at once, so later appends do not move the characters already in
      // the block.
      blocks_.back().reserve(std::max(kBlock, name.size()));
    }
    auto& block = blocks_.back();
    NameRef ref;
    ref.at = static_cast<std::uint32_t>((blocks_.size() - 1) * kBlock + block.size());
    ref.length = static_cast<std::uint16_t>(name.size());
    ref.pooled = true;
    block.append(name);
    return ref;
  }
  // Undoes the sum made in add(): at = 65546 is block 1, offset 10. The ref must come from this
  // same pool.
  View view(NameRef ref) const {
    return View(blocks_[ref.at / kBlock]).substr(ref.at % kBlock, ref.length);
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;  // names are far shorter
  std::vector<std::basic_string<Char>> blocks_;
};

// One entry of the tree as the builder lays it out. Its UDF unique id
// follows from its place: 16 for the first entry after the root (0).
struct Item {
  // Points into the caller's tree, which must outlive the builder; names that are not pooled are
  // read through it too.
  const Tree::Node* node = nullptr;
  // Index in the builder's items. The root is its own parent, so code that writes a parent entry
  // needs no special case for it.
  int parent = 0;
  int folder = -1;         // index in the builder's folders; -1 for a file
  std::uint32_t file = 0;  // files: index in the layout's files
  NameRef iso, joliet, udf;
  bool isFolder() const { return folder >= 0; }
};

// What a folder adds: its children in each file system's order, and where
// its directories go.
struct Folder {
  // Indexes into the builder's items. jolietKids stays empty without Joliet; the UDF directories
  // and the data order follow isoKids.
  std::vector<int> isoKids, jolietKids;
  // Sizes are in bytes, and the Lba and udf positions are absolute sectors of the image. The
  // numbers are the folder's 1-based places in the path tables, and subfolders counts direct
  // children, for the UDF link count.
  std::uint32_t isoLba = 0, isoSize = 0, jolietLba = 0, jolietSize = 0, isoNumber = 0,
                jolietNumber = 0, udfEntry = 0, udfData = 0, udfDataSize = 0, subfolders = 0;
};

std::string jolietBytes(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

// An empty file still needs one directory record, hence 1 and not 0. A 5 GiB file (5368709120
// bytes) exceeds one extent of 4294965248 bytes and gets 2. Both directorySize() and
// writeDirectory() rely on this count.
std::uint32_t extentCount(const Item& it) {
  if (it.isFolder() || it.node->size == 0) return 1;
  return static_cast<std::uint32_t>((it.node->size + kIsoExtentMax - 1) / kIsoExtentMax);
}

// Records have an even length: a pad byte follows an identifier of even length. 11 bytes give 33 +
// 11 = 44, and 12 bytes give 33 + 12 + 1 = 46.
std::size_t recordLength(std::size_t idBytes) { return 33 + idBytes + (idBytes % 2 == 0 ? 1 : 0); }

// The record starts as zeros, so the pad byte and the fields not set here need no further work.
// Its own length is stored in one byte, which limits how long an identifier may be.
std::string dirRecord(std::uint32_t lba, std::uint32_t length, const std::string& date,
                      std::uint8_t flags, std::string_view id) {
  std::string r(recordLength(id.size()), '\0');
  bytes::put8(r, 0, static_cast<std::uint8_t>(r.size()));
  bytes::put32both(r, 2, lba);
  bytes::put32both(r, 10, length);
  bytes::putBytes(r, 18, date);
  bytes::put8(r, 25, flags);
  bytes::put16both(r, 28, 1);
  bytes::put8(r, 32, static_cast<std::uint8_t>(id.size()));
  bytes::putBytes(r, 33, id);
  return r;
}

// Writes ISO 9660 text fields: 8-bit text padded with blanks, or (Joliet)
// UCS-2 big-endian padded with U+0020 (characters beyond UCS-2 become '_').
void putText(std::string& b, std::size_t at, std::size_t size, std::string_view text, bool joliet) {
  if (!joliet) {
    std::string t(plat::cutUtf8(text, size));
    t.resize(size, ' ');
    bytes::putBytes(b, at, t);
    return;
  }
  // A Joliet field holds half as many characters as bytes: the 32-byte volume name keeps at most
  // 16. Characters outside UCS-2 are replaced before the cut, so the cut counts the characters
  // that are written.
  std::u16string u(plat::cutUtf16(ucs2Only(plat::utf8ToUtf16(text)), size / 2));
  std::string t = jolietBytes(u);
  while (t.size() + 2 <= size) t += std::string("\0 ", 2);
  // A field of odd size, such as the 37-byte ones, has one byte left after 18 whole characters; it
  // is filled here so that the text covers the field exactly.
  t.resize(size, ' ');
  bytes::putBytes(b, at, t);
}

// Carries the state of one layout run. run() fills items and folders first, then orders, then
// addresses, and last the bytes; a later step reads what earlier ones stored, so the order
// matters. The tree, volume, options and layout are held by reference and must outlive it.
struct Builder {
  Builder(const Tree& t, const VolumeInfo& v, const ImageOptions& o, Image::Layout& l,
          bool sizeOnly = false)
      : tree(t), volume(v), options(o), out(l), sizeOnly(sizeOnly) {}

  const Tree& tree;
  const VolumeInfo& volume;
  const ImageOptions& options;
  Image::Layout& out;
  // Only the size: addresses are laid out, no metadata bytes made and no
  // source kept (what the image would be, not one to read).
  bool sizeOnly = false;
  std::vector<Item> items;
  std::vector<Folder> folders;
  NamePool<char> isoNames;
  NamePool<char16_t> otherNames;  // Joliet and UDF names that differ from the entry's own
  // isoDirs and jolietDirs list folders in path table order, root first. dataOrder lists the file
  // items in the order of their data; a position in it is also the index in out.files.
  std::vector<int> isoDirs, jolietDirs, dataOrder;
  std::size_t placedCount = 0;  // the first files of dataOrder have a place of their own
  // Sector addresses; metaStart and metaEnd bound the run of path tables and ISO or Joliet
  // directories that is built as one blob. The path table sizes below are bytes, not sectors, as
  // the volume descriptors record them.
  std::uint64_t metaStart = 0, metaEnd = 0, isoPtL = 0, isoPtM = 0, jolietPtL = 0, jolietPtM = 0;
  std::size_t isoPtSize = 0, jolietPtSize = 0;

  // Skips 1 to 15: item 1 gets 16 and item 2 gets 17. Ids depend on the order in which flatten()
  // adds items, not on where the data lies.
  std::uint64_t uniqueIdOf(int item) const { return item == 0 ? 0 : 15 + item; }
  Folder& folderOf(int item) { return folders[items[item].folder]; }
  const Folder& folderOf(const Item& it) const { return folders[it.folder]; }
  std::string_view isoName(const Item& it) const { return isoNames.view(it.iso); }
  std::u16string_view jolietName(const Item& it) const {
    return it.joliet.pooled ? otherNames.view(it.joliet) : std::u16string_view(it.node->name);
  }
  std::u16string_view udfName(const Item& it) const {
    return it.udf.pooled ? otherNames.view(it.udf) : std::u16string_view(it.node->name);
  }
  // A name equal to the node's own costs no pool space: the empty NameRef makes jolietName() and
  // udfName() fall back to the node.
  NameRef otherName(const std::u16string& name, const Tree::Node& node) {
    return name == node.name ? NameRef{} : otherNames.add(name);
  }

  // Appends the children of one folder and then descends, so siblings have neighbouring indexes
  // and a parent's index is lower than its children's. Names are made for all siblings in one call
  // because they must be unique within their folder.
  Result flatten(const Tree::Node* node, int self) {
    std::vector<NameRequest> requests;
    for (const auto& child : node->children) requests.push_back({child->name, child->folder});
    // Names only for the file systems the image has: a tree may hold
    // millions of entries.
    const auto isoNamed = uniqueIsoNames(requests);
    const auto jolietNamed =
        options.joliet ? uniqueJolietNames(requests) : std::vector<std::u16string>();
    const auto udfNamed = options.udf ? uniqueUdfNames(requests) : std::vector<std::u16string>();
    // Frees the copied names before the descent, so that the folders on the way down do not all
    // hold theirs.
    requests = {};
    // Kept as an index and not as a reference: folders grows in this loop and in the recursion,
    // and growing a vector can move its elements.
    const int folder = items[self].folder;
    for (std::size_t i = 0; i < node->children.size(); ++i) {
      Item it;
      it.node = node->children[i].get();
      it.parent = self;
      it.iso = isoNames.add(isoNamed[i]);
      if (options.joliet) it.joliet = otherName(jolietNamed[i], *it.node);
      if (options.udf) it.udf = otherName(udfNamed[i], *it.node);
      if (it.node->folder) {
        it.folder = static_cast<int>(folders.size());
        folders.emplace_back();
        ++folders[folder].subfolders;
      }
      // The item is complete by now, because the vector takes a copy; the index recorded next is
      // that of the copy.
      items.push_back(it);
      folders[folder].isoKids.push_back(static_cast<int>(items.size() - 1));
    }
    for (std::size_t k = 0; k < folders[folder].isoKids.size(); ++k) {
      const int kid = folders[folder].isoKids[k];
      if (items[kid].isFolder())
        if (Result r = flatten(items[kid].node, kid); !r) return r;
    }
    return Result::success();
  }

  // Each folder's children in ISO 9660 and Joliet order (flatten() left them
  // in the tree's order).
  void sortChildren() {
    // Compares the part before the dot first and the extension second, so A.Z comes before AB.A. A
    // folder name is taken whole.
    auto isoKey = [this](int i) {
      const std::string_view n = isoName(items[i]);
      const auto dot = items[i].isFolder() ? std::string_view::npos : n.find('.');
      return dot == std::string_view::npos ? std::make_pair(n, std::string_view())
                                           : std::make_pair(n.substr(0, dot), n.substr(dot + 1));
    };
    // The Joliet list is copied from isoKids before that is sorted, and it is sorted by 16-bit
    // units, which gives the same order as comparing the big-endian bytes in the records.
    for (Folder& f : folders) {
      if (options.joliet) {
        f.jolietKids = f.isoKids;
        std::stable_sort(f.jolietKids.begin(), f.jolietKids.end(), [&](int a, int b) {
          return jolietName(items[a]) < jolietName(items[b]);
        });
      }
      std::stable_sort(f.isoKids.begin(), f.isoKids.end(),
                       [&](int a, int b) { return isoKey(a) < isoKey(b); });
    }
  }

  // Walks breadth first by appending to the list it is reading: a root with folders A and B, where
  // A holds C, gives root, A, B, C. Path tables need this order, level by level with parents
  // first. Without Joliet the Joliet walk finds no children and returns the root alone.
  std::vector<int> directoryOrder(bool joliet) {
    std::vector<int> order{0};
    // Indexed, since push_back can move the vector and would invalidate an iterator over it.
    for (std::size_t i = 0; i < order.size(); ++i)
      for (int kid : joliet ? folderOf(order[i]).jolietKids : folderOf(order[i]).isoKids)
        if (items[kid].isFolder()) order.push_back(kid);
    return order;
  }

  // The bytes that go into directory records and path tables. The size calculations call this too,
  // so the space reserved and the bytes written come from the same identifier.
  std::string isoId(const Item& it, bool joliet) const {
    return joliet ? jolietBytes(jolietName(it)) : isoIdentifier(std::string(isoName(it)), it.isFolder());
  }

  // Directory records never cross a sector boundary.
  std::uint32_t directorySize(const Folder& dir, bool joliet) const {
    // The two opening records have one-byte identifiers and take 34 bytes each.
    std::size_t sectors = 1, used = 68;  // "." and ".."
    auto place = [&](std::size_t len) {
      // Must break sectors exactly as put() in writeDirectory() does, or the directory would
      // outgrow its place. With 2030 bytes used, a 44-byte record moves to a new sector and the
      // last 18 bytes stay zero.
      if (used + len > kSectorSize) {
        ++sectors;
        used = 0;
      }
      used += len;
    };
    for (int kid : joliet ? dir.jolietKids : dir.isoKids) {
      const std::size_t len = recordLength(isoId(items[kid], joliet).size());
      for (std::uint32_t e = 0; e < extentCount(items[kid]); ++e) place(len);
    }
    // The recorded size includes the unused ends of sectors, so it is a whole number of sectors
    // and at least 2048.
    return static_cast<std::uint32_t>(sectors * kSectorSize);
  }

  std::size_t pathTableSize(const std::vector<int>& dirs, bool joliet) const {
    std::size_t size = 0;
    for (int d : dirs) {
      // The root is written with a one-byte identifier, since it has no name. Entries are padded
      // to even length: root takes 8 + 1 + 1 = 10 bytes, and AUDIO_TS and VIDEO_TS take 16 each,
      // 42 in all.
      const std::size_t len = d == 0 ? 1 : isoId(items[d], joliet).size();
      size += 8 + len + (len % 2);
    }
    return size;
  }

  std::size_t udfDirectorySize(const Folder& dir) const {
    // A file identifier has 38 fixed bytes and is rounded up to a multiple of 4, as in
    // fileIdentifier(). With no name that is 40; a 9-byte name gives 48. Records may run across
    // sectors here, so there is no gap to count.
    std::size_t size = 40;  // the parent entry
    for (int kid : dir.isoKids)
      size += (38 + udf::compressed(udfName(items[kid])).size() + 3) / 4 * 4;
    return size;
  }

  // A modification time of 0 counts as unknown and gives way to the volume's time.
  std::string recordDate(const Item& it) const {
    return isoRecordDate(it.node && it.node->mtime ? VolumeTime::fromEpoch(it.node->mtime)
                                                   : volume.time);
  }

  // Needs the addresses and sizes of this folder, its parent, its subfolders and its files, so it
  // can run only after everything is placed. It writes into the shared blob at the folder's
  // distance from metaStart.
  void writeDirectory(std::string& meta, std::uint64_t metaStart, int item, bool joliet) {
    const Folder& dir = folderOf(item);
    const std::uint32_t self = joliet ? dir.jolietLba : dir.isoLba;
    const std::uint32_t selfSize = joliet ? dir.jolietSize : dir.isoSize;
    const Folder& parent = folderOf(items[item].parent);
    std::size_t at = (self - metaStart) * kSectorSize;
    const std::size_t end = at + selfSize;
    const std::string date = isoRecordDate(volume.time);
    auto put = [&](const std::string& r) {
      // Moves to the next sector when the record would cross the boundary; the skipped bytes keep
      // the zeros the blob was filled with.
      if (at % kSectorSize + r.size() > kSectorSize) at = (at / kSectorSize + 1) * kSectorSize;
      bytes::putBytes(meta, at, r);
      at += r.size();
    };
    put(dirRecord(self, selfSize, date, 0x02, std::string(1, '\0')));
    put(dirRecord(joliet ? parent.jolietLba : parent.isoLba,
                  joliet ? parent.jolietSize : parent.isoSize, date, 0x02, std::string(1, '\1')));
    for (int kid : joliet ? dir.jolietKids : dir.isoKids) {
      const Item& it = items[kid];
      const std::string id = isoId(it, joliet);
      if (it.isFolder()) {
        const Folder& f = folderOf(it);
        put(dirRecord(joliet ? f.jolietLba : f.isoLba, joliet ? f.jolietSize : f.isoSize,
                      recordDate(it), 0x02, id));
        continue;
      }
      // A file larger than one extent gets several records with the same identifier, in order. For
      // 5 GiB the first covers 4294965248 bytes and the second the remaining 1073743872, starting
      // 2097151 sectors later.
      const auto& file = out.files[it.file];
      std::uint64_t left = file.size;
      std::uint32_t lba = file.lba;
      const std::uint32_t n = extentCount(it);
      for (std::uint32_t e = 0; e < n; ++e) {
        const std::uint64_t len = std::min(left, kIsoExtentMax);
        // Flag 0x80 says that another record of the same file follows, so the last one must not
        // carry it. An empty file gets a single record of length 0.
        put(dirRecord(lba, static_cast<std::uint32_t>(len), recordDate(it), e + 1 < n ? 0x80 : 0,
                      id));
        left -= len;
        lba += static_cast<std::uint32_t>(len / kSectorSize);
      }
    }
    (void)end;
  }

  // Written twice for each tree from the same list, with little-endian numbers for the L table and
  // big-endian ones for the M table. The layout must match pathTableSize(), which reserved the
  // room.
  void writePathTable(std::string& meta, std::uint64_t metaStart, std::uint32_t lba,
                      const std::vector<int>& dirs, bool joliet, bool bigEndian) {
    std::size_t at = (lba - metaStart) * kSectorSize;
    for (int d : dirs) {
      const Item& it = items[d];
      const Folder& f = folderOf(it);
      const std::string id = d == 0 ? std::string(1, '\0') : isoId(it, joliet);
      const std::uint32_t where = joliet ? f.jolietLba : f.isoLba;
      // A parent is named by its 1-based place in the table. The root is its own parent, so its
      // entry holds 1.
      const std::uint32_t parent =
          joliet ? folderOf(it.parent).jolietNumber : folderOf(it.parent).isoNumber;
      bytes::put8(meta, at, static_cast<std::uint8_t>(id.size()));
      if (bigEndian) {
        bytes::put32be(meta, at + 2, where);
        bytes::put16be(meta, at + 6, static_cast<std::uint16_t>(parent));
      } else {
        bytes::put32le(meta, at + 2, where);
        bytes::put16le(meta, at + 6, static_cast<std::uint16_t>(parent));
      }
      bytes::putBytes(meta, at + 8, id);
      at += 8 + id.size() + id.size() % 2;
    }
  }

  // Reads out.totalSectors and the root's address and size, so it must follow the placing of
  // everything. The root's directory record is embedded in the descriptor, which is how a reader
  // finds the tree.
  std::string volumeDescriptor(bool joliet, std::uint32_t ptSize, std::uint32_t ptL,
                               std::uint32_t ptM, const Folder& root) {
    std::string d(kSectorSize, '\0');
    bytes::put8(d, 0, joliet ? 2 : 1);
    bytes::putBytes(d, 1, "CD001");
    bytes::put8(d, 6, 1);
    putText(d, 8, 32, volume.systemId, joliet);
    if (joliet)
      putText(d, 40, 32, plat::utf16ToUtf8(volume.label), true);
    else
      putText(d, 40, 32, isoVolumeIdentifier(volume.label, 32), false);
    bytes::put32both(d, 80, static_cast<std::uint32_t>(out.totalSectors));
    // The escape sequence by which Joliet marks the identifiers of this tree as UCS-2, level 3.
    if (joliet) bytes::putBytes(d, 88, "%/E");
    bytes::put16both(d, 120, 1);
    bytes::put16both(d, 124, 1);
    bytes::put16both(d, 128, kSectorSize);
    bytes::put32both(d, 132, ptSize);
    bytes::put32le(d, 140, ptL);
    bytes::put32be(d, 148, ptM);
    bytes::putBytes(
        d, 156,
        dirRecord(joliet ? root.jolietLba : root.isoLba, joliet ? root.jolietSize : root.isoSize,
                  isoRecordDate(volume.time), 0x02, std::string(1, '\0')));
    putText(d, 190, 128, volume.volumeSetId, joliet);
    putText(d, 318, 128, volume.publisherId, joliet);
    putText(d, 446, 128, volume.preparerId, joliet);
    putText(d, 574, 128, volume.applicationId, joliet);
    putText(d, 702, 37, "", joliet);
    putText(d, 739, 37, "", joliet);
    putText(d, 776, 37, "", joliet);
    const std::string date = isoVolumeDate(volume.time);
    bytes::putBytes(d, 813, date);
    bytes::putBytes(d, 830, date);
    // Sixteen zero digits and a zero byte mean that no date is given: the volume does not expire.
    bytes::putBytes(d, 847, std::string(16, '0') + std::string(1, '\0'));
    bytes::putBytes(d, 864, date);
    bytes::put8(d, 881, 1);
    return d;
  }

  // UDF volume descriptor sequence (6 sectors) starting at `at`.
  std::string udfVolumeSequence(std::uint32_t at, std::uint32_t partitionLength) {
    std::string s(6 * kSectorSize, '\0');
    const std::string stamp = udfTimestamp(volume.time);
    auto sector = [](int) { return std::string(kSectorSize, '\0'); };
    std::string pvd = sector(0);
    bytes::put32le(pvd, 16, 0);
    bytes::put32le(pvd, 20, 0);
    bytes::putBytes(pvd, 24, udf::dstring(volume.label, 32));
    bytes::put16le(pvd, 56, 1);
    bytes::put16le(pvd, 58, 1);
    bytes::put16le(pvd, 60, 2);
    bytes::put16le(pvd, 62, 2);
    bytes::put32le(pvd, 64, 1);
    bytes::put32le(pvd, 68, 1);
    char setId[17];
    // Derived from the volume's time, not from the clock, so both sequences get the same
    // identifier. The decimal date and time are printed as hexadecimal: 2024-05-06 12:34:56 gives
    // 20240506 and 123456, or "0134D87A0001E240". With the end mark this fills the 17 bytes of
    // setId.
    std::snprintf(
        setId, sizeof setId, "%08X%08X",
        static_cast<unsigned>(volume.time.year * 10000 + volume.time.month * 100 + volume.time.day),
        static_cast<unsigned>(volume.time.hour * 10000 + volume.time.minute * 100 +
                              volume.time.second));
    bytes::putBytes(pvd, 72,
                    udf::dstring(plat::utf8ToUtf16(std::string(setId)) + volume.label, 128));
    bytes::putBytes(pvd, 200, udf::charspec());
    bytes::putBytes(pvd, 264, udf::charspec());
    bytes::putBytes(pvd, 344, udf::implementationId());
    bytes::putBytes(pvd, 376, stamp);
    bytes::putBytes(pvd, 388, udf::implementationId());
    // The tag comes last because its checksum covers the descriptor's contents; a field changed
    // after this call would make the descriptor invalid.
    udf::finishTag(pvd, udf::kPrimaryVolume, at, 512);

    std::string iuvd = sector(1);
    bytes::put32le(iuvd, 16, 1);
    bytes::putBytes(iuvd, 20, udf::regid("*UDF LV Info", std::string("\x02\x01", 2)));
    bytes::putBytes(iuvd, 52, udf::charspec());
    bytes::putBytes(iuvd, 116, udf::dstring(volume.label, 128));
    bytes::putBytes(iuvd, 352, udf::implementationId());
    udf::finishTag(iuvd, udf::kImplementationUse, at + 1, 512);

    std::string pd = sector(2);
    bytes::put32le(pd, 16, 2);
    bytes::put16le(pd, 20, 1);
    bytes::put16le(pd, 22, 0);
    bytes::putBytes(pd, 24, udf::regid("+NSR02", ""));
    bytes::put32le(pd, 184, 1);
    // UDF block numbers inside the partition count from this sector, which is why the other UDF
    // code subtracts partitionStart from sector addresses.
    bytes::put32le(pd, 188, out.partitionStart);
    bytes::put32le(pd, 192, partitionLength);
    bytes::putBytes(pd, 196, udf::implementationId());
    udf::finishTag(pd, udf::kPartition, at + 2, 512);

    std::string lvd = sector(3);
    bytes::put32le(lvd, 16, 3);
    bytes::putBytes(lvd, 20, udf::charspec());
    bytes::putBytes(lvd, 84, udf::dstring(volume.label, 128));
    bytes::put32le(lvd, 212, kSectorSize);
    bytes::putBytes(lvd, 216, udf::domainId());
    bytes::put32le(lvd, 248, kSectorSize);  // file set descriptor: block 0 of the partition
    bytes::put32le(lvd, 264, 6);
    bytes::put32le(lvd, 268, 1);
    bytes::putBytes(lvd, 272, udf::implementationId());
    // Points to the two sectors that udfIntegrity() fills, at sector 64. The address is repeated
    // there, in its tags and in run(), and has to agree in all of them.
    bytes::put32le(lvd, 432, 2 * kSectorSize);
    bytes::put32le(lvd, 436, 64);
    // The single partition map, 6 bytes long, ends the descriptor: 440 + 6 = 446, the length given
    // to finishTag().
    bytes::put8(lvd, 440, 1);
    bytes::put8(lvd, 441, 6);
    bytes::put16le(lvd, 442, 1);
    bytes::put16le(lvd, 444, 0);
    udf::finishTag(lvd, udf::kLogicalVolume, at + 3, 446);

    std::string usd = sector(4);
    bytes::put32le(usd, 16, 4);
    udf::finishTag(usd, udf::kUnallocatedSpace, at + 4, 24);

    std::string td = sector(5);
    udf::finishTag(td, udf::kTerminating, at + 5, 512);

    int i = 0;
    for (const std::string* part : {&pvd, &iuvd, &pd, &lvd, &usd, &td})
      bytes::putBytes(s, kSectorSize * i++, *part);
    return s;
  }

  std::string udfIntegrity(std::uint32_t partitionLength, std::uint64_t nextUniqueId) {
    std::string s(2 * kSectorSize, '\0');
    std::string lvid(kSectorSize, '\0');
    bytes::putBytes(lvid, 16, udfTimestamp(volume.time));
    bytes::put32le(lvid, 28, 1);  // closed
    // The first id not yet in use. With 3 items, ids 0, 16 and 17 are taken and this is 18.
    bytes::put64le(lvid, 40, nextUniqueId);
    bytes::put32le(lvid, 72, 1);
    bytes::put32le(lvid, 76, 46);
    bytes::put32le(lvid, 80, 0);
    bytes::put32le(lvid, 84, partitionLength);
    bytes::putBytes(lvid, 88, udf::implementationId());
    // The folder count includes the root, since isoDirs does. The file count relies on out.files
    // being complete.
    bytes::put32le(lvid, 120, static_cast<std::uint32_t>(out.files.size()));
    bytes::put32le(lvid, 124, static_cast<std::uint32_t>(isoDirs.size()));
    bytes::put16le(lvid, 128, 0x0102);
    bytes::put16le(lvid, 130, 0x0102);
    bytes::put16le(lvid, 132, 0x0102);
    udf::finishTag(lvid, udf::kIntegrity, 64, 134);
    std::string td(kSectorSize, '\0');
    udf::finishTag(td, udf::kTerminating, 65, 512);
    bytes::putBytes(s, 0, lvid);
    bytes::putBytes(s, kSectorSize, td);
    return s;
  }

  std::string udfAnchor(std::uint32_t at) {
    std::string a(kSectorSize, '\0');
    // Each sequence is given as 16 sectors, at 32 and at 48, though its descriptors fill 6; the
    // others read as zeros.
    bytes::put32le(a, 16, 16 * kSectorSize);
    bytes::put32le(a, 20, 32);
    bytes::put32le(a, 24, 16 * kSectorSize);
    bytes::put32le(a, 28, 48);
    udf::finishTag(a, udf::kAnchor, at, 512);
    return a;
  }

  // Describes one block, numbered within the partition. The id is cut to 32 bits, which loses
  // nothing because ids come from int indexes.
  static std::string longAd(std::uint32_t block, std::uint64_t uniqueId) {
    std::string ad(16, '\0');
    bytes::put32le(ad, 0, kSectorSize);
    bytes::put32le(ad, 4, block);
    bytes::put32le(ad, 12, static_cast<std::uint32_t>(uniqueId));
    return ad;
  }

  std::string fileIdentifier(std::uint32_t tagBlock, std::uint8_t flags, const std::string& name,
                             std::uint32_t entryBlock, std::uint64_t uniqueId) {
    const std::size_t size = (38 + name.size() + 3) / 4 * 4;
    std::string f(size, '\0');
    bytes::put16le(f, 16, 1);
    bytes::put8(f, 18, flags);
    bytes::put8(f, 19, static_cast<std::uint8_t>(name.size()));
    bytes::putBytes(f, 20, longAd(entryBlock, uniqueId));
    bytes::putBytes(f, 38, name);
    udf::finishTag(f, udf::kFileId, tagBlock, size);
    return f;
  }

  // The partition's metadata from its first block up to the file entries:
  // file set descriptor, terminator, then per folder its entry and directory.
  std::string udfFolders() {
    const std::uint32_t p = out.partitionStart;
    std::string s((out.fileEntriesStart - p) * static_cast<std::size_t>(kSectorSize), '\0');
    std::string fsd(kSectorSize, '\0');
    bytes::putBytes(fsd, 16, udfTimestamp(volume.time));
    bytes::put16le(fsd, 28, 3);
    bytes::put16le(fsd, 30, 3);
    bytes::put32le(fsd, 32, 1);
    bytes::put32le(fsd, 36, 1);
    bytes::putBytes(fsd, 48, udf::charspec());
    bytes::putBytes(fsd, 112, udf::dstring(volume.label, 128));
    bytes::putBytes(fsd, 240, udf::charspec());
    bytes::putBytes(fsd, 304, udf::dstring(volume.label, 32));
    bytes::putBytes(fsd, 400, longAd(folders[0].udfEntry - p, 0));
    bytes::putBytes(fsd, 416, udf::domainId());
    udf::finishTag(fsd, udf::kFileSet, 0, 512);
    bytes::putBytes(s, 0, fsd);
    std::string td(kSectorSize, '\0');
    udf::finishTag(td, udf::kTerminating, 1, 512);
    bytes::putBytes(s, kSectorSize, td);

    for (int d : isoDirs) {
      const Item& dirItem = items[d];
      const Folder& dir = folderOf(dirItem);
      const VolumeTime t =
          dirItem.node->mtime ? VolumeTime::fromEpoch(dirItem.node->mtime) : volume.time;
      // The link count is one for the folder itself plus one for each direct subfolder, whose
      // parent entry points back here. A folder with two subfolders gets 3.
      bytes::putBytes(
          s, (dir.udfEntry - p) * static_cast<std::size_t>(kSectorSize),
          udfFileEntry(dir.udfEntry - p, true, dir.udfDataSize, dir.udfData - p, uniqueIdOf(d),
                       static_cast<std::uint16_t>(1 + dir.subfolders), t));
      std::size_t at = (dir.udfData - p) * static_cast<std::size_t>(kSectorSize);
      const std::size_t base = at;
      auto put = [&](std::uint8_t flags, const std::string& name, int targetItem) {
        const Item& target = items[targetItem];
        // A tag records the block its record starts in. A record that begins at byte 2040 of the
        // directory has the directory's first block, though it ends in the second.
        const std::uint32_t block =
            dir.udfData - p + static_cast<std::uint32_t>((at - base) / kSectorSize);
        // Folders have recorded entry addresses. File entries lie one per sector in the order of
        // out.files, so the file's index gives the block without a stored address.
        const std::uint32_t entry = target.isFolder()
                                        ? folderOf(target).udfEntry - p
                                        : out.fileEntriesStart - p + target.file;
        const std::string f = fileIdentifier(block, flags, name, entry, uniqueIdOf(targetItem));
        bytes::putBytes(s, at, f);
        at += f.size();
      };
      // The parent entry (flags: folder and parent) has no name and must come first. For the root
      // it points to the root.
      put(0x0A, "", dirItem.parent);
      for (int kid : dir.isoKids)
        put(items[kid].isFolder() ? 0x02 : 0x00, udf::compressed(udfName(items[kid])), kid);
    }
    return s;
  }

  // Goes depth first through the ISO order, entering a folder where it stands among its siblings.
  // Placed files are split off here; run() then sorts them by their place and puts them ahead of
  // the rest.
  void collectData(int d, std::vector<int>* first, std::vector<int>* rest) {
    for (int kid : folderOf(d).isoKids) {
      if (items[kid].isFolder())
        collectData(kid, first, rest);
      else
        (options.placedFiles.count(items[kid].node) ? first : rest)->push_back(kid);
    }
  }

  void addEntries(int d, const std::string& iso, const std::u16string& joliet,
                  const std::u16string& udfPath) {
    for (int kid : folderOf(d).isoKids) {
      const Item& it = items[kid];
      ImageEntry e;
      e.folder = it.isFolder();
      e.isoPath = iso + "/" + std::string(isoName(it));
      if (options.joliet) e.jolietPath = joliet + u"/" + std::u16string(jolietName(it));
      if (options.udf) e.udfPath = udfPath + u"/" + std::u16string(udfName(it));
      if (!it.isFolder()) {
        e.source = it.node->source;
        e.size = it.node->size;
      }
      if (!it.isFolder()) {
        out.entries.push_back(std::move(e));
        continue;
      }
      // Copied, not moved as for a file: the recursion below still needs the paths in e as
      // prefixes for the children.
      out.entries.push_back(e);
      addEntries(kid, e.isoPath, e.jolietPath, e.udfPath);
    }
  }

  // Path tables take whole sectors; a DVD-Video image gives each an even
  // number of them, as its mastering tools do.
  std::uint64_t pathTableSectors(std::size_t bytes) const {
    // The 42 bytes of a table with the root, AUDIO_TS and VIDEO_TS take 1 sector, rounded up to 2
    // for DVD-Video. An even count stays as it is.
    const std::uint64_t n = sectorsFor(bytes);
    return options.dvdVideo ? (n + 1) / 2 * 2 : n;
  }

  // The ISO 9660 (and Joliet) path tables and directories from `lba` on.
  void placeIsoMetadata(std::uint64_t& lba) {
    metaStart = lba;
    for (int d : isoDirs) folderOf(d).isoSize = directorySize(folderOf(d), false);
    for (int d : jolietDirs) folderOf(d).jolietSize = directorySize(folderOf(d), true);
    isoPtSize = pathTableSize(isoDirs, false);
    jolietPtSize = pathTableSize(jolietDirs, true);
    isoPtL = lba;
    lba += pathTableSectors(isoPtSize);
    isoPtM = lba;
    lba += pathTableSectors(isoPtSize);
    if (options.joliet) {
      jolietPtL = lba;
      lba += pathTableSectors(jolietPtSize);
      jolietPtM = lba;
      lba += pathTableSectors(jolietPtSize);
    }
    for (int d : isoDirs) {
      folderOf(d).isoLba = static_cast<std::uint32_t>(lba);
      lba += folderOf(d).isoSize / kSectorSize;
    }
    if (options.joliet)
      for (int d : jolietDirs) {
        folderOf(d).jolietLba = static_cast<std::uint32_t>(lba);
        lba += folderOf(d).jolietSize / kSectorSize;
      }
    metaEnd = lba;
  }

  // The UDF partition from `lba` on: file set descriptor and terminator, each
  // folder's entry and directory, then one entry per file.
  void placeUdfMetadata(std::uint64_t& lba) {
    out.partitionStart = static_cast<std::uint32_t>(lba);
    lba += 2;
    for (int d : isoDirs) {
      Folder& dir = folderOf(d);
      dir.udfDataSize = static_cast<std::uint32_t>(udfDirectorySize(dir));
      dir.udfEntry = static_cast<std::uint32_t>(lba++);
      dir.udfData = static_cast<std::uint32_t>(lba);
      lba += sectorsFor(dir.udfDataSize);
    }
    out.fileEntriesStart = static_cast<std::uint32_t>(lba);
    lba += out.files.size();
  }

  // File data from `lba` on: the placed files at their given distance from
  // the start (the gaps stay zeros), then the others one after the other.
  Result placeFiles(std::uint64_t& lba) {
    const std::uint64_t dataStart = lba;
    for (std::size_t i = 0; i < out.files.size(); ++i) {
      auto& f = out.files[i];
      // With data starting at 300, a 10-sector file at 0 ends before 310. A next file at 16 goes
      // to 316 and leaves 310 to 315 as a gap; one at 8 would need 308 and is refused. Sorting by
      // place beforehand makes this one comparison enough.
      if (i < placedCount) {
        const std::uint64_t at = dataStart + options.placedFiles.at(nodeOfFile(i));
        if (at < lba)
          return Result::failure("file '" + std::string(f.source) +
                                 "' would overlap the one before it");
        lba = at;
      }
      // An empty file takes no sector and keeps the lba it was created with.
      if (f.size == 0) continue;
      f.lba = static_cast<std::uint32_t>(lba);
      lba += sectorsFor(f.size);
      // Sector addresses are stored in 32 bits; stopping a little short of the limit leaves room
      // for the closing anchor.
      if (lba > 0xFFFFFFF0ull) return Result::failure("the tree is too large for one image");
    }
    return Result::success();
  }

  const Tree::Node* nodeOfFile(std::size_t file) const { return items[dataOrder[file]].node; }

  // Steps depend on each other: names decide directory sizes, sizes decide addresses, and
  // descriptors need all addresses and the total. Nothing is turned into bytes before the last
  // address is known.
  Result run() {
    const std::size_t entries = tree.fileCount() + tree.folderCount();
    items.reserve(entries + 1);
    folders.reserve(tree.folderCount() + 1);
    if (options.listEntries) out.entries.reserve(entries);
    // The root goes in by hand at index 0, as its own parent, because flatten() adds children and
    // not the folder it is given.
    items.push_back(Item{});
    items[0].node = tree.root();
    items[0].parent = 0;
    items[0].folder = 0;
    folders.emplace_back();
    if (Result r = flatten(tree.root(), 0); !r) return r;
    sortChildren();
    isoDirs = directoryOrder(false);
    jolietDirs = directoryOrder(true);
    // The parent number in a path table entry has 16 bits. A Joliet tree has the same folders, so
    // one test covers both.
    if (isoDirs.size() > 65535)
      return Result::failure("too many folders for an ISO 9660 path table (" +
                             std::to_string(isoDirs.size()) + ")");
    for (std::size_t i = 0; i < isoDirs.size(); ++i)
      folderOf(isoDirs[i]).isoNumber = static_cast<std::uint32_t>(i + 1);
    for (std::size_t i = 0; i < jolietDirs.size(); ++i)
      folderOf(jolietDirs[i]).jolietNumber = static_cast<std::uint32_t>(i + 1);

    // Files in data order; unique ids for UDF (0 is the root, 1-15 reserved).
    std::vector<int> first, rest;
    collectData(0, &first, &rest);
    std::stable_sort(first.begin(), first.end(), [this](int a, int b) {
      return options.placedFiles.at(items[a].node) < options.placedFiles.at(items[b].node);
    });
    placedCount = first.size();
    dataOrder = first;
    dataOrder.insert(dataOrder.end(), rest.begin(), rest.end());
    // Taken one past the last item, which makes it the next free id for the integrity descriptor.
    const std::uint64_t nextId = uniqueIdOf(static_cast<int>(items.size()));
    // Sized once: a vector that doubles holds up to twice what it needs.
    out.files.reserve(dataOrder.size());
    // Adds up the exact length of all paths with their end marks. The views stored below point
    // into sourcePaths, and an append beyond the reserved space would move the text and leave them
    // dangling.
    std::size_t pathBytes = 0;
    if (!sizeOnly)
      for (int f : dataOrder) pathBytes += items[f].node->source.size() + 1;
    out.sourcePaths.reserve(pathBytes);
    out.pieces.reserve(dataOrder.size() + 64);
    for (int f : dataOrder) {
      Item& it = items[f];
      it.file = static_cast<std::uint32_t>(out.files.size());
      Image::Layout::DataFile df;
      if (!sizeOnly) {
        const std::size_t at = out.sourcePaths.size();
        // Paths are copied because the tree may be gone when the image is read: createDvdVideo()
        // builds its tree as a local. The zero byte after each path lets it serve as a C string.
        out.sourcePaths.append(it.node->source).push_back('\0');
        df.source = std::string_view(out.sourcePaths).substr(at, it.node->source.size());
      }
      df.size = it.node->size;
      df.uniqueId = uniqueIdOf(f);
      df.mtime = it.node->mtime;
      // Tested before any address is given out: the loop in udfFileEntry() stops when its sector
      // is full, and a longer file would be cut short there.
      if (options.udf && (df.size + kUdfExtentMax - 1) / kUdfExtentMax > kMaxUdfDescriptors)
        return Result::failure("file '" + it.node->source + "' is too large for UDF");
      out.files.push_back(df);
    }

    // Addresses.
    std::uint64_t lba = 16;
    const std::uint64_t pvdAt = lba++;
    const std::uint64_t svdAt = options.joliet ? lba++ : 0;
    lba++;  // terminator
    if (options.udf) lba += 3;
    const std::uint64_t descriptorsEnd = lba;
    // Jumps past the fixed UDF places, the last of which is the anchor at 256. Without UDF, the
    // metadata follows the descriptors directly.
    if (options.udf) lba = 257;
    if (options.dvdVideo) {
      // As DVD-Video discs are mastered: the UDF partition's structures
      // first, then the ISO 9660 ones, then the files.
      placeUdfMetadata(lba);
      placeIsoMetadata(lba);
    } else {
      placeIsoMetadata(lba);
      if (options.udf) placeUdfMetadata(lba);
    }
    if (Result r = placeFiles(lba); !r) return r;
    std::uint64_t anchorAt = 0;
    std::uint32_t partitionLength = 0;
    if (options.udf) {
      // The partition reaches from its first block to the end of the file data, so in the
      // DVD-Video order it also spans the ISO structures. The closing anchor lies just behind it,
      // in the image's last sector.
      partitionLength = static_cast<std::uint32_t>(lba - out.partitionStart);
      anchorAt = lba++;
    }
    out.totalSectors = lba;
    out.depth = tree.depth();
    // measure() stops here, after the same checks and the same addresses as create(), so its
    // sector count and its refusals match those of a real build.
    if (sizeOnly) return Result::success();

    // Metadata.
    auto addBlob = [&](std::uint64_t at, std::string blob) {
      Image::Layout::Piece piece;
      piece.kind = Image::Layout::Piece::Blob;
      piece.lba = at;
      piece.sectors = sectorsFor(blob.size());
      piece.index = out.blobs.size();
      blob.resize(piece.sectors * kSectorSize, '\0');
      out.blobs.push_back(std::move(blob));
      out.pieces.push_back(piece);
    };
    std::string descriptors((descriptorsEnd - 16) * kSectorSize, '\0');
    bytes::putBytes(descriptors, (pvdAt - 16) * kSectorSize,
                    volumeDescriptor(false, static_cast<std::uint32_t>(isoPtSize),
                                     static_cast<std::uint32_t>(isoPtL),
                                     static_cast<std::uint32_t>(isoPtM), folders[0]));
    if (options.joliet)
      bytes::putBytes(descriptors, (svdAt - 16) * kSectorSize,
                      volumeDescriptor(true, static_cast<std::uint32_t>(jolietPtSize),
                                       static_cast<std::uint32_t>(jolietPtL),
                                       static_cast<std::uint32_t>(jolietPtM), folders[0]));
    // The terminator follows the last volume descriptor: sector 17, or 18 with Joliet. The three
    // UDF recognition sectors come right after it, a sector apart.
    std::uint64_t at = (options.joliet ? svdAt : pvdAt) + 1;
    std::size_t offset = (at - 16) * kSectorSize;
    bytes::put8(descriptors, offset, 255);
    bytes::putBytes(descriptors, offset + 1, "CD001");
    bytes::put8(descriptors, offset + 6, 1);
    if (options.udf) {
      for (const char* id : {"BEA01", "NSR02", "TEA01"}) {
        offset += kSectorSize;
        bytes::putBytes(descriptors, offset + 1, id);
        bytes::put8(descriptors, offset + 6, 1);
      }
    }
    addBlob(16, std::move(descriptors));
    if (options.udf) {
      addBlob(32, udfVolumeSequence(32, partitionLength));
      addBlob(48, udfVolumeSequence(48, partitionLength));
      addBlob(64, udfIntegrity(partitionLength, nextId));
      addBlob(256, udfAnchor(256));
    }
    // One blob for all path tables and directories. The zeros it starts with serve as padding in
    // the tables and at the ends of directory sectors.
    std::string meta((metaEnd - metaStart) * kSectorSize, '\0');
    writePathTable(meta, metaStart, static_cast<std::uint32_t>(isoPtL), isoDirs, false, false);
    writePathTable(meta, metaStart, static_cast<std::uint32_t>(isoPtM), isoDirs, false, true);
    for (int d : isoDirs) writeDirectory(meta, metaStart, d, false);
    if (options.joliet) {
      writePathTable(meta, metaStart, static_cast<std::uint32_t>(jolietPtL), jolietDirs, true,
                     false);
      writePathTable(meta, metaStart, static_cast<std::uint32_t>(jolietPtM), jolietDirs, true,
                     true);
      for (int d : jolietDirs) writeDirectory(meta, metaStart, d, true);
    }
    addBlob(metaStart, std::move(meta));
    if (options.udf) {
      addBlob(out.partitionStart, udfFolders());
      if (!out.files.empty()) {
        Image::Layout::Piece piece;
        // Reserves the sectors without making bytes for them, so a tree of many files does not
        // hold 2048 bytes per file in memory.
        piece.kind = Image::Layout::Piece::UdfFileEntries;
        piece.lba = out.fileEntriesStart;
        piece.sectors = out.files.size();
        out.pieces.push_back(piece);
      }
    }
    for (std::size_t i = 0; i < out.files.size(); ++i) {
      if (out.files[i].size == 0) continue;
      Image::Layout::Piece piece;
      piece.kind = Image::Layout::Piece::File;
      piece.lba = out.files[i].lba;
      piece.sectors = sectorsFor(out.files[i].size);
      piece.index = i;
      out.pieces.push_back(piece);
    }
    if (options.udf) addBlob(anchorAt, udfAnchor(static_cast<std::uint32_t>(anchorAt)));
    // Pieces were added by kind: the ISO blob comes before the partition's, though in the
    // DVD-Video order it lies behind it. Sorting puts them in address order.
    std::sort(out.pieces.begin(), out.pieces.end(),
              [](const auto& a, const auto& b) { return a.lba < b.lba; });
    if (options.listEntries) addEntries(0, "", u"", u"");
    return Result::success();
  }
};

}  // namespace

// Fills one sector for a file or folder. location and dataBlock count from the partition start,
// not from the start of the image; length is in bytes and may be 0.
std::string udfFileEntry(std::uint32_t location, bool folder, std::uint64_t length,
                         std::uint32_t dataBlock, std::uint64_t uniqueId, std::uint16_t links,
                         const VolumeTime& time) {
  std::string fe(kSectorSize, '\0');
  bytes::put16le(fe, 20, 4);  // strategy 4
  bytes::put16le(fe, 24, 1);  // one entry
  bytes::put8(fe, 27, folder ? 4 : 5);
  bytes::put16le(fe, 34, 0);  // short allocation descriptors
  // All bits set in the owner and group ids means that none is given.
  bytes::put32le(fe, 36, 0xFFFFFFFF);
  bytes::put32le(fe, 40, 0xFFFFFFFF);
  // Read for everyone; folders also searchable.
  bytes::put32le(fe, 44, folder ? 0x14A5 : 0x1084);
  bytes::put16le(fe, 48, links);
  bytes::put64le(fe, 56, length);
  bytes::put64le(fe, 64, sectorsFor(length));
  const std::string stamp = udfTimestamp(time);
  bytes::putBytes(fe, 72, stamp);
  bytes::putBytes(fe, 84, stamp);
  bytes::putBytes(fe, 96, stamp);
  bytes::put32le(fe, 108, 1);
  bytes::putBytes(fe, 128, udf::implementationId());
  bytes::put64le(fe, 160, uniqueId);
  std::size_t at = 176;
  std::uint64_t left = length;
  std::uint32_t block = dataBlock;
  // Splits the data into extents. 5 GiB gives five of 1073739776 bytes and a sixth of 10240, so
  // the descriptors take 48 bytes and at ends at 224. With length 0 there are none and the entry
  // is 176 bytes long.
  while (left > 0 && at + 8 <= kSectorSize) {
    const std::uint64_t len = std::min(left, kUdfExtentMax);
    bytes::put32le(fe, at, static_cast<std::uint32_t>(len));
    bytes::put32le(fe, at + 4, block);
    at += 8;
    left -= len;
    block += static_cast<std::uint32_t>(len / kSectorSize);
  }
  bytes::put32le(fe, 172, static_cast<std::uint32_t>(at - 176));
  udf::finishTag(fe, udf::kFileEntry, location, at);
  return fe;
}

Image::Image(std::unique_ptr<Layout> layout) : layout_(std::move(layout)) {}
Image::~Image() = default;

Result Image::create(const Tree& tree, const VolumeInfo& volume, const ImageOptions& options,
                     std::unique_ptr<Image>* out) {
  if (tree.root()->children.empty()) return Result::failure("the tree is empty");
  // A copy, so that DVD-Video can switch UDF on without changing the caller's options; the builder
  // tests udf by itself in many places.
  ImageOptions effective = options;
  if (effective.dvdVideo) effective.udf = true;
  auto layout = std::make_unique<Layout>();
  Builder builder{tree, volume, effective, *layout};
  if (Result r = builder.run(); !r) return r;
  // Reached only on success, so a failed layout leaves the caller's pointer as it was. The layout
  // stays at its address on the heap, which keeps the views into its source paths valid.
  out->reset(new Image(std::move(layout)));
  return Result::success();
}

Result Image::measure(const Tree& tree, const VolumeInfo& volume, const ImageOptions& options,
                      std::uint64_t* sectors) {
  if (tree.root()->children.empty()) return Result::failure("the tree is empty");
  ImageOptions effective = options;
  if (effective.dvdVideo) effective.udf = true;
  // The list would cost memory and is not part of the answer.
  effective.listEntries = false;
  Layout layout;
  Builder builder{tree, volume, effective, layout, true};
  if (Result r = builder.run(); !r) return r;
  *sectors = layout.totalSectors;
  return Result::success();
}

std::uint64_t Image::size() const { return layout_->totalSectors * kSectorSize; }
std::uint64_t Image::sectorCount() const { return layout_->totalSectors; }
int Image::depth() const { return layout_->depth; }
const std::vector<ImageEntry>& Image::entries() const { return layout_->entries; }

}  // namespace burn::image
