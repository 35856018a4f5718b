// The unload journal: each writer's entry stands alone, and the single
// journal file of earlier versions is taken over.
#include "queue/engine/unload_journal.h"

#include <gtest/gtest.h>

#include "platform/core/files.h"
#include "queue/model/queue_folder.h"

namespace {

using kestrin::UnloadEntry;
using kestrin::UnloadJournal;
namespace fs = std::filesystem;

// Flattens what read() returns, in its order, so one comparison checks both order and content;
// mark and source are left out, so tests of those look at the entries themselves.
std::string entriesText(const fs::path& folder) {
  std::string text;
  for (const UnloadEntry& e : UnloadJournal::read(folder))
    text += e.drive + " " + std::to_string(e.doneWith) + " " + e.stateFile + ";";
  return text;
}

TEST(UnloadJournal, EachWritersEntryIsAddedReplacedAndRemovedAlone) {
  const fs::path folder = kestrin::QueueFolder::ensure("20240101000001");
  EXPECT_EQ(entriesText(folder), "");
  ASSERT_TRUE(UnloadJournal::add(folder, {"F:", 4, "Job.jif"}));
  ASSERT_TRUE(UnloadJournal::add(folder, {"E:", 3, "Job.jif"}));
  // The file name comes from the drive letter alone, so this write replaces the entry with 3 and
  // Job.jif.
  ASSERT_TRUE(UnloadJournal::add(folder, {"E:", 5, "Other.jif"}));
  // E: comes first although F: was added first, because read() goes through the letters from A to
  // Z.
  EXPECT_EQ(entriesText(folder), "E: 5 Other.jif;F: 4 Job.jif;");
  UnloadJournal::remove(folder, "E:");
  EXPECT_EQ(entriesText(folder), "F: 4 Job.jif;");
  UnloadJournal::remove(folder, "F:");
  EXPECT_EQ(entriesText(folder), "");
  // A tab separates the fields of a line, so add() refuses such a name before it writes anything.
  EXPECT_FALSE(UnloadJournal::add(folder, {"E\tF", 1, "Job.jif"}));
}

TEST(UnloadJournal, APrintersEntryKeepsItsNameAndMark) {
  const fs::path folder = kestrin::QueueFolder::ensure("20240101000001");
  const std::string printer = "Velmora Disc Printer (simulated)";
  ASSERT_TRUE(UnloadJournal::add(folder, {printer, 0, "Job.jif", UnloadEntry::kToPrint}));
  ASSERT_TRUE(UnloadJournal::add(folder, {"E:", 2, "Job.jif", UnloadEntry::kToPrint}));
  auto entries = UnloadJournal::read(folder);
  ASSERT_EQ(entries.size(), 2u);
  // Drives are read before printers, so the printer is at index 1 although it was added first.
  EXPECT_EQ(entries[1].drive, printer);
  EXPECT_EQ(entries[1].mark, UnloadEntry::kToPrint);
  ASSERT_TRUE(UnloadJournal::add(folder, {printer, 3, "Job.jif", UnloadEntry::kPrinted}));
  entries = UnloadJournal::read(folder);
  EXPECT_EQ(entries[1].doneWith, 3);
  EXPECT_EQ(entries[1].mark, UnloadEntry::kPrinted);
  EXPECT_EQ(entries[1].source, "");
  // A move into the printer not answered yet names the writer it comes from.
  ASSERT_TRUE(UnloadJournal::add(folder, {printer, 0, "Job.jif", UnloadEntry::kToPrint, "F:"}));
  entries = UnloadJournal::read(folder);
  EXPECT_EQ(entries[1].mark, UnloadEntry::kToPrint);
  EXPECT_EQ(entries[1].source, "F:");
  UnloadJournal::remove(folder, printer);
  EXPECT_EQ(entriesText(folder), "E: 2 Job.jif;");
}

TEST(UnloadJournal, TheSingleJournalOfEarlierVersionsIsTakenOver) {
  // The folder must hold no entry for E: here, as a file for E: would win over the old journal's
  // line.
  const fs::path folder = kestrin::QueueFolder::ensure("20240101000001");
  ASSERT_TRUE(
      plat::atomicReplace(folder / ".unloads", "E:\t3\tJob.jif\nnot a line\nF:\t7\tOther.jif\n"));
  // A writer's own file is newer than the old journal's line for it.
  ASSERT_TRUE(UnloadJournal::add(folder, {"F:", 8, "Other.jif"}));
  // This read does the takeover: E: has no file and gets one with 3, F: keeps its 8 over the old
  // 7, and the line without tabs is skipped.
  EXPECT_EQ(entriesText(folder), "E: 3 Job.jif;F: 8 Other.jif;");
  EXPECT_FALSE(fs::exists(folder / ".unloads"));
  // With the old journal still there, the next read would bring E: back.
  UnloadJournal::remove(folder, "E:");
  EXPECT_EQ(entriesText(folder), "F: 8 Other.jif;");
}

}  // namespace
