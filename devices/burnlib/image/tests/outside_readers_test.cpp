// Images of a generated tree read by the standard Linux readers (xorriso,
// isoinfo, 7z, udfinfo): the same files with the same contents.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>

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
  ImageOptions listed = options;
  listed.listEntries = true;  // the tests compare what a reader shows with it
  Result r = Image::create(tree, volume, listed, &b.image);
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

// A path of its own for each test and use, emptied, so the tests of one run
// never see each other's files and a repeated run starts clean.
fs::path scratch(const std::string& name) {
  const fs::path path =
      testenv::root() / ::testing::UnitTest::GetInstance()->current_test_info()->name() / name;
  fs::remove_all(path);
  fs::create_directories(path.parent_path());
  return path;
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

namespace {

// A DVD-Video authored by dvdauthor from a short generated MPEG-2 stream, with
// menus in the video manager and the title set and a title of two parts.
fs::path authoredDvd() {
  const fs::path dvd = testenv::root() / "authored";
  if (fs::exists(dvd / "VIDEO_TS" / "VIDEO_TS.IFO")) return dvd;
  const fs::path mpeg = testenv::root() / "title.mpg";
  const auto encoded = runReader(
      "/usr/bin/ffmpeg", {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25",
                          "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "2",
                          "-target", "pal-dvd", "-y", mpeg.string()});
  EXPECT_EQ(encoded.exitCode, 0) << encoded.err;
  const std::string vob = "<vob file=\"" + mpeg.string() + "\"/>";
  const fs::path xml = testenv::root() / "dvd.xml";
  writeFile(xml, "<dvdauthor dest=\"" + dvd.string() + "\"><vmgm><menus><pgc entry=\"title\">" +
                     vob + "<post>jump title 1;</post></pgc></menus></vmgm><titleset><menus>" +
                     "<pgc entry=\"root\">" + vob + "<post>jump title 1;</post></pgc></menus>" +
                     "<titles><pgc>" + vob + vob + "</pgc></titles></titleset></dvdauthor>");
  const auto authored = testenv::run("/usr/bin/env", {"LC_ALL=C.UTF-8", "VIDEO_FORMAT=PAL",
                                                      "/usr/bin/dvdauthor", "-x", xml.string()});
  EXPECT_EQ(authored.exitCode, 0) << authored.err;
  return dvd;
}

std::uint32_t be32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(
      static_cast<unsigned char>(b.at(at)) << 24 | static_cast<unsigned char>(b.at(at + 1)) << 16 |
      static_cast<unsigned char>(b.at(at + 2)) << 8 | static_cast<unsigned char>(b.at(at + 3)));
}
void putBe32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<char>(v >> (24 - 8 * i));
}

// The first sector of each file of an image, by its ISO 9660 path, as isoinfo
// lists them ("[ sector flags ] name;1").
std::map<std::string, std::uint32_t> isoinfoSectors(const fs::path& image) {
  const auto run = runReader(kIsoinfo, {"-l", "-i", image.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::map<std::string, std::uint32_t> out;
  std::string folder;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Directory listing of ", 0) == 0) folder = line.substr(21);
    const auto open = line.find('['), close = line.find(']');
    if (open == std::string::npos || close == std::string::npos || line[0] == 'd') continue;
    const auto from = line.find_first_not_of(' ', close + 1);
    const std::string name = line.substr(from, line.find(';') - from);
    out[folder + name] = static_cast<std::uint32_t>(std::stoul(line.substr(open + 1)));
  }
  return out;
}

}  // namespace

// Every file of a DVD-Video starts where genisoimage -dvd-video puts it on the
// same tree, which is where the IFO files say: as authored, and with the IFO
// files asking for gaps (padded with zeros). The disc reads back whole.
TEST(ImageOutsideReaders, DvdVideoFilesLieWhereTheIfoFilesSay) {
  const fs::path authored = authoredDvd();
  const struct {
    const char* what;
    std::function<void(std::string& vmg)> patch;
  } cases[] = {
      {"as authored", [](std::string&) {}},
      {"with gaps",
       [](std::string& vmg) {
         putBe32(vmg, 0x0C, be32(vmg, 0x0C) + 4);  // the backup 4 sectors later
         const std::size_t title = std::size_t{be32(vmg, 0xC4)} * 2048 + 8;
         putBe32(vmg, title + 8, be32(vmg, title + 8) + 20);  // the title set 20 later
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path src = scratch(std::string("src ") + c.what);
    fs::create_directories(src);
    fs::copy(authored, src, fs::copy_options::recursive);
    std::string vmg = readAll(src / "VIDEO_TS" / "VIDEO_TS.IFO");
    c.patch(vmg);
    writeFile(src / "VIDEO_TS" / "VIDEO_TS.IFO", vmg);
    const std::string vts = readAll(src / "VIDEO_TS" / "VTS_01_0.IFO");

    DvdVideoParams params;
    params.source = src;
    std::unique_ptr<Image> image;
    Result r = createDvdVideo(params, &image);
    ASSERT_TRUE(r.ok()) << r.message();
    Built b{std::move(image), scratch(std::string(c.what) + ".iso")};
    ASSERT_TRUE(writeImageFile(*b.image, b.file).ok());
    const fs::path theirs = scratch(std::string(c.what) + " genisoimage.iso");
    const auto gen = runReader("/usr/bin/genisoimage",
                               {"-dvd-video", "-quiet", "-o", theirs.string(), src.string()});
    ASSERT_EQ(gen.exitCode, 0) << gen.err;

    const auto ours = isoinfoSectors(b.file);
    EXPECT_EQ(ours, isoinfoSectors(theirs));
    const std::uint32_t base = ours.at("/VIDEO_TS/VIDEO_TS.IFO");
    const std::uint32_t set = base + be32(vmg, std::size_t{be32(vmg, 0xC4)} * 2048 + 16);
    const std::map<std::string, std::uint32_t> fromIfo{
        {"/VIDEO_TS/VIDEO_TS.IFO", base},
        {"/VIDEO_TS/VIDEO_TS.VOB", base + be32(vmg, 0xC0)},
        {"/VIDEO_TS/VIDEO_TS.BUP", base + be32(vmg, 0x0C) - be32(vmg, 0x1C)},
        {"/VIDEO_TS/VTS_01_0.IFO", set},
        {"/VIDEO_TS/VTS_01_0.VOB", set + be32(vts, 0xC0)},
        {"/VIDEO_TS/VTS_01_1.VOB", set + be32(vts, 0xC4)},
        {"/VIDEO_TS/VTS_01_0.BUP", set + be32(vts, 0x0C) - be32(vts, 0x1C)}};
    EXPECT_EQ(ours, fromIfo);

    // UDF points at the same sectors; the files read back whole.
    std::unique_ptr<DiscReader> reader;
    ASSERT_TRUE(DiscReader::open(b.file, FileSystem::Udf, &reader).ok());
    for (const auto& [path, sector] : fromIfo)
      EXPECT_EQ(reader->find(path.substr(1))->extents.at(0).offset, std::uint64_t{sector} * 2048);
    EXPECT_TRUE(reader->find("AUDIO_TS") && reader->find("AUDIO_TS")->folder);
    const Listing udf = with7z(b, "udf", std::string("z ") + c.what);
    EXPECT_EQ(udf, expectedListing(*b.image, Names::Udf));
    EXPECT_EQ(udf.at("VIDEO_TS/VIDEO_TS.IFO"), vmg);
  }
}

// A DVD-Video whose IFO files are missing or place files where they do not
// fit is refused: a disc made from it would not play.
TEST(ImageOutsideReaders, DvdVideoWithoutFittingIfoFilesIsRefused) {
  const fs::path authored = authoredDvd();
  const struct {
    const char* what;
    std::function<void(const fs::path& videoTs)> damage;
    const char* says;
  } cases[] = {
      {"no manager IFO", [](const fs::path& v) { fs::remove(v / "VIDEO_TS.IFO"); },
       "no VIDEO_TS.IFO"},
      {"no title set IFO", [](const fs::path& v) { fs::remove(v / "VTS_01_0.IFO"); },
       "no VTS_01_0.IFO"},
      {"not an IFO",
       [](const fs::path& v) { writeFile(v / "VTS_01_0.IFO", std::string(4096, 'x')); },
       "is no IFO file"},
      {"menu over the IFO",
       [](const fs::path& v) {
         std::string vmg = readAll(v / "VIDEO_TS.IFO");
         putBe32(vmg, 0xC0, 2);
         writeFile(v / "VIDEO_TS.IFO", vmg);
       },
       "overlaps"},
      {"title set too short",
       [](const fs::path& v) {
         std::string vts = readAll(v / "VTS_01_0.IFO");
         putBe32(vts, 0x0C, be32(vts, 0x0C) - 10);
         writeFile(v / "VTS_01_0.IFO", vts);
       },
       "does not fit"},
  };
  for (const auto& c : cases) {
    const fs::path src = scratch(c.what);
    fs::create_directories(src);
    fs::copy(authored, src, fs::copy_options::recursive);
    c.damage(src / "VIDEO_TS");
    DvdVideoParams params;
    params.source = src;
    std::unique_ptr<Image> image;
    Result r = createDvdVideo(params, &image);
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_NE(r.message().find(c.says), std::string::npos) << c.what << ": " << r.message();
  }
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
  options.listEntries = true;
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
  const fs::path ours = scratch("ours");
  fs::create_directories(ours);
  ASSERT_TRUE(reader->extractTo(ours).ok());
  EXPECT_EQ(listFolder(ours), udf);
}
