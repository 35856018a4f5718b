// The volume label read from images the system's own makers write, checked
// against what blkid reads from the same file: ISO 9660 (with Joliet, and
// with a UDF bridge), UDF alone with 8-bit and 16-bit identifiers; nothing
// from an .mds descriptor, a missing file or a folder; a 2 GB file of random
// bytes read only as far as its descriptors could lie.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "frontends/image/volume_label.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using imagelabel::readVolumeLabel;

fs::path toolPath(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/sbin/"})
    if (fs::exists(dir + name)) return dir + name;
  return {};
}

// Runs a tool in a UTF-8 locale whatever the test's own: the labels below
// are UTF-8, which a tool in the C locale refuses.
std::string tool(const std::string& name, std::vector<std::string> args) {
  const fs::path path = toolPath(name);
  if (path.empty()) {
    ADD_FAILURE() << name << " is not installed";
    return {};
  }
  args.insert(args.begin(), {"LC_ALL=C.UTF-8", path.string()});
  const testenv::RunResult r = testenv::run("/usr/bin/env", args);
  EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
  return r.out;
}

std::string blkidLabel(const fs::path& image) {
  std::string out = tool("blkid", {"-p", "-o", "value", "-s", "LABEL", image.string()});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

fs::path isoImage(const std::string& name, const std::string& label,
                  std::vector<std::string> extra) {
  const fs::path content = testenv::root() / "content";
  fs::create_directories(content);
  std::ofstream(content / "readme.txt") << "hello";
  const fs::path image = testenv::root() / name;
  std::vector<std::string> args = {"-quiet", "-V", label, "-o", image.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(content.string());
  tool("genisoimage", args);
  return image;
}

fs::path udfImage(const std::string& name, const std::string& label) {
  const fs::path image = testenv::root() / name;
  std::ofstream(image, std::ios::binary).close();
  fs::resize_file(image, 4 << 20);
  tool("mkudffs", {"--blocksize=2048", "--label=" + label, image.string()});
  return image;
}

TEST(VolumeLabel, ReadsAsBlkidReadsImagesOfEveryMaker) {
  const struct {
    fs::path image;
    QString label;
  } cases[] = {
      {isoImage("plain.iso", "MY_DISC", {}), QStringLiteral("MY_DISC")},
      {isoImage("joliet.iso", "HOLIDAY 2024", {"-J"}), QStringLiteral("HOLIDAY 2024")},
      {isoImage("bridge.iso", "BRIDGE", {"-udf"}), QStringLiteral("BRIDGE")},
      {udfImage("latin.udf", "Café au lait"), QStringLiteral("Café au lait")},
      {udfImage("wide.udf", "日本語のディスク"), QStringLiteral("日本語のディスク")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image.filename().string());
    EXPECT_EQ(readVolumeLabel(c.image), c.label);
    EXPECT_EQ(readVolumeLabel(c.image).toStdString(), blkidLabel(c.image));
  }
}

TEST(VolumeLabel, FilesWithoutAVolumeGiveNoLabel) {
  const fs::path mds = testenv::root() / "disc.mds";
  std::ofstream(mds, std::ios::binary) << std::string(4000, 'M');
  const fs::path folder = testenv::root() / "folder.iso";
  fs::create_directories(folder);
  EXPECT_EQ(readVolumeLabel(mds), QString());
  EXPECT_EQ(readVolumeLabel(folder), QString());
  EXPECT_EQ(readVolumeLabel(testenv::root() / "missing.iso"), QString());
}

// Random bytes through the first megabyte and a sparse rest to 2 GB: the
// reader asks for no sector past the UDF sequence's bound, so the size of
// the file never counts.
TEST(VolumeLabel, ALargeFileOfRandomBytesIsReadOnlyWhereDescriptorsLie) {
  std::mt19937 random(7);
  std::string bytes(1 << 20, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  const fs::path image = testenv::root() / "random.iso";
  std::ofstream(image, std::ios::binary) << bytes;
  fs::resize_file(image, std::uint64_t(2) << 30);
  std::uint64_t highest = 0;
  int asked = 0;
  std::ifstream in(image, std::ios::binary);
  imagelabel::volumeLabelOf([&](std::uint64_t sector) -> std::optional<std::string> {
    highest = std::max(highest, sector);
    ++asked;
    std::string s(imagelabel::kSectorBytes, '\0');
    in.seekg(static_cast<std::streamoff>(sector * imagelabel::kSectorBytes));
    in.read(s.data(), static_cast<std::streamsize>(s.size()));
    return s;
  });
  EXPECT_LE(asked, 64 + 1 + 64);
  EXPECT_LE(highest, 256u);
  EXPECT_EQ(readVolumeLabel(image), QString());
}

TEST(VolumeLabel, DStringsOfBothWidthsAndBrokenLengths) {
  const struct {
    std::vector<unsigned char> bytes;
    QString text;
  } cases[] = {
      {{8, 'A', 'B', 0, 0, 0, 0, 3}, QStringLiteral("AB")},
      {{16, 0x00, 'A', 0x30, 0x42, 0, 0, 5}, QStringLiteral("A") + QChar(0x3042)},
      {{8, 'A', 'B', 0, 0, 0, 0, 0}, QString()},      // no length: empty
      {{8, 'A', 'B', 'C', 'D', 'E', 'F', 200}, QStringLiteral("ABCDEF")},  // cut to the field
      {{16, 0x00, 'A', 0x00, 'B', 0, 0, 4}, QStringLiteral("A")},  // an odd byte dropped
      {{1, 'A', 'B', 0, 0, 0, 0, 3}, QString()},      // an unknown compression
  };
  for (const auto& c : cases)
    EXPECT_EQ(imagelabel::udfDString(c.bytes.data(), c.bytes.size()), c.text);
}

}  // namespace
