// Safe titles and exclusive names for the files and folders made from discs.
#include "frontends/common/disc_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using single::ClaimKind;
using single::claimName;
using single::SanitizeTitle;

// Checks how a disc title becomes a file name and how that name is then claimed on disk.
// SanitizeTitle() edits its argument in place and returns whether it changed. claimName() creates
// the file or folder it returns, so later claims, also those from other threads, find the name
// taken and move on to the next number.
TEST(SanitizeTitle, MakesEveryTitleASafeNameAndSaysWhenItChanged) {
  struct Case {
    std::string title, expected;
    bool changed;
  };
  // Replacing a character also puts an underscore in front: "A:B" becomes "_A_B", and nine
  // forbidden characters give ten underscores. A title that is only cut gets no such prefix.
  const Case cases[] = {
      {"VOL1", "VOL1", false},
      {"", "Unnamed", true},
      {"A:B", "_A_B", true},
      {"A:B?", "_A_B_", true},
      {"\"*/:<>?\\|", "__________", true},
      {"a\nb", "_a_b", true},
      {"..", "_..", true},
      {".", "_.", true},
      {"Ünïcode disc", "Ünïcode disc", false},
      // Bytes that are no UTF-8 are cut at the bound, never to nothing.
      {std::string(single::kMaxTitleBytes + 1, '\x82'), std::string(single::kMaxTitleBytes, '\x82'),
       true},
  };
  for (const Case& c : cases) {
    std::string title = c.title;
    EXPECT_EQ(SanitizeTitle(title), c.changed) << c.title;
    EXPECT_EQ(title, c.expected) << c.title;
  }
  // A long title is cut, never inside a character.
  std::string longTitle(single::kMaxTitleBytes - 1, 'x');
  // "é" takes two bytes, so the bound falls inside the first one; both are dropped and the result
  // is one byte shorter than the bound.
  longTitle += "éé";
  EXPECT_TRUE(SanitizeTitle(longTitle));
  EXPECT_EQ(longTitle, std::string(single::kMaxTitleBytes - 1, 'x'));
}

TEST(ClaimName, TakesTheFirstFreeNumberedNameAndCreatesIt) {
  const fs::path folder = testenv::root() / "images";
  fs::create_directories(folder);
  std::ofstream(folder / "VOL1.iso") << "older image";
  fs::create_directory(folder / "VOL1(1).iso");                // a folder of that name takes it too
  fs::create_symlink("/nonexistent", folder / "VOL1(2).iso");  // and a dangling link
  const auto claimed = claimName(folder, "VOL1", ".iso", ClaimKind::File);
  ASSERT_TRUE(claimed);
  // The plain name, (1) and (2) are taken; the number goes before the extension.
  EXPECT_EQ(claimed->filename(), "VOL1(3).iso");
  EXPECT_TRUE(fs::is_regular_file(*claimed));
  EXPECT_EQ(fs::file_size(folder / "VOL1.iso"), 11u);  // never overwritten

  const auto disc = claimName(folder, "Disc", "", ClaimKind::Folder);
  const auto next = claimName(folder, "Disc", "", ClaimKind::Folder);
  ASSERT_TRUE(disc && next);
  EXPECT_EQ(disc->filename(), "Disc");
  // The first claim made the folder "Disc", which is what pushes the second to (1).
  EXPECT_EQ(next->filename(), "Disc(1)");
  EXPECT_TRUE(fs::is_directory(*next));

  // Another reason a stem is taken (WAV files made from it).
  const auto skipping = claimName(folder, "Audio", ".mds", ClaimKind::File, nullptr,
                                  [](const std::string& stem) { return stem == "Audio"; });
  ASSERT_TRUE(skipping);
  // No "Audio.mds" exists; the predicate alone rules out the plain stem.
  EXPECT_EQ(skipping->filename(), "Audio(1).mds");

  std::string error;
  EXPECT_FALSE(claimName(folder / "missing", "X", ".iso", ClaimKind::File, &error));
  EXPECT_NE(error.find("missing"), std::string::npos);
}

TEST(ClaimName, ClaimsAtOnceNeverShareAName) {
  const fs::path folder = testenv::root() / "race";
  fs::create_directories(folder);
  constexpr int kClaims = 16;
  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  std::vector<std::future<fs::path>> claims;
  for (int i = 0; i < kClaims; ++i)
    claims.push_back(std::async(std::launch::async, [&] {
      // Holds the threads back until all are started, so that their claims overlap.
      start.wait();
      // A failed claim becomes an empty path, which the check on the set looks for.
      return claimName(folder, "VOL1", ".iso", ClaimKind::File).value_or(fs::path());
    }));
  go.set_value();
  std::set<fs::path> names;
  for (auto& claim : claims) names.insert(claim.get());
  // The set drops duplicates, so 16 entries mean 16 different names.
  EXPECT_EQ(names.size(), std::size_t(kClaims));
  EXPECT_FALSE(names.count(fs::path()));
  EXPECT_TRUE(names.count(folder / "VOL1.iso"));
  // Sixteen claims use the plain name and (1) to (15), without a gap.
  EXPECT_TRUE(names.count(folder / "VOL1(15).iso"));
}
