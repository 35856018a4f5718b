// The image size of a compilation agrees with what genisoimage finds for the
// same tree, for each file system, and counts more than the file data.
#include "frontends/data/image_size.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "frontends/data/adding_run.h"
#include "frontends/data/tests/source_tree.h"

namespace compilation {
namespace {

using namespace compilation::testing;
namespace fs = std::filesystem;

// A generated tree is added to a compilation, and its measured image size is compared with the
// sector count genisoimage prints for the same folder, once per file system. The helper parses the
// tool's output as a number; other text gives 0, and a failed run is recorded without stopping the
// test.
std::uint64_t genisoimageSectors(const fs::path& tree, const std::vector<std::string>& flags) {
  std::vector<std::string> args = {"-quiet", "-no-pad", "-print-size"};
  args.insert(args.end(), flags.begin(), flags.end());
  args.push_back(tree.string());
  const auto result = testenv::run("/usr/bin/genisoimage", args);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return std::strtoull(result.out.c_str(), nullptr, 10);
}

TEST(ImageSize, AgreesWithGenisoimageOnTheSameTree) {
  const fs::path src = freshFolder("sized");
  const fs::path content = src / "content";
  for (int d = 0; d < 12; ++d) {
    const fs::path folder = content / ("folder_" + std::to_string(d)) / "inner";
    // The 480 files range from 0 to 38894 bytes. Their names share the first 31 characters, so
    // cutting them to the Iso9660 length makes them clash.
    for (int f = 0; f < 40; ++f) {
      writeFile(folder / ("a_rather_long_file_name_number_" + std::to_string(f) + ".dat"),
                static_cast<std::size_t>(f * 997 + d));
    }
  }
  fs::create_directories(content / "empty" / "also_empty");
  // One byte past 3 MiB needs 1537 sectors of 2048 bytes instead of 1536.
  writeFile(content / "big.bin", 3 * 1024 * 1024 + 1);

  struct Case {
    FileSystem fs;
    std::vector<std::string> flags;
  };
  for (const Case& c : {Case{FileSystem::Iso9660, {}}, Case{FileSystem::Joliet, {"-J"}},
                        Case{FileSystem::Udf, {"-udf"}}}) {
    Compilation compilation;
    compilation.setFileSystem(c.fs);
    // The entries are added one by one because genisoimage puts the folder's content, not the
    // folder itself, at the root.
    for (const auto& entry : fs::directory_iterator(content)) {
      AddingRun one(compilation, compilation.disc(), {q(entry.path())});
      one.runHere();
      EXPECT_TRUE(one.summary().refused.empty());
    }
    const auto ours = measureImageSectors(compilation);
    ASSERT_TRUE(ours.has_value());
    const std::uint64_t theirs = genisoimageSectors(content, c.flags);
    const std::uint64_t data = compilation.discTotals().sectors;
    EXPECT_GT(*ours, data);
    // The larger value comes first because an unsigned difference would wrap below zero. The
    // tolerance is 8 sectors plus half a percent: 58 for an image of 10000.
    EXPECT_LE(*ours > theirs ? *ours - theirs : theirs - *ours, 8 + theirs / 200)
        << "file system " << static_cast<int>(c.fs) << ": ours " << *ours << ", genisoimage "
        << theirs << ", file data " << data;
  }
}

}  // namespace
}  // namespace compilation
