// The saving-path list: one folder per file system, the free space of the
// file system, and the first folder with room for a disc, less the room that
// running work holds.
#include "frontends/common/saving_paths.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using single::SavingPaths;

namespace {

constexpr std::uint64_t kMB = 1024 * 1024;

// Two folders on one file system (the test folder's) and /proc on another.
struct Folders {
  fs::path first = testenv::root() / "first";
  fs::path second = testenv::root() / "second";
  Folders() {
    fs::create_directories(first);
    fs::create_directories(second);
  }
};

}  // namespace

TEST(SavingPaths, KeepsOneFolderPerFileSystemWhateverThePathsLookLike) {
  Folders f;
  SavingPaths paths;
  EXPECT_EQ(paths.add(f.first), SavingPaths::Added::Added);
  int sameAs = -1;
  // Another folder of the same file system is not listed beside it.
  EXPECT_EQ(paths.add(f.second, &sameAs), SavingPaths::Added::SameFileSystem);
  EXPECT_EQ(sameAs, 0);
  // Paths with one first character on two file systems are both listed.
  EXPECT_EQ(paths.add("/proc"), SavingPaths::Added::Added);
  EXPECT_EQ(paths.add(testenv::root() / "missing"), SavingPaths::Added::NotAFolder);
  ASSERT_EQ(paths.rows().size(), 2u);
  EXPECT_TRUE(paths.rows()[0].freeText.ends_with(" MBs"));
  paths.replace(0, f.second);
  EXPECT_EQ(paths.rows()[0].folder, f.second);
  paths.remove({1, 1, 7});
  EXPECT_EQ(paths.rows().size(), 1u);
}

TEST(SavingPaths, ChoosesTheFirstFolderWithStrictlyMoreRoomLessTheRoomHeld) {
  Folders f;
  SavingPaths paths;
  std::map<fs::path, std::uint64_t> freeMB{{f.first, 500}, {"/proc", 5000}};
  paths.freeBytes = [&](const fs::path& p) -> std::optional<std::uint64_t> {
    return freeMB.at(p) * kMB;
  };
  ASSERT_EQ(paths.add(f.first), SavingPaths::Added::Added);
  ASSERT_EQ(paths.add("/proc"), SavingPaths::Added::Added);
  EXPECT_EQ(paths.rows()[0].freeText, "500 MBs");
  EXPECT_EQ(paths.rows()[1].freeText, "5,000 MBs");

  struct Case {
    std::uint64_t sizeMB;
    int row;  // -1: no room
  };
  for (const Case c : {Case{499, 0}, Case{500, 1}, Case{650, 1}, Case{5000, -1}}) {
    const auto choice = paths.choose(c.sizeMB);
    EXPECT_EQ(choice ? choice->row : -1, c.row) << c.sizeMB;
    if (choice) paths.release(choice->hold);
  }
  EXPECT_EQ(paths.rows()[1].freeText, "5000");  // a refresh shows the plain number

  // Two discs at once: the second does not count the first's room as free.
  const auto a = paths.choose(300);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->row, 0);
  const auto b = paths.choose(300);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->row, 1);
  EXPECT_EQ(paths.heldMB(paths.rows()[0].fileSystem), 300u);
  paths.release(a->hold);
  EXPECT_EQ(paths.heldMB(paths.rows()[0].fileSystem), 0u);
  paths.release(b->hold);

  // What a running work wrote already left the free space: it holds the rest.
  std::uint64_t written = 0;
  const auto c = paths.choose(300, [&] { return written; });
  ASSERT_TRUE(c);
  written = 200 * kMB;
  freeMB[f.first] = 300;
  EXPECT_EQ(paths.heldMB(paths.rows()[0].fileSystem), 100u);
  const auto d = paths.choose(150);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->row, 0);  // 300 free, 100 held: 200 > 150
}

TEST(Thousands, GroupsDigitsByThree) {
  EXPECT_EQ(single::thousands(0), "0");
  EXPECT_EQ(single::thousands(999), "999");
  EXPECT_EQ(single::thousands(12345), "12,345");
  EXPECT_EQ(single::thousands(1234567), "1,234,567");
}
