// The job written for a compilation, line by line, and the entries a job
// file cannot carry.
#include "frontends/data/data_job.h"

#include <gtest/gtest.h>

#include "frontends/common/queued_job.h"
#include "frontends/data/tests/source_tree.h"
#include "suite/jobfile.h"

namespace compilation {
namespace {

using namespace compilation::testing;

// The lines in front of the label and data. The client id is passed in because it is read at run
// time. The test sets neither priority nor timeout, so 5 and 45 are what a job gets without a
// choice.
std::vector<jobfile::Line> expectedHead(const QString& client) {
  return {{"AUTOLOADER", "ROBOT-1"},
          {"CLIENTID", client.toStdString()},
          {"JOBTYPE", "Burn Data"},
          {"JOBTITLE", "Data_20240101_120000"},
          {"PRIORITY", "5"},
          {"DISC", "CD"},
          {"FILESYSTEM", "ISO9660"},
          {"COPIES", "3"},
          {"TIMEOUT", "45"},
          {"SPEED", "16.0 X"},
          {"LABEL", ""}};
}

TEST(DataJob, LinesOfACompilationInFileTreeOrder) {
  Compilation c;
  c.setFileSystem(FileSystem::Iso9660);
  c.addFile(c.disc(), "a.txt", "/src/a.txt", {1, "2020-01-01 00:00:00"});
  Folder* sub = c.addFolder(c.disc(), "sub").folder;
  c.addFile(sub, "b.txt", "/src/sub/b.txt", {1, "2020-01-01 00:00:00"});
  c.addFolder(sub, "empty");
  c.addFolder(c.disc(), "only-folders");
  // The folder is looked up in capitals, because ISO 9660 changed its name when it was added.
  c.addFolder(c.disc()->subfolderNamed("ONLY-FOLDERS"), "leaf");

  frontends::JobSettings s;
  s.autoloader = "ROBOT-1";
  s.jobTitle = "Data_20240101_120000";
  s.discType = "CD";
  s.copies = 3;
  s.speed = "16.0 X";
  s.discTitle = "";
  s.labelPath = "/labels/disc.jvd";
  // The "|p" in a field text is replaced when the job is written: "Disc |p" becomes "Disc 1",
  // while text without it passes unchanged.
  s.fieldTexts = {"Disc |p", "plain"};
  // A flag that is set gives one OPTION line; the third is off and leaves no line.
  s.options = {true, true, false, true};
  auto lines = dataJobLines(s, c);
  ASSERT_TRUE(lines.has_value());
  auto expected = expectedHead(frontends::clientId());
  // A file is written as disc path, "<" and source; an empty folder as its path alone. SUB and
  // ONLY-FOLDERS get no line of their own, since the paths of their contents already name them.
  expected.insert(expected.end(), {{"PRINTLABEL", "/labels/disc.jvd"},
                                   {"FIELDTEXT", "Disc 1"},
                                   {"FIELDTEXT", "plain"},
                                   {"OPTION", "AUTOERASE"},
                                   {"OPTION", "EMULATEBURN"},
                                   {"OPTION", "VERIFY"},
                                   {"DATA", "A.TXT</src/a.txt"},
                                   {"DATA", "SUB/B.TXT</src/sub/b.txt"},
                                   {"DATA", "SUB/EMPTY"},
                                   {"DATA", "ONLY-FOLDERS/LEAF"}});
  EXPECT_EQ(*lines, expected);
}

TEST(DataJob, RenamedEntriesThatAJobCannotCarryAreRefusedNotWritten) {
  Compilation c;
  c.addFile(c.disc(), "ok.txt", "/src/ok.txt", {1, ""});
  Folder* f = c.newFolder(c.disc());
  // The refused rename leaves the folder with its former name, which is why the save below
  // succeeds.
  ASSERT_TRUE(c.renameFolder(f, "a\nb").has_value());  // refused at the rename already
  frontends::JobSettings s;
  const auto path = freshFolder("job") / "p.O3D";
  QString error;
  EXPECT_TRUE(saveDataProject(path, s, c, &error)) << error.toStdString();

  Compilation bad;
  bad.addFile(bad.disc(), "x.txt", "/src/x.txt", {1, ""});
  // The source name is set directly in the entry, so that the check under test is the one made
  // while the job lines are built.
  const_cast<File*>(bad.disc()->fileNamed("x.txt"))->sourceName = "with|bar.txt";
  EXPECT_FALSE(dataJobLines(s, bad, &error).has_value());
  EXPECT_TRUE(error.contains("/src/with|bar.txt"));
  const auto refusedPath = freshFolder("job2") / "p.O3D";
  EXPECT_FALSE(saveDataProject(refusedPath, s, bad, &error));
  // The entries are checked before the file is created, so a refused save leaves nothing on disk.
  EXPECT_FALSE(std::filesystem::exists(refusedPath));
}

}  // namespace
}  // namespace compilation
