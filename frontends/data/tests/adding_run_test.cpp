// Adding trees from disk on the worker thread: what is added, what is
// refused with a message, and that the owner's thread stays free.
#include "frontends/data/adding_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "frontends/data/image_size.h"
#include "frontends/data/tests/source_tree.h"

namespace compilation {
namespace {

using namespace compilation::testing;
namespace fs = std::filesystem;

// QCoreApplication keeps references to argc and argv, so both are static and live as long as the
// instance. The first call creates it and later calls return the same one, since a process may
// hold one application object.
QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "compilation_io_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication instance(argc, argv);
  return instance;
}

// True when one refusal matches both the reason and a part of the name, so a test need not spell
// out the whole recorded name.
bool refusedHas(const AddingSummary& s, const QString& part, Refusal why) {
  for (const auto& r : s.refused)
    if (r.name.contains(part) && r.why == why) return true;
  return false;
}

TEST(AddingRun, WorkerAddsATreeAndTheOwnerGetsFinishedOnItsThread) {
  app();
  const fs::path src = freshFolder("tree");
  // 20 folders of 50 files give 1000 files; at 100 bytes each fills one 2048-byte sector, hence
  // 1000 sectors below.
  for (int d = 0; d < 20; ++d)
    for (int f = 0; f < 50; ++f)
      writeFile(src / ("d" + std::to_string(d)) / ("f" + std::to_string(f)), 100);
  fs::create_directories(src / "empty");
  Compilation c;
  QSignalSpy changed(&c, &Compilation::changed);
  AddingRun run(c, c.disc(), {q(src)});
  // The spy must be connected before start(), or a quick run could finish unseen.
  QSignalSpy finished(&run, &AddingRun::finished);
  run.start();
  EXPECT_TRUE(c.busy());
  // wait() runs this thread's event loop, for at most 30 seconds, so that the worker's result can
  // be delivered here.
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_FALSE(c.busy());
  EXPECT_EQ(run.summary().filesAdded, 1000u);
  // The source folder itself, d0 to d19 and the empty folder: 1 + 20 + 1.
  EXPECT_EQ(run.summary().foldersAdded, 22u);
  EXPECT_EQ(c.discTotals().sectors, 1000u);
  EXPECT_EQ(changed.count(), 1);
  ASSERT_TRUE(c.imageSectors().has_value());
  // The image also holds directories and descriptors, so it is larger than its 1000 data sectors.
  EXPECT_GT(*c.imageSectors(), 1000u);
  EXPECT_EQ(discKbToShow(c), 2 * *c.imageSectors());
  c.removeFiles(c.disc()->subfolderNamed("tree")->subfolderNamed("d0"), {"f0"});
  EXPECT_FALSE(c.imageSectors().has_value());  // measured anew after an edit
  // With no measured size the shown value falls back on the file data: 999 sectors of 2 KB.
  EXPECT_EQ(discKbToShow(c), 2 * 999u);
  const Folder* tree = c.disc()->subfolderNamed("tree");
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(tree->subfolderNamed("empty"), nullptr);
}

TEST(AddingRun, EntriesAJobFileCannotCarryAreRefusedAndTheRestAdded) {
  app();
  const fs::path src = freshFolder("odd");
  writeFile(src / "pipe|name.txt", 1);
  writeFile(src / "line\nbreak.txt", 1);
  writeFile(src / "back\\slash.txt", 1);
  writeFile(src / std::string("latin\xE9.txt"), 1);  // not UTF-8
  writeFile(src / "fine.txt", 1);
  ASSERT_EQ(::mkfifo((src / "fifo").c_str(), 0600), 0);
  fs::create_directories(src / "loop");
  // "up" leads from loop back to the source folder, so following it would never end.
  fs::create_directory_symlink("..", src / "loop" / "up");
  Compilation c;
  c.setFileSystem(FileSystem::Joliet);
  AddingRun run(c, c.disc(), {q(src)});
  // runHere() does the work on the calling thread, so the summary is complete on return and no
  // event loop is needed.
  run.runHere();
  const auto& s = run.summary();
  EXPECT_TRUE(refusedHas(s, "pipe|name", Refusal::JobFileCannotCarry));
  EXPECT_TRUE(refusedHas(s, "line\nbreak", Refusal::JobFileCannotCarry));
  EXPECT_TRUE(refusedHas(s, "back\\slash", Refusal::JobFileCannotCarry));
  EXPECT_TRUE(refusedHas(s, "latin", Refusal::JobFileCannotCarry));
  EXPECT_TRUE(refusedHas(s, "fifo", Refusal::NotARegularFile));
  EXPECT_TRUE(refusedHas(s, "up", Refusal::FolderLoop));
  const Folder* odd = c.disc()->subfolderNamed("odd");
  ASSERT_NE(odd, nullptr);
  EXPECT_NE(odd->fileNamed("fine.txt"), nullptr);
  EXPECT_EQ(odd->files().size(), 1u);
}

TEST(AddingRun, IsoTreeIsCutAtTheSeventhFolderLevelWithFilesKept) {
  app();
  const fs::path src = freshFolder("deep");
  fs::path p = src;
  for (int level = 1; level <= 10; ++level) {
    p /= "l" + std::to_string(level);
    writeFile(p / "f.txt", 10);
  }
  Compilation c;
  c.setFileSystem(FileSystem::Iso9660);
  AddingRun run(c, c.disc(), {q(src)});
  run.runHere();
  // Levels that are cut off are left out silently: they don't count as refusals.
  EXPECT_TRUE(run.summary().refused.empty());
  EXPECT_EQ(run.summary().foldersAdded, 7u);  // deep, l1 .. l6
  // One f.txt in each of l1 to l6; those in l7 to l10 go with their folders.
  EXPECT_EQ(run.summary().filesAdded, 6u);
}

TEST(AddingRun, VanishedSourcesAreSkippedAndUnlistableFoldersAddedEmpty) {
  app();
  const fs::path src = freshFolder("mixed");
  writeFile(src / "closed" / "hidden.txt", 1);
  fs::permissions(src / "closed", fs::perms::none);
  Compilation c;
  AddingRun run(c, c.disc(), {q(src / "closed"), q(src / "gone.txt")});
  run.runHere();
  // Rights are restored so that the folder's content can be deleted again.
  fs::permissions(src / "closed", fs::perms::owner_all);
  const Folder* closed = c.disc()->subfolderNamed("closed");
  ASSERT_NE(closed, nullptr);
  // Root may list the folder despite its mode, so the check holds for other users alone.
  if (::geteuid() != 0) {
    EXPECT_TRUE(closed->files().empty());
  }
  EXPECT_EQ(c.disc()->files().size(), 0u);
}

}  // namespace
}  // namespace compilation
