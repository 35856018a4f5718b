// The compilation's tree: clashes per file system, depth limit, order,
// totals and dates, editing.
#include "frontends/data/compilation.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace compilation {
namespace {

// The date has a default because most tests look at names or sizes alone.
FileFacts facts(std::uint64_t bytes, const char* date = "2020-01-01 00:00:00") {
  return {bytes, date};
}

// Lists subfolders first, marked with a slash, then files, each group in its stored order, so one
// comparison checks both order and kind.
QStringList namesOf(const Folder* folder) {
  QStringList names;
  for (const Folder* f : folder->subfolders()) names << f->name() + "/";
  for (const auto& f : folder->files()) names << f->name;
  return names;
}

// Each test gets its own empty compilation. disc points into c and stays usable after
// setFileSystem(), which empties the tree but keeps the root.
struct Fixture : ::testing::Test {
  Compilation c;
  Folder* disc = c.disc();
  // Gives the name the entry ended up with, or "refused:" and the name of the entry already there.
  // Adding README.TXT beside Readme.txt gives "refused:Readme.txt".
  QString addFile(Folder* folder, const QString& name, FileFacts f = facts(1)) {
    auto added = c.addFile(folder, name, "/src/" + name, f);
    if (added.refused) return "refused:" + added.refused->name;
    return added.file->name;
  }
};

TEST_F(Fixture, ClashesAreRenumberedOrRefusedPerFileSystem) {
  c.setFileSystem(FileSystem::Iso9660);
  const QString longName = "a_very_long_file_name_with_32_ch.txt";
  // The ISO name is cut to 31 characters: 25 of the stem, "~1" and ".TXT". The next clash counts
  // the number up to ~2.
  EXPECT_EQ(addFile(disc, longName), "A_VERY_LONG_FILE_NAME_WIT~1.TXT");
  EXPECT_EQ(addFile(disc, longName), "A_VERY_LONG_FILE_NAME_WIT~2.TXT");
  EXPECT_EQ(addFile(disc, "file1.txt"), "FILE1.TXT");
  // Case is folded before comparing, so this clashes with FILE1.TXT, and the digit at the end of
  // the stem is raised to 2.
  EXPECT_EQ(addFile(disc, "FILE1.TXT"), "FILE2.TXT");

  c.setFileSystem(FileSystem::Joliet);
  // Changing the file system drops the whole tree, since its names were made by the rules of the
  // former one.
  EXPECT_TRUE(c.isEmpty());
  EXPECT_EQ(addFile(disc, "Readme.txt"), "Readme.txt");
  // Joliet keeps the case of a name but ignores it when comparing. The stem has no digit to raise,
  // so the file is refused.
  EXPECT_EQ(addFile(disc, "README.TXT"), "refused:Readme.txt");
  Folder* first = c.addFolder(disc, "Disc1").folder;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(c.addFolder(disc, "Disc1").folder->name(), "Disc2");

  c.setFileSystem(FileSystem::Udf);
  EXPECT_EQ(addFile(disc, "Photo1.jpg"), "Photo1.jpg");
  // Under UDF a clash is refused even though the stem ends in a digit.
  EXPECT_EQ(addFile(disc, "photo1.JPG"), "refused:Photo1.jpg");
  // Files and folders share one set of names, so a folder can clash with a file.
  EXPECT_EQ(c.addFolder(disc, "PHOTO1.jpg").refused->name, "Photo1.jpg");
}

TEST_F(Fixture, RenumberedFileNeverTakesASubfolderName) {
  c.setFileSystem(FileSystem::Iso9660);
  c.addFolder(disc, "DISC2");
  EXPECT_EQ(addFile(disc, "DISC1"), "DISC1");
  // The number is raised until a name is free: DISC1 is a file and DISC2 a folder, which leaves
  // DISC3.
  EXPECT_EQ(addFile(disc, "DISC1"), "DISC3");
}

TEST_F(Fixture, IsoFoldersStopAtTheSeventhLevel) {
  c.setFileSystem(FileSystem::Iso9660);
  Folder* f = disc;
  for (int level = 1; level <= 7; ++level) {
    f = c.addFolder(f, QString("L%1").arg(level)).folder;
    ASSERT_NE(f, nullptr) << level;
  }
  const auto deeper = c.addFolder(f, "L8");
  EXPECT_EQ(deeper.folder, nullptr);
  // Too deep is not a clash: the caller gets a null folder and no refusal, so it must test the
  // pointer as well.
  EXPECT_FALSE(deeper.refused.has_value());
  // The limit is for folders; the seventh level still takes files.
  EXPECT_EQ(addFile(f, "deep.txt"), "DEEP.TXT");
  c.setFileSystem(FileSystem::Joliet);
  f = disc;
  for (int level = 1; level <= 10; ++level) f = c.addFolder(f, "L").folder;
  EXPECT_NE(f, nullptr);
}

TEST_F(Fixture, FoldersStandInNameOrderAndNewFoldersAtTheEnd) {
  c.addFolder(disc, "beta");
  c.addFolder(disc, "Alpha");
  c.addFolder(disc, "AB");
  c.addFolder(disc, "ab2");
  c.newFolder(disc);
  c.newFolder(disc);
  addFile(disc, "zeta.txt");
  addFile(disc, "a.txt");
  // Folders from addFolder() are sorted without regard to case, those from newFolder() follow at
  // the end, and files keep the order in which they were added.
  EXPECT_EQ(namesOf(disc), QStringList({"AB/", "ab2/", "Alpha/", "beta/", "New Folder/",
                                        "New Folder(1)/", "zeta.txt", "a.txt"}));
}

TEST_F(Fixture, TotalsSumEveryFileRoundedOnItsOwnAndDatesNeverGoBack) {
  Folder* sub = c.addFolder(disc, "sub").folder;
  addFile(sub, "one-byte", facts(1, "2019-05-20 10:00:00"));
  addFile(sub, "2049-bytes", facts(2049, "2020-01-01 00:00:00"));
  addFile(disc, "empty", facts(0, "2018-01-01 00:00:00"));
  // Each file is rounded up by itself: 1 byte takes 1 KB and 1 sector, 2049 bytes take 3 KB and 2
  // sectors. Rounding the sum of 2050 bytes would give 3 KB instead of 4.
  EXPECT_EQ(sub->totals().sizeKb, 1u + 3u);
  EXPECT_EQ(sub->totals().sectors, 1u + 2u);
  EXPECT_EQ(c.discTotals().sizeKb, 4u);
  EXPECT_EQ(c.discTotals().date, "2020-01-01 00:00:00");
  EXPECT_FALSE(c.isEmpty());

  c.removeFiles(sub, {"2049-bytes"});
  EXPECT_EQ(sub->totals().sizeKb, 1u);
  EXPECT_EQ(c.discTotals().sectors, 1u);
  // The file that gave this date is gone, but the folder keeps the latest date it has seen.
  EXPECT_EQ(sub->totals().date, "2020-01-01 00:00:00");

  c.removeFolder(sub);
  EXPECT_EQ(c.discTotals().sizeKb, 0u);
  // The empty file in the root remains: it adds no size but is still counted.
  EXPECT_EQ(c.fileCount(), 1u);
  // The one folder left is the root, which is part of this list.
  EXPECT_EQ(c.foldersInCreationOrder().size(), 1u);
}

TEST_F(Fixture, ABatchSumsOnceAndSignalsOnce) {
  QSignalSpy changed(&c, &Compilation::changed);
  c.beginBatch();
  Folder* sub = c.addFolder(disc, "sub").folder;
  for (int i = 0; i < 100; ++i) addFile(sub, QString("f%1").arg(i), facts(4096));
  // Totals stay at their old value until endBatch(), so they must not be relied on inside a batch.
  EXPECT_EQ(c.discTotals().sectors, 0u);
  c.endBatch();
  EXPECT_EQ(changed.count(), 1);
  // 4096 bytes are 2 sectors, times 100 files.
  EXPECT_EQ(c.discTotals().sectors, 200u);
}

TEST_F(Fixture, RenamesFollowTheListRules) {
  Folder* docs = c.addFolder(disc, "docs").folder;
  addFile(disc, "photo.jpg");
  // Renaming an entry to exactly its present name counts as taken, whereas a mere change of case,
  // as for photo.JPG below, is accepted.
  EXPECT_EQ(c.renameFolder(docs, "docs")->why, Refusal::NameTaken);
  EXPECT_EQ(c.renameFile(disc, "photo.jpg", "a:b")->why, Refusal::NameHasBadCharacter);
  EXPECT_EQ(c.renameFile(disc, "photo.jpg", "two\nlines")->why, Refusal::NameHasBadCharacter);
  EXPECT_EQ(c.renameFile(disc, "photo.jpg", "docs")->why, Refusal::NameTaken);
  c.setDiscTitle("x");
  EXPECT_FALSE(c.renameFile(disc, "photo.jpg", "photo.JPG").has_value());
  EXPECT_EQ(namesOf(disc), QStringList({"docs/", "photo.JPG"}));
  EXPECT_FALSE(c.renameFolder(docs, "Papers").has_value());
  // The clash key moved along with the rename, so the new name blocks others in any case.
  EXPECT_EQ(addFile(disc, "PAPERS"), "refused:Papers");
}

// A file's source path and date come back as they were given (the path's
// folder part is shared between files and the date kept as a number), and
// its clash key follows renames and removals.
TEST_F(Fixture, FilesKeepSourcePathDateAndKeyThroughEdits) {
  c.setFileSystem(FileSystem::Iso9660);
  const struct {
    const char* name;
    const char* path;
    // The cases cover two files that share a source folder, an empty date, a path without a
    // folder, one directly under the root, a year before 1000, and a date one second past what
    // signed 32-bit seconds can hold in UTC.
    const char* date;
  } cases[] = {{"a.txt", "/src/one/a.txt", "2020-01-02 03:04:05"},
               {"b.txt", "/src/one/b.txt", "1999-12-31 23:59:59"},
               {"c.txt", "/src/two/c.txt", ""},
               {"d.txt", "d.txt", "2038-01-19 03:14:08"},
               {"e.txt", "/e.txt", "0999-01-01 00:00:00"}};
  for (const auto& one : cases) {
    const auto added = c.addFile(disc, one.name, one.path, {1, one.date});
    ASSERT_NE(added.file, nullptr) << one.name;
    EXPECT_EQ(added.file->sourcePath(), one.path);
    EXPECT_EQ(added.file->date(), one.date);
    EXPECT_EQ(added.file->name, QString(one.name).toUpper());
  }
  EXPECT_EQ(c.discTotals().date, "2038-01-19 03:14:08");

  // A rename keeps the letters as typed, even under ISO 9660, where adding a file would raise them
  // to capitals.
  EXPECT_FALSE(c.renameFile(disc, "A.TXT", "renamed.txt").has_value());
  EXPECT_EQ(disc->fileNamed("renamed.txt")->sourcePath(), "/src/one/a.txt");
  EXPECT_EQ(addFile(disc, "a.txt"), "A.TXT");         // the old name is free again
  EXPECT_EQ(addFile(disc, "RENAMED.TXT"), "refused:renamed.txt");
  c.removeFiles(disc, {"B.TXT"});
  EXPECT_EQ(addFile(disc, "b.txt"), "B.TXT");
  EXPECT_EQ(addFile(disc, "b.txt"), "refused:B.TXT");  // no digit to renumber
}

TEST(Refusal, MessageNamesTheEntry) {
  EXPECT_EQ(addRefusalText("Readme.txt"), "File with name\nReadme.txt\nCan not be added");
}

}  // namespace
}  // namespace compilation
