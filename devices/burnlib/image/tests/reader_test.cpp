// The image reader on our own images (round trip for each file system), on
// corrupt images, and the builder's refusal of bad sources: special files,
// link loops, and sources that change while the image is read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <tuple>

#include "devices/burnlib/image/bytes.h"
#include "devices/burnlib/image/disc_reader.h"
#include "devices/burnlib/image/image.h"
#include "devices/burnlib/image/tests/fixture.h"
#include "devices/burnlib/image/udf_format.h"
#include "tests/support/test_env.h"

using namespace burn::image;
using namespace imagetest;

namespace {

std::unique_ptr<Image> makeImage(const fs::path& src, const ImageOptions& options) {
  Tree tree;
  EXPECT_TRUE(tree.addDirectoryContents(tree.root(), src).ok());
  VolumeInfo volume;
  volume.label = u"Round Trip";
  std::unique_ptr<Image> image;
  ImageOptions listed = options;
  listed.listEntries = true;  // the tests compare what a reader shows with it
  Result r = Image::create(tree, volume, listed, &image);
  EXPECT_TRUE(r.ok()) << r.message();
  return image;
}

Listing readAllFiles(const DiscReader& reader) {
  Listing out;
  for (const auto& f : reader.files()) {
    std::string content;
    if (!f.folder) {
      EXPECT_TRUE(reader
                      .readFile(f,
                                [&](std::string_view piece) {
                                  content.append(piece);
                                  return Result::success();
                                })
                      .ok());
    }
    out[f.path] = f.folder ? "/" : content;
  }
  return out;
}

}  // namespace

TEST(ImageReader, RoundTripInEveryFileSystem) {
  const fs::path dir = freshTestFolder();
  const fs::path src = dir / "src";
  makeFixtureTree(src);
  ImageOptions options;
  options.joliet = true;
  options.udf = true;
  auto image = makeImage(src, options);
  const fs::path file = dir / "all.iso";
  ASSERT_TRUE(writeImageFile(*image, file).ok());
  const struct {
    FileSystem fs;
    Names names;
    const char* label;
  } cases[] = {{FileSystem::Iso9660, Names::Iso, "Round Trip"},
               {FileSystem::Joliet, Names::Joliet, "Round Trip"},
               {FileSystem::Udf, Names::Udf, "Round Trip"},
               {FileSystem::Auto, Names::Udf, "Round Trip"}};
  for (const auto& c : cases) {
    std::unique_ptr<DiscReader> reader;
    Result r = DiscReader::open(file, c.fs, &reader);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(readAllFiles(*reader), expectedListing(*image, c.names));
    EXPECT_EQ(reader->volumeLabel(), c.label);
  }
  // Extraction gives the source tree back through UDF.
  std::unique_ptr<DiscReader> reader;
  ASSERT_TRUE(DiscReader::open(file, FileSystem::Udf, &reader).ok());
  fs::create_directories(dir / "out");
  ASSERT_TRUE(reader->extractTo(dir / "out").ok());
  EXPECT_EQ(listFolder(dir / "out"), listFolder(src));
}

// measure() gives the size create() lays out, in every file system.
TEST(ImageSize, MeasureGivesTheSectorsOfTheImageCreateMakes) {
  const fs::path src = freshTestFolder() / "src";
  makeFixtureTree(src);
  Tree tree;
  ASSERT_TRUE(tree.addDirectoryContents(tree.root(), src).ok());
  for (const auto& [joliet, udf, dvdVideo] :
       {std::tuple{false, false, false}, std::tuple{true, false, false},
        std::tuple{false, true, false}, std::tuple{true, true, false},
        std::tuple{false, false, true}}) {
    ImageOptions options;
    options.joliet = joliet;
    options.udf = udf;
    options.dvdVideo = dvdVideo;
    std::unique_ptr<Image> image;
    ASSERT_TRUE(Image::create(tree, VolumeInfo{}, options, &image).ok());
    std::uint64_t sectors = 0;
    ASSERT_TRUE(Image::measure(tree, VolumeInfo{}, options, &sectors).ok());
    EXPECT_EQ(sectors, image->sectorCount()) << joliet << udf << dvdVideo;
  }
  std::uint64_t sectors = 0;
  EXPECT_FALSE(Image::measure(Tree{}, VolumeInfo{}, ImageOptions{}, &sectors).ok());
}

TEST(ImageReader, SequentialReadsMatchSectorReadsAndStartOver) {
  const fs::path dir = freshTestFolder();
  const fs::path src = dir / "src";
  makeFixtureTree(src);
  ImageOptions options;
  options.udf = true;
  auto image = makeImage(src, options);
  std::string whole(image->size(), '\0');
  ASSERT_TRUE(
      image->readSectors(0, static_cast<std::uint32_t>(image->sectorCount()), whole.data()).ok());
  for (std::size_t chunk : {std::size_t{65536}, std::size_t{777}}) {
    ASSERT_TRUE(image->seekToBegin().ok());
    std::string streamed, buffer(chunk, '\0');
    for (std::size_t got = 1; got > 0;) {
      ASSERT_TRUE(image->read(buffer.data(), chunk, &got).ok());
      streamed.append(buffer.data(), got);
    }
    EXPECT_EQ(streamed, whole);
  }
  EXPECT_FALSE(image->readSectors(image->sectorCount() - 1, 2, whole.data()).ok());
}

// The image file holds exactly the bytes read() streams, whichever way they
// reach it: small files gathered across buffer boundaries, large files copied
// in the kernel region by region, holes of a sparse source, file tails that
// end inside a sector. The holes stay holes.
TEST(ImageFile, HoldsTheStreamedBytesAndKeepsHoles) {
  const fs::path dir = freshTestFolder();
  const fs::path src = dir / "src";
  makeFixtureTree(src);
  std::mt19937 rng(11);
  const auto randomText = [&](std::size_t size) {
    std::string text(size, '\0');
    for (char& c : text) c = static_cast<char>(rng());
    return text;
  };
  for (int i = 0; i < 40; ++i)  // 6 MB of files below the direct-copy size
    writeFile(src / "many" / std::to_string(i), randomText(150000 + i));
  writeFile(src / "exact.bin", randomText(256 * 1024));
  const std::uint64_t holeSize = 64ull << 20;
  {
    // Data, a 64 MiB hole, data, and a tail that ends inside a sector.
    const int fd = ::open((src / "holes.bin").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const std::string head = randomText(300000), tail = randomText(5000);
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(holeSize + 1000000)),
              static_cast<ssize_t>(tail.size()));
    ::close(fd);
  }
  ImageOptions options;
  options.joliet = true;
  options.udf = true;
  auto image = makeImage(src, options);
  const fs::path file = dir / "mixed.iso";
  std::uint64_t last = 0;
  bool ordered = true;
  ASSERT_TRUE(writeImageFile(*image, file, [&](std::uint64_t done, std::uint64_t total) {
                ordered = ordered && done >= last && done <= total;
                last = done;
              }).ok());
  EXPECT_TRUE(ordered);
  EXPECT_EQ(last, image->size());

  ASSERT_TRUE(image->seekToBegin().ok());
  const int fd = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string streamed(1 << 20, '\0'), written(1 << 20, '\0');
  std::uint64_t at = 0;
  for (std::size_t got = 1; got > 0; at += got) {
    ASSERT_TRUE(image->read(streamed.data(), streamed.size(), &got).ok());
    ASSERT_EQ(::pread(fd, written.data(), got, static_cast<off_t>(at)), static_cast<ssize_t>(got));
    ASSERT_TRUE(std::memcmp(streamed.data(), written.data(), got) == 0) << "at byte " << at;
  }
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  ::close(fd);
  EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), image->size());
  EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, image->size() - holeSize / 2);
}

TEST(ImageReader, CorruptImagesFailCleanly) {
  const fs::path dir = freshTestFolder();
  const fs::path src = dir / "src";
  writeFile(src / "a" / "b" / "c.txt", "c\n");
  writeFile(src / "d.txt", "d\n");
  ImageOptions options;
  options.joliet = true;
  options.udf = true;
  auto image = makeImage(src, options);
  const fs::path file = dir / "img.iso";
  ASSERT_TRUE(writeImageFile(*image, file).ok());
  const std::string good = readAll(file);

  // Not an image at all, and an image cut short.
  writeFile(dir / "junk.iso", std::string(100000, 'x'));
  writeFile(dir / "short.iso", good.substr(0, 258 * 2048));
  for (const char* name : {"junk.iso", "short.iso"}) {
    std::unique_ptr<DiscReader> reader;
    Result r = DiscReader::open(dir / name, FileSystem::Auto, &reader);
    EXPECT_FALSE(r.ok()) << name;
    EXPECT_FALSE(r.message().empty());
  }

  // Every structure byte damaged in turn (in place, then restored): open and
  // read either succeed or fail with a message; nothing crashes, hangs or
  // names a path outside the image's tree.
  const fs::path bad = dir / "bad.iso";
  fs::copy_file(file, bad);
  const int fd = ::open(bad.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  int failures = 0;
  for (std::size_t sector = 16; sector < good.size() / 2048 && sector < 300; ++sector) {
    if (good.compare(sector * 2048, 2048, std::string(2048, '\0')) == 0) continue;
    for (std::size_t at = sector * 2048; at < (sector + 1) * 2048; at += 5) {
      const char flipped = static_cast<char>(good[at] ^ 0xA5);
      ASSERT_EQ(::pwrite(fd, &flipped, 1, static_cast<off_t>(at)), 1);
      for (FileSystem kind : {FileSystem::Iso9660, FileSystem::Joliet, FileSystem::Udf}) {
        std::unique_ptr<DiscReader> reader;
        Result r = DiscReader::open(bad, kind, &reader);
        if (!r) {
          ++failures;
          EXPECT_FALSE(r.message().empty());
          continue;
        }
        for (const auto& f : reader->files()) {
          EXPECT_EQ(f.path.find("../"), std::string::npos);
          if (!f.folder)
            (void)reader->readFile(f, [](std::string_view) { return Result::success(); });
        }
      }
      ASSERT_EQ(::pwrite(fd, &good[at], 1, static_cast<off_t>(at)), 1);
    }
  }
  ::close(fd);
  EXPECT_GT(failures, 0);
}

TEST(ImageTree, SpecialFilesLoopsAndMissingSourcesAreRefused) {
  const fs::path dir = freshTestFolder();
  const fs::path src = dir / "src";
  writeFile(src / "ok.txt", "ok");
  fs::create_directories(src / "loop");
  fs::create_directory_symlink("..", src / "loop" / "up");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir / "self", dir / "self");

  const struct {
    fs::path source;
    const char* says;
  } files[] = {{dir / "fifo", "FIFO"},
               {"/dev/null", "character device"},
               {dir / "self", "symbolic-link loop"},
               {dir / "missing", "No such file"},
               // A file that reports 0 bytes and holds more.
               {"/proc/self/status", "does not hold the size it reports"}};
  for (const auto& c : files) {
    Tree tree;
    Result r = tree.addFile(tree.root(), std::string_view("x"), c.source, 1);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message().find(c.says), std::string::npos) << r.message();
  }
  Tree tree;
  Result r = tree.addDirectoryContents(tree.root(), src);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.message().find("symbolic-link loop"), std::string::npos) << r.message();

  Tree empty;
  std::unique_ptr<Image> image;
  EXPECT_FALSE(Image::create(empty, VolumeInfo{}, ImageOptions{}, &image).ok());
}

TEST(ImageTree, SourcesThatChangeDuringTheBuildFailTheImage) {
  const fs::path dir = freshTestFolder();
  const fs::path src = dir / "src";
  const fs::path target = dir / "out" / "out.iso";
  const struct {
    const char* what;
    std::function<void(const fs::path&)> change;
  } cases[] = {
      {"vanished", [](const fs::path& p) { fs::remove(p); }},
      {"shrank", [](const fs::path& p) { fs::resize_file(p, 1000); }},
      {"grew", [](const fs::path& p) { std::ofstream(p, std::ios::app) << "more"; }},
  };
  for (const auto& c : cases) {
    fs::remove_all(src);
    writeFile(src / "victim.bin", std::string(300000, 'v'));
    writeFile(src / "other.txt", "other");
    fs::remove_all(target.parent_path());
    writeFile(target, "previous image");
    auto image = makeImage(src, ImageOptions{});
    c.change(src / "victim.bin");
    Result r = writeImageFile(*image, target);
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_NE(r.message().find("victim.bin"), std::string::npos) << r.message();
    EXPECT_EQ(r.source(), (src / "victim.bin").string()) << c.what;
    // The target keeps what it held; no partial image is left beside it.
    EXPECT_EQ(readAll(target), "previous image") << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()),
              1)
        << c.what;
  }
}

// An image holds folders nested kMaxFolderDepth deep, and its reader reads
// them back; one level more is refused when the tree is made.
TEST(ImageTree, FoldersNestDeepAsAnImageHoldsAndNoDeeper) {
  const fs::path dir = freshTestFolder();
  fs::path deepest = dir / "deep";
  for (int i = 0; i < kMaxFolderDepth; ++i) deepest /= "d";
  writeFile(deepest / "bottom.txt", "bottom\n");
  Tree tree;
  ASSERT_TRUE(tree.addDirectoryContents(tree.root(), dir / "deep").ok());
  EXPECT_EQ(tree.depth(), kMaxFolderDepth + 1);  // the file counts as a level
  ImageOptions options;
  options.joliet = true;
  options.udf = true;
  std::unique_ptr<Image> image;
  ASSERT_TRUE(Image::create(tree, VolumeInfo{}, options, &image).ok());
  const fs::path file = dir / "deep.iso";
  ASSERT_TRUE(writeImageFile(*image, file).ok());
  for (FileSystem kind : {FileSystem::Iso9660, FileSystem::Joliet, FileSystem::Udf}) {
    std::unique_ptr<DiscReader> reader;
    Result r = DiscReader::open(file, kind, &reader);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(reader->files().size(), static_cast<std::size_t>(kMaxFolderDepth) + 1);
  }

  fs::create_directory(deepest / "d");
  Tree deeper;
  Result r = deeper.addDirectoryContents(deeper.root(), dir / "deep");
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.message().find("deeper than 128 folders"), std::string::npos) << r.message();
}

namespace {

// Rewrites the extent (location and size, both byte orders) of the ISO 9660
// directory record named `id` in the image bytes.
void setExtent(std::string& image, const std::string& id, std::uint32_t lba, std::uint32_t size) {
  const auto at = image.find(id) - 33;
  for (int i = 0; i < 4; ++i) {
    image[at + 2 + i] = static_cast<char>(lba >> (8 * i));
    image[at + 9 - i] = static_cast<char>(lba >> (8 * i));
    image[at + 10 + i] = static_cast<char>(size >> (8 * i));
    image[at + 17 - i] = static_cast<char>(size >> (8 * i));
  }
}

}  // namespace

// Extents outside the image or the declared volume, extents of two files that
// overlap, and files that hold more than the volume declares make the image
// unreadable; the same extent twice (a hard link) reads as two files.
TEST(ImageReader, ExtentsOutsideOrOverlappingAreRefused) {
  const fs::path dir = freshTestFolder();
  const fs::path src = dir / "src";
  writeFile(src / "a.txt", std::string(3000, 'a'));
  writeFile(src / "b.txt", std::string(3000, 'b'));
  auto image = makeImage(src, ImageOptions{});
  const fs::path file = dir / "plain.iso";
  ASSERT_TRUE(writeImageFile(*image, file).ok());
  const std::string good = readAll(file);
  std::unique_ptr<DiscReader> reader;
  ASSERT_TRUE(DiscReader::open(file, FileSystem::Iso9660, &reader).ok());
  const auto a = static_cast<std::uint32_t>(reader->find("A.TXT")->extents[0].offset / 2048);
  const auto sectors = static_cast<std::uint32_t>(good.size() / 2048);

  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* says;  // empty: still readable
  } cases[] = {
      {"hard link", [&](std::string& i) { setExtent(i, "B.TXT;1", a, 3000); }, ""},
      {"overlap", [&](std::string& i) { setExtent(i, "B.TXT;1", a + 1, 3000); }, "overlap"},
      {"past the end", [&](std::string& i) { setExtent(i, "B.TXT;1", sectors, 10); }, "outside"},
      {"past the volume",
       [&](std::string& i) {
         for (int k = 0; k < 4; ++k) {  // the volume space size, both byte orders
           i[16 * 2048 + 80 + k] = static_cast<char>(a >> (8 * k));
           i[16 * 2048 + 87 - k] = static_cast<char>(a >> (8 * k));
         }
       },
       "outside"},
      {"more than declared",
       [&](std::string& i) {
         setExtent(i, "A.TXT;1", 0, sectors * 2048);
         setExtent(i, "B.TXT;1", 0, sectors * 2048);
       },
       "more than the volume declares"},
      {"hard links holding more than the image",
       [&](std::string& i) {
         for (int k = 0; k < 4; ++k) {  // a volume declared far larger than the image
           i[16 * 2048 + 80 + k] = '\xFF';
           i[16 * 2048 + 87 - k] = '\xFF';
         }
         setExtent(i, "A.TXT;1", 0, sectors * 2048);
         setExtent(i, "B.TXT;1", 0, sectors * 2048);
       },
       "more than the image"},
  };
  for (const auto& c : cases) {
    std::string damaged = good;
    c.damage(damaged);
    const fs::path bad = dir / "damaged.iso";
    writeFile(bad, damaged);
    Result r = DiscReader::open(bad, FileSystem::Iso9660, &reader);
    if (*c.says == '\0') {
      ASSERT_TRUE(r.ok()) << c.what << ": " << r.message();
      EXPECT_EQ(readAllFiles(*reader).at("B.TXT"), std::string(3000, 'a')) << c.what;
    } else {
      EXPECT_FALSE(r.ok()) << c.what;
      EXPECT_NE(r.message().find(c.says), std::string::npos) << c.what << ": " << r.message();
    }
  }
}

// A UDF file made of extents that are allocated and not recorded reads as
// zeros; such a file holding more than the image (200 GiB in a small image)
// is refused, and so is an unrecorded extent placed beyond the image.
TEST(ImageReader, UnrecordedUdfExtentsAreBoundedByTheImage) {
  const fs::path dir = freshTestFolder();
  writeFile(dir / "src" / "a.txt", std::string(3000, 'a'));
  ImageOptions options;
  options.udf = true;
  auto image = makeImage(dir / "src", options);
  const fs::path file = dir / "udf.iso";
  ASSERT_TRUE(writeImageFile(*image, file).ok());
  const std::string good = readAll(file);
  // The file entry of a.txt: a tagged file entry of 3000 bytes.
  std::size_t entry = 0;
  for (std::size_t at = 0; at + 2048 <= good.size() && entry == 0; at += 2048) {
    bytes::View v(std::string_view(good).substr(at, 2048));
    if (v.u16le(0) == udf::kFileEntry && v.u64le(56) == 3000) entry = at;
  }
  ASSERT_NE(entry, 0u);
  // The partition declares far more than the image holds (its descriptor's
  // tag checksum kept right), so only the image's own size bounds the files.
  std::string declared = good;
  for (std::size_t at = 16 * 2048; at < 64 * 2048; at += 2048) {
    std::string d = declared.substr(at, 2048);
    if (bytes::View(d).u16le(0) != udf::kPartition) continue;
    for (int k = 0; k < 4; ++k) d[192 + k] = '\xF0';
    udf::finishTag(d, udf::kPartition, bytes::View(d).u32le(12), 512);
    declared.replace(at, 2048, d);
  }
  // Rewrites the entry's length and allocation descriptors (short ones,
  // each "length with the kind in its top bits, location").
  const auto rewrite = [&](std::uint64_t length,
                           const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ads) {
    std::string bytes = declared;
    std::string e = bytes.substr(entry, 2048);
    const std::uint32_t ea = bytes::View(e).u32le(168);
    for (int k = 0; k < 8; ++k) e[56 + k] = static_cast<char>(length >> (8 * k));
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int k = 0; k < 4; ++k) e[at + k] = static_cast<char>(v >> (8 * k));
    };
    put32(172, static_cast<std::uint32_t>(ads.size() * 8));
    for (std::size_t n = 0; n < ads.size(); ++n) {
      put32(176 + ea + 8 * n, ads[n].first);
      put32(176 + ea + 8 * n + 4, ads[n].second);
    }
    udf::finishTag(e, udf::kFileEntry, bytes::View(e).u32le(12),
                   176 + ea + ads.size() * 8);
    bytes.replace(entry, 2048, e);
    writeFile(dir / "damaged.iso", bytes);
  };
  constexpr std::uint32_t kUnrecorded = 1u << 30, kUnallocated = 2u << 30, kMaxLength = 0x3FFFF800;
  using Ads = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  const struct {
    const char* what;
    std::uint64_t length;
    Ads ads;
    const char* says;  // empty: readable
  } cases[] = {
      {"one unrecorded sector", 2048, {{kUnrecorded | 2048, 0}}, ""},
      {"200 GiB allocated, not recorded", 200ull * kMaxLength,
       Ads(200, {kUnrecorded | kMaxLength, 0}), "outside"},
      {"200 GiB not allocated", 200ull * kMaxLength, Ads(200, {kUnallocated | kMaxLength, 0}),
       "more than the image"},
      {"unrecorded beyond the image", 2048, {{kUnrecorded | 2048, 0x100000}}, "outside"},
  };
  for (const auto& c : cases) {
    rewrite(c.length, c.ads);
    std::unique_ptr<DiscReader> reader;
    Result r = DiscReader::open(dir / "damaged.iso", FileSystem::Udf, &reader);
    if (*c.says == '\0') {
      ASSERT_TRUE(r.ok()) << c.what << ": " << r.message();
      EXPECT_EQ(readAllFiles(*reader).at("a.txt"), std::string(2048, '\0')) << c.what;
    } else {
      EXPECT_FALSE(r.ok()) << c.what;
      EXPECT_NE(r.message().find(c.says), std::string::npos) << c.what << ": " << r.message();
    }
  }
}

// Every file of an image is extracted: a tree nested as deep as an image
// holds, whose paths are far longer than a path the system takes in one go,
// and two entries of one folder under the same name (they stay apart).
TEST(ImageReader, EveryFileIsExtracted) {
  const fs::path dir = freshTestFolder();
  const fs::path src = dir / "src";
  writeFile(src / "one", "one\n");
  writeFile(src / "two", "two\n");
  Tree tree;
  Tree::Node* folder = tree.root();
  for (int i = 0; i < kMaxFolderDepth; ++i)  // 240 bytes of UTF-8 per name
    ASSERT_TRUE(
        tree.addFolder(folder, std::u16string(120, u'\u00E9') + u"\u00E9", i + 1, &folder).ok());
  ASSERT_TRUE(tree.addFile(folder, std::string_view("one.txt"), src / "one", 200).ok());
  ASSERT_TRUE(tree.addFile(tree.root(), std::string_view("A.TXT"), src / "one", 201).ok());
  ASSERT_TRUE(tree.addFile(tree.root(), std::string_view("B.TXT"), src / "two", 202).ok());
  ImageOptions options;
  options.udf = true;
  std::unique_ptr<Image> image;
  ASSERT_TRUE(Image::create(tree, VolumeInfo{}, options, &image).ok());
  const fs::path file = dir / "deep.iso";
  ASSERT_TRUE(writeImageFile(*image, file).ok());
  std::string bytes = readAll(file);
  bytes.replace(bytes.find("B.TXT;1"), 7, "A.TXT;1");  // ISO 9660 records carry no checksum
  writeFile(file, bytes);

  for (FileSystem kind : {FileSystem::Udf, FileSystem::Iso9660}) {
    std::unique_ptr<DiscReader> reader;
    Result r = DiscReader::open(file, kind, &reader);
    ASSERT_TRUE(r.ok()) << r.message();
    const fs::path out = dir / (kind == FileSystem::Udf ? "udf" : "iso");
    fs::create_directories(out);
    r = reader->extractTo(out);
    ASSERT_TRUE(r.ok()) << r.message();
    std::size_t files = 0, folders = 0;
    for (auto it = fs::recursive_directory_iterator(out); it != fs::recursive_directory_iterator();
         ++it)
      ++(it->is_directory() ? folders : files);
    EXPECT_EQ(files, 3u);
    EXPECT_EQ(folders, static_cast<std::size_t>(kMaxFolderDepth));
    if (kind == FileSystem::Iso9660) {
      EXPECT_EQ(readAll(out / "A.TXT"), "one\n");
      EXPECT_EQ(readAll(out / "A_1.TXT"), "two\n");
    }
  }
}
