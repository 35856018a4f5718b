// The disc copy's rules: the master's size and type as they show and as the
// job takes them, the image's name, and the folder with room for the image
// (the temporary folder's file system first, then each fixed drive's once).
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "frontends/image/morvet/copy_rules.h"
#include "suite/suite_folders.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace morvet;

TEST(MorvetRules, SizeShownAndRoomNeeded) {
  struct Case {
    double usedMb;
    const char* shown;
    std::uint64_t roomMb;
  };
  for (const Case& c : {Case{650.25, "650 MB", 651}, Case{4300.50, "4,300 MB", 4301},
                        Case{1234567, "1,234,567 MB", 1234567}, Case{100, "100 MB", 100},
                        Case{12.34, "12.34 MB", 13}, Case{0.5, "0.50 MB", 1}}) {
    SCOPED_TRACE(c.usedMb);
    EXPECT_EQ(sizeText(c.usedMb).toStdString(), c.shown);
    // A small master needs its room too: its size is never an older disc's.
    EXPECT_EQ(imageSizeMb(c.usedMb), c.roomMb);
  }
}

TEST(MorvetRules, CopyTypeAndSpeedsFollowTheMastersType) {
  struct Case {
    const char* master;
    const char* copies;  // "" keeps the earlier type
    int mediaClass;
  };
  for (const Case& c : {Case{"CD-ROM", "CD", 0}, Case{"CD-R", "CD", 0}, Case{"DVD-ROM", "DVD", 1},
                        Case{"DVD+R DL", "DVD DL", 1}, Case{"DVD-R DL", "DVD DL", 1},
                        Case{"BD-R", "BD", 3}, Case{"BD-R DL", "BD DL", 3},
                        Case{"HD-ROM", "", -1}}) {
    SCOPED_TRACE(c.master);
    EXPECT_EQ(copyDiscType(c.master).value_or(QString()).toStdString(), c.copies);
    EXPECT_EQ(mediaClass(c.master), c.mediaClass);
  }
}

TEST(MorvetRules, ImageNameTakesTheYearWithoutItsCentury) {
  EXPECT_EQ(imageName(QDateTime(QDate(2009, 3, 4), QTime(5, 6, 7))), "90304050607.iso");
  EXPECT_EQ(imageName(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58))), "241231235958.iso");
}

// Free space by file system: the temporary folder's, then the fixed drives'
// in order, a fixed drive on the temporary folder's file system not twice;
// the room must be strictly greater than the image.
TEST(MorvetRules, TheImageGoesWhereThereIsRoom) {
  ImagePlaces places;
  places.temp = suite::makeTempFolder();
  const fs::path sameAsTemp = testenv::root() / "d";
  fs::create_directories(sameAsTemp);
  // A fixed drive on another file system: a folder of its own in /dev/shm.
  const fs::path shm = "/dev/shm/morvet-rules-" + std::to_string(::getpid());
  fs::create_directories(shm);
  places.fixedDrives = {sameAsTemp, shm, "/proc"};
  std::map<std::string, std::uint64_t> freeMb;
  single::SavingPaths paths;
  paths.freeBytes = [&](const fs::path& p) -> std::optional<std::uint64_t> {
    const auto it = freeMb.find(p.string());
    return (it == freeMb.end() ? 0 : it->second) * 1024 * 1024;
  };
  struct Case {
    std::uint64_t temp, shm, proc, size;
    std::optional<fs::path> folder;
  };
  const fs::path shmWork = suite::workFolderOn(shm);
  for (const Case& c : {Case{500, 300, 2000, 499, places.temp}, Case{500, 300, 2000, 500, {}},
                        Case{500, 900, 2000, 800, shmWork}, Case{0, 0, 0, 1, {}}}) {
    SCOPED_TRACE(c.size);
    freeMb = {{places.temp.string(), c.temp}, {sameAsTemp.string(), 1000000},
              {shm.string(), c.shm}, {"/proc", c.proc}};
    const auto got = imageFolder(paths, places, c.size);
    if (c.size == 500) {
      // /proc has room but is no place to write: its work folder cannot be made.
      EXPECT_FALSE(got);
      continue;
    }
    EXPECT_EQ(got, c.folder);
    if (got && *got == shmWork) {
      EXPECT_TRUE(fs::is_directory(shmWork));
    }
  }
  fs::remove_all(shm);
  EXPECT_TRUE(suite::inWorkFolder(shmWork / "x.iso"));
  EXPECT_TRUE(suite::inWorkFolder(places.temp / "x.iso"));
  EXPECT_FALSE(suite::inWorkFolder(shm / "x.iso"));
  EXPECT_FALSE(suite::inWorkFolder(shmWork / "sub" / "x.iso"));
}

}  // namespace
