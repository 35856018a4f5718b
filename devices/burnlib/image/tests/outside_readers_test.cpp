// Images of a generated tree read by the standard Linux readers (xorriso,
// isoinfo, 7z, udfinfo): the same files with the same contents.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "devices/burnlib/image/disc_reader.h"
#include "devices/burnlib/image/dvd_video.h"
#include "devices/burnlib/image/image.h"
#include "devices/burnlib/image/tests/fixture.h"
#include "tests/support/test_env.h"

using namespace burn::image;
using namespace imagetest;

namespace {

const fs::path kXorriso = "/usr/bin/xorriso", kIsoinfo = "/usr/bin/isoinfo", k7z = "/usr/bin/7z",
               kUdfinfo = "/usr/bin/udfinfo";

struct Built {
  std::unique_ptr<Image> image;
  fs::path file;
};

Built build(const ImageOptions& options, const std::string& name) {
  const fs::path src = testenv::root() / "src";
  if (!fs::exists(src)) makeFixtureTree(src);
  Tree tree;
  EXPECT_TRUE(tree.addDirectoryContents(tree.root(), src).ok());
  VolumeInfo volume;
  volume.label = u"Test Disc";
  volume.applicationId = "ApplicationIdentifier";
  Built b;
  Result r = Image::create(tree, volume, options, &b.image);
  EXPECT_TRUE(r.ok()) << r.message();
  b.file = testenv::root() / name;
  r = writeImageFile(*b.image, b.file);
  EXPECT_TRUE(r.ok()) << r.message();
  return b;
}

// Outside readers run with an explicit UTF-8 character set, so names read the
// same whatever locale (or none) the test itself was started with.
testenv::RunResult runReader(const fs::path& program, const std::vector<std::string>& args,
                             std::chrono::milliseconds timeout = std::chrono::seconds(120)) {
  std::vector<std::string> withLocale{"LC_ALL=C.UTF-8", program.string()};
  withLocale.insert(withLocale.end(), args.begin(), args.end());
  return testenv::run("/usr/bin/env", withLocale, timeout);
}

// A folder of its own for each test and reader, so the tests of one run
// never see each other's extractions.
fs::path scratch(const std::string& name) {
  return testenv::root() / ::testing::UnitTest::GetInstance()->current_test_info()->name() / name;
}

Listing extractWith(const fs::path& program, const std::vector<std::string>& args,
                    const fs::path& into) {
  fs::create_directories(into);
  const auto run = runReader(program, args);
  EXPECT_EQ(run.exitCode, 0) << program << ": " << run.err << run.out;
  return listFolder(into);
}

Listing with7z(const Built& b, const std::string& type, const std::string& name) {
  const fs::path into = scratch(name);
  std::vector<std::string> args{"x", "-y", "-o" + into.string()};
  if (!type.empty()) args.push_back("-t" + type);
  args.push_back(b.file.string());
  return extractWith(k7z, args, into);
}

Listing withXorriso(const Built& b, const std::string& name) {
  const fs::path into = scratch(name);
  return extractWith(kXorriso,
                     {"-local_charset", "UTF-8", "-osirrox", "on", "-indev", b.file.string(),
                      "-extract", "/", into.string()},
                     into);
}

// isoinfo -f prints one path per line; ISO 9660 names carry their ";1".
std::set<std::string> isoinfoPaths(const Built& b, bool joliet) {
  std::vector<std::string> args{"-f", "-i", b.file.string()};
  if (joliet) args.insert(args.begin(), "-J");
  const auto run = runReader(kIsoinfo, args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::set<std::string> out;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) out.insert(line);
  return out;
}

std::set<std::string> expectedIsoinfoPaths(const Image& image) {
  std::set<std::string> out;
  for (const auto& e : image.entries())
    out.insert(e.folder ? e.isoPath
                        : (e.isoPath.find('.') == std::string::npos ? e.isoPath + ".;1"
                                                                    : e.isoPath + ";1"));
  return out;
}

}  // namespace

TEST(ImageOutsideReaders, Iso9660ReadByXorrisoIsoinfoAnd7z) {
  Built b = build({}, "iso.iso");
  const Listing expected = expectedListing(*b.image, Names::Iso);
  EXPECT_EQ(withXorriso(b, "x"), expected);
  EXPECT_EQ(with7z(b, "", "z"), expected);
  EXPECT_EQ(isoinfoPaths(b, false), expectedIsoinfoPaths(*b.image));
}

TEST(ImageOutsideReaders, JolietKeepsLongAndNonAsciiNames) {
  ImageOptions options;
  options.joliet = true;
  Built b = build(options, "joliet.iso");
  const Listing expected = expectedListing(*b.image, Names::Joliet);
  // Only the names Joliet cannot carry differ from the source tree.
  EXPECT_TRUE(expected.count("Ordner é/Überraschung ñ 日本語.txt"));
  EXPECT_TRUE(expected.count("clash-a.txt") && expected.count("clash_a.txt"));
  EXPECT_TRUE(expected.count("README") && expected.count("Readme_1"));
  EXPECT_EQ(withXorriso(b, "x"), expected);
  EXPECT_EQ(with7z(b, "", "z"), expected);
  // isoinfo cannot print every character in this locale: compare how many.
  EXPECT_EQ(isoinfoPaths(b, true).size(), expected.size());
  EXPECT_EQ(isoinfoPaths(b, false), expectedIsoinfoPaths(*b.image));
}

TEST(ImageOutsideReaders, UdfBridgeReadBothWays) {
  ImageOptions options;
  options.udf = true;
  Built b = build(options, "udf.iso");
  const Listing udfExpected = expectedListing(*b.image, Names::Udf);
  EXPECT_EQ(udfExpected, listFolder(testenv::root() / "src"));  // UDF carries every name here
  EXPECT_EQ(with7z(b, "udf", "z"), udfExpected);
  EXPECT_EQ(withXorriso(b, "x"), expectedListing(*b.image, Names::Iso));
  EXPECT_EQ(isoinfoPaths(b, false), expectedIsoinfoPaths(*b.image));

  const auto info = runReader(kUdfinfo, {b.file.string()});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  for (const char* line : {"label=Test Disc", "udfrev=1.02", "integrity=closed", "numfiles=9",
                           "numdirs=10", "blocksize=2048"})
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
}

TEST(ImageOutsideReaders, DvdVideoPutsVideoTsFirstInPlayerOrder) {
  const fs::path src = testenv::root() / "dvd";
  // Written out of order on purpose; lower-case names are made upper-case.
  for (const char* name : {"VTS_01_0.BUP", "VTS_01_2.VOB", "vts_01_1.vob", "VTS_01_0.IFO",
                           "VIDEO_TS.BUP", "VIDEO_TS.VOB", "VIDEO_TS.IFO", "VTS_01_0.VOB"})
    writeFile(src / "VIDEO_TS" / name, std::string(5000, name[7]));
  writeFile(src / "extra" / "readme.txt", "extra\n");
  DvdVideoParams params;
  params.source = src;
  params.year = 2020;
  params.month = 5;
  params.day = 6;
  std::unique_ptr<Image> image;
  ASSERT_TRUE(createDvdVideo(params, &image).ok());
  Built b{std::move(image), testenv::root() / "dvd.iso"};
  ASSERT_TRUE(writeImageFile(*b.image, b.file).ok());

  std::unique_ptr<DiscReader> reader;
  ASSERT_TRUE(DiscReader::open(b.file, FileSystem::Udf, &reader).ok());
  std::vector<std::string> byOffset;
  std::vector<std::pair<std::uint64_t, std::string>> placed;
  for (const auto& f : reader->files())
    if (!f.folder && !f.extents.empty()) placed.push_back({f.extents[0].offset, f.path});
  std::sort(placed.begin(), placed.end());
  for (auto& p : placed) byOffset.push_back(p.second);
  const std::vector<std::string> order{
      "VIDEO_TS/VIDEO_TS.IFO", "VIDEO_TS/VIDEO_TS.VOB", "VIDEO_TS/VIDEO_TS.BUP",
      "VIDEO_TS/VTS_01_0.IFO", "VIDEO_TS/VTS_01_0.VOB", "VIDEO_TS/VTS_01_1.VOB",
      "VIDEO_TS/VTS_01_2.VOB", "VIDEO_TS/VTS_01_0.BUP", "extra/readme.txt"};
  EXPECT_EQ(byOffset, order);
  EXPECT_TRUE(reader->find("AUDIO_TS") && reader->find("AUDIO_TS")->folder);

  const Listing udf = with7z(b, "udf", "z");
  EXPECT_EQ(udf.at("VIDEO_TS/VTS_01_1.VOB"), std::string(5000, '1'));
  EXPECT_EQ(udf, expectedListing(*b.image, Names::Udf));
  EXPECT_EQ(withXorriso(b, "x"), expectedListing(*b.image, Names::Iso));
  const auto info = runReader(kUdfinfo, {b.file.string()});
  EXPECT_NE(info.out.find("label=DVD_Video"), std::string::npos) << info.out;
}

// A file of 4 GiB and more is stored as several ISO 9660 extents; the source
// is sparse, and so is the image, so the test needs little disk.
TEST(ImageOutsideReaders, FileOver4GiBInSeveralExtents) {
  const fs::path src = testenv::root() / "large";
  fs::create_directories(src);
  const std::uint64_t size = (4ull << 30) + 3 * 2048 + 17;
  {
    const int fd = ::open((src / "huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "TAIL", 4, static_cast<off_t>(size - 4)), 4);
    ::close(fd);
  }
  writeFile(src / "after.txt", "after\n");
  Tree tree;
  ASSERT_TRUE(tree.addDirectoryContents(tree.root(), src).ok());
  ImageOptions options;
  options.joliet = true;
  options.udf = true;
  std::unique_ptr<Image> image;
  ASSERT_TRUE(Image::create(tree, VolumeInfo{}, options, &image).ok());
  const fs::path file = testenv::root() / "large.iso";
  ASSERT_TRUE(writeImageFile(*image, file).ok());

  const auto find = runReader(kXorriso, {"-local_charset", "UTF-8", "-indev", file.string(),
                                         "-find", "/huge.bin", "-exec", "lsdl"});
  EXPECT_NE(find.out.find(std::to_string(size)), std::string::npos) << find.out << find.err;
  const auto list = runReader(k7z, {"l", "-tudf", file.string()});
  EXPECT_NE(list.out.find(std::to_string(size)), std::string::npos) << list.out;
  const auto after = runReader(kIsoinfo, {"-i", file.string(), "-x", "/AFTER.TXT;1"});
  EXPECT_EQ(after.out, "after\n");

  for (FileSystem fsKind : {FileSystem::Iso9660, FileSystem::Joliet, FileSystem::Udf}) {
    std::unique_ptr<DiscReader> reader;
    ASSERT_TRUE(DiscReader::open(file, fsKind, &reader).ok());
    const DiscFile* huge = reader->find(fsKind == FileSystem::Iso9660 ? "HUGE.BIN" : "huge.bin");
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->size, size);
    EXPECT_GT(huge->extents.size(), 1u);
    const auto& last = huge->extents.back();
    std::string tail(4, '\0');
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_EQ(::pread(fd, tail.data(), 4, static_cast<off_t>(last.offset + last.length - 4)), 4);
    ::close(fd);
    EXPECT_EQ(tail, "TAIL");
  }
}

// Names a file system cannot carry as given: a character beyond UCS-2 in
// Joliet, and UDF names longer than a Linux file name once in UTF-8. Every
// reader lists every file, under names that stay unique.
TEST(ImageOutsideReaders, NamesBeyondWhatReadersHoldAreMadeSafe) {
  const fs::path src = scratch("src");
  writeFile(src / "a", "first\n");
  writeFile(src / "b", "second\n");
  writeFile(src / "c", "smile\n");
  std::u16string wide;
  for (int i = 0; i < 100; ++i) wide += u'\u65E5';  // 300 bytes in UTF-8
  Tree tree;
  Tree::Node* folder = nullptr;
  ASSERT_TRUE(tree.addFolder(tree.root(), std::u16string_view(u"Ordner"), 1, &folder).ok());
  ASSERT_TRUE(tree.addFile(folder, std::u16string_view(wide + u" a.txt"), src / "a", 2).ok());
  ASSERT_TRUE(tree.addFile(folder, std::u16string_view(wide + u" b.txt"), src / "b", 3).ok());
  ASSERT_TRUE(
      tree.addFile(tree.root(), std::u16string_view(u"smile \U0001F600.txt"), src / "c", 4).ok());
  ImageOptions options;
  options.joliet = true;
  options.udf = true;
  Built b;
  ASSERT_TRUE(Image::create(tree, VolumeInfo{}, options, &b.image).ok());
  b.file = scratch("names.iso");
  ASSERT_TRUE(writeImageFile(*b.image, b.file).ok());

  const Listing joliet = expectedListing(*b.image, Names::Joliet);
  EXPECT_EQ(joliet.at("smile _.txt"), "smile\n");
  EXPECT_EQ(withXorriso(b, "x"), joliet);
  EXPECT_EQ(isoinfoPaths(b, true).size(), joliet.size());

  const Listing udf = expectedListing(*b.image, Names::Udf);
  EXPECT_EQ(udf.at("smile \xF0\x9F\x98\x80.txt"), "smile\n");
  ASSERT_EQ(udf.size(), 4u);
  for (const auto& [path, content] : udf)
    EXPECT_LE(fs::path(path).filename().string().size(), 255u) << path;
  EXPECT_EQ(with7z(b, "udf", "z"), udf);
  std::unique_ptr<DiscReader> reader;
  ASSERT_TRUE(DiscReader::open(b.file, FileSystem::Udf, &reader).ok());
  fs::create_directories(scratch("ours"));
  ASSERT_TRUE(reader->extractTo(scratch("ours")).ok());
  EXPECT_EQ(listFolder(scratch("ours")), udf);
}
