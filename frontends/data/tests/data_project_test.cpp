// Saving and opening projects: the round trip, and files that are
// truncated, from another program, or name what no longer exists.
#include "frontends/data/data_project.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>

#include "frontends/data/adding_run.h"
#include "frontends/data/tests/source_tree.h"
#include "suite/jobfile.h"

namespace compilation {
namespace {

using namespace compilation::testing;
namespace fs = std::filesystem;

// "disc path <- source" per DATA entry, and the disc totals.
struct Entry {
  std::string discPath, sourcePath;
  // Member-wise equality lets whole lists be compared, order included.
  bool operator==(const Entry&) const = default;
};
// Copies the texts out of the compilation, so the result can outlive it.
std::vector<Entry> entriesOf(const Compilation& c) {
  std::vector<Entry> out;
  for (const auto& e : dataEntries(c)) out.push_back({e.discPath, e.sourcePath});
  return out;
}

// Builds a tree that has each kind of entry a project must carry: nested files, an empty folder, a
// shortened name, renamed entries and settings other than the defaults.
struct Project : ::testing::Test {
  fs::path src = freshFolder("project-src");
  fs::path file = freshFolder("project") / "saved.O3D";
  Compilation original;
  frontends::JobSettings settings;

  void SetUp() override {
    writeFile(src / "top.txt", 10);
    writeFile(src / "docs" / "a_very_long_file_name_with_32_ch.txt", 3000);
    writeFile(src / "docs" / "deeper" / "b.bin", 70000);
    fs::create_directories(src / "docs" / "void");
    original.setFileSystem(FileSystem::Iso9660);
    AddingRun run(original, original.disc(), {q(src / "top.txt"), q(src / "docs")});
    run.runHere();
    // The same source is added again, now to the root, so one file on disk stands at two disc
    // paths.
    AddingRun again(original, original.disc(),
                    {q(src / "docs" / "a_very_long_file_name_with_32_ch.txt")});
    again.runHere();
    Folder* mine = original.newFolder(original.disc());
    // These names keep small letters in an ISO compilation. Reading the project must take them as
    // written, or the entries would no longer compare equal.
    original.renameFolder(mine, "Mine");
    original.renameFile(original.disc(), "TOP.TXT", "renamed.txt");
    settings.autoloader = "ROBOT-2";
    settings.jobTitle = "title";
    settings.discType = "DVD DL";
    settings.copies = 7;
    settings.options = {false, true, true, false};
  }
};

TEST_F(Project, SavedCompilationComesBackWhole) {
  ASSERT_TRUE(saveDataProject(file, settings, original));
  Compilation back;
  frontends::JobSettings read;
  const auto result = readDataProject(file, {"ROBOT-1", "ROBOT-2"}, read, back);
  EXPECT_TRUE(result.applied);
  EXPECT_TRUE(result.messages.empty());
  EXPECT_TRUE(result.refused.empty());
  // The index is the position in the list passed in, where ROBOT-2 comes second.
  EXPECT_EQ(result.autoloaderIndex, 1);
  EXPECT_EQ(back.fileSystem(), FileSystem::Iso9660);
  EXPECT_EQ(read.jobTitle, "title");
  EXPECT_EQ(read.discType, "DVD DL");
  EXPECT_EQ(read.copies, 7);
  EXPECT_EQ(read.options, settings.options);
  EXPECT_EQ(entriesOf(back), entriesOf(original));
  // DATA lines hold no sizes, so reading takes them from the source files again. The four files
  // need 1 + 2 + 35 + 2 sectors, as 70000 bytes fill 34 sectors and part of another.
  EXPECT_EQ(back.discTotals().sectors, original.discTotals().sectors);
  EXPECT_EQ(back.discTotals().sizeKb, original.discTotals().sizeKb);
}

TEST_F(Project, MissingSourcesAndAnOfflineAutoloaderLoseNothingElse) {
  ASSERT_TRUE(saveDataProject(file, settings, original));
  fs::remove(src / "docs" / "deeper" / "b.bin");
  Compilation back;
  frontends::JobSettings read;
  const auto result = readDataProject(file, {"ROBOT-1"}, read, back);
  EXPECT_TRUE(result.applied);
  // The order matters to the checks below: the autoloader's message comes before those of the
  // source files.
  ASSERT_EQ(result.messages.size(), 2u);
  EXPECT_EQ(result.messages[0].problem, frontends::LoadProblem::Autoloader);
  EXPECT_EQ(result.messages[0].detail, "ROBOT-2");
  EXPECT_EQ(result.messages[1].problem, frontends::LoadProblem::SourceFile);
  EXPECT_TRUE(result.messages[1].detail.endsWith("b.bin"));
  // An autoloader missing from the list leaves the index unset, yet the other settings are still
  // read.
  EXPECT_FALSE(result.autoloaderIndex.has_value());
  EXPECT_EQ(read.copies, 7);
  const auto entries = entriesOf(back);
  // The count stays equal because DEEPER, having lost its file, is now listed as an empty folder
  // in its place.
  EXPECT_EQ(entries.size(), entriesOf(original).size());  // DOCS/DEEPER stays, empty
  for (const auto& e : entries) EXPECT_FALSE(QString::fromStdString(e.discPath).endsWith("B.BIN"));
}

TEST_F(Project, TruncatedFileGivesWhatItHolds) {
  ASSERT_TRUE(saveDataProject(file, settings, original));
  std::string bytes;
  {
    // Binary mode keeps the bytes as they are, and the inner block closes the stream before the
    // file is written again.
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Files are saved as UTF-16. substr skips the two-byte mark at the start and takes 20 bytes, the
  // ten characters of "DATA=DOCS/", to find the first such line.
  const auto cut = bytes.find(jobfile::encode({{"DATA", "DOCS/"}}).substr(2, 20));
  ASSERT_NE(cut, std::string::npos);
  // 37 bytes are the 20 matched ones and 17 more, so the file ends after eight further characters
  // and half of a ninth.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, cut + 37);
  Compilation back;
  frontends::JobSettings read;
  const auto result = readDataProject(file, {"ROBOT-2"}, read, back);
  EXPECT_TRUE(result.applied);
  EXPECT_EQ(read.copies, 7);
  EXPECT_GE(entriesOf(back).size(), 1u);
  EXPECT_TRUE(result.messages.empty());  // the cut line holds a disc path only
}

TEST_F(Project, FileOfAnotherProgramIsNotApplied) {
  ASSERT_TRUE(jobfile::save(file, {{"JOBTYPE", "Burn Image"}, {"COPIES", "9"}}));
  Compilation back;
  frontends::JobSettings read;
  auto result = readDataProject(file, {}, read, back);
  EXPECT_FALSE(result.applied);
  ASSERT_EQ(result.messages.size(), 1u);
  EXPECT_EQ(result.messages[0].problem, frontends::LoadProblem::JobType);
  // A file of another job type leaves the settings untouched: copies is still the default 1, not
  // the 9 in the file.
  EXPECT_EQ(read.copies, 1);

  std::ofstream(file, std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\n binary";
  result = readDataProject(file, {}, read, back);
  EXPECT_FALSE(result.applied);
  // Content with no job type in it is reported just like a wrong job type; a file that can't be
  // opened, tried next, has its own problem code.
  EXPECT_EQ(result.messages[0].problem, frontends::LoadProblem::JobType);

  result = readDataProject(freshFolder("none") / "absent.O3D", {}, read, back);
  EXPECT_EQ(result.messages[0].problem, frontends::LoadProblem::FileUnreadable);
}

TEST_F(Project, EightBitFileReadsLikeTheUtf16One) {
  // Plain UTF-8 without a byte order mark, with both kinds of line end. The last line has no "<",
  // so it stands for an empty folder.
  const std::string text = "JOBTYPE=Burn Data\nJOBTITLE=Grüße\nFILESYSTEM=UDF\nDATA=Ordner/ß.txt<" +
                           (src / "top.txt").string() + "\r\nDATA=leer\n";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  Compilation back;
  frontends::JobSettings read;
  const auto result = readDataProject(file, {}, read, back);
  EXPECT_TRUE(result.applied);
  EXPECT_EQ(read.jobTitle, QString::fromUtf8("Grüße"));
  const auto entries = entriesOf(back);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].discPath, "Ordner/ß.txt");
  EXPECT_EQ(entries[1].discPath, "leer");
}

TEST_F(Project, LabelFileThatIsGoneIsReportedAndPrintingStaysOff) {
  // The label must exist for the first read to accept it; the second read, after its removal,
  // shows the difference.
  settings.labelPath = q(src / "label.jvd");
  writeFile(src / "label.jvd", 5);
  ASSERT_TRUE(saveDataProject(file, settings, original));
  Compilation back;
  frontends::JobSettings read;
  auto result = readDataProject(file, {"ROBOT-2"}, read, back);
  EXPECT_EQ(read.labelPath, settings.labelPath);
  fs::remove(src / "label.jvd");
  // New settings are used here, so a label path left from the first read can't be mistaken for one
  // from the second.
  frontends::JobSettings again;
  Compilation back2;
  result = readDataProject(file, {"ROBOT-2"}, again, back2);
  ASSERT_EQ(result.messages.size(), 1u);
  EXPECT_EQ(result.messages[0].problem, frontends::LoadProblem::LabelFile);
  // An unset path means no label is printed, so a missing label costs the printing but not the
  // rest of the project.
  EXPECT_FALSE(again.labelPath.has_value());
}

// Entries that would only cost discs are not taken when a project is read:
// a place that climbs out of the disc, one deeper than any disc holds (which
// once overflowed the stack when the image was measured), a source that is a
// named pipe (which once held the window for ever). The rest is taken.
TEST_F(Project, EntriesThatClimbOutLieTooDeepOrNameAPipeAreNotTaken) {
  const fs::path fifo = src / "pipe";
  // Opening a pipe for reading blocks until a writer appears, and none does here. The reader must
  // tell by the file's type, without opening it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  QStringList deep;
  // 20000 levels make a path that would overwhelm code that descends by recursion, even though the
  // entry is a single line.
  for (int level = 0; level < 20000; ++level) deep << QStringLiteral("a");
  const std::string top = (src / "top.txt").string();
  // The first three places climb with "..", the second even after entering a folder. "in/.." would
  // end at the root itself and is refused too.
  ASSERT_TRUE(jobfile::save(file, {{"JOBTYPE", "Burn Data"},
                                   {"FILESYSTEM", "UDF"},
                                   {"DATA", "../escaped.txt<" + top},
                                   {"DATA", "in/../../out.txt<" + top},
                                   {"DATA", "in/.."},
                                   {"DATA", deep.join(u'/').toStdString() + "/deep.txt<" + top},
                                   {"DATA", "in/pipe.txt<" + fifo.string()},
                                   {"DATA", "in/top.txt<" + top}}));
  auto reading = std::async(std::launch::async, [&] {
    Compilation back;
    frontends::JobSettings read;
    DataProjectRead result = readDataProject(file, {}, read, back);
    // The compilation ends with this lambda, so copies of the result and the entries are handed
    // back, not pointers into the tree.
    return std::make_pair(result, entriesOf(back));
  });
  ASSERT_EQ(reading.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const auto [result, entries] = reading.get();
  EXPECT_TRUE(result.applied);
  // The pipe's entry leaves no trace; the folder "in" is there through top.txt.
  EXPECT_EQ(entries, (std::vector<Entry>{{"in/top.txt", top}}));
  ASSERT_EQ(result.messages.size(), 2u);
  EXPECT_EQ(result.messages[0].problem, frontends::LoadProblem::DiscPath);
  // Refused places share one message with a line for each: the three that climb and the deep one
  // make four.
  EXPECT_EQ(result.messages[0].detail.split(u'\n').size(), 4);
  EXPECT_EQ(result.messages[1].problem, frontends::LoadProblem::SourceFile);
  EXPECT_EQ(result.messages[1].detail, QString::fromStdString(fifo.string()));
}

}  // namespace
}  // namespace compilation
