// The notes of temporaries in outside folders: a writer killed mid-write has
// its temporaries removed by the next run of its program; a live writer's
// stay, and nothing but a noted temporary of an ended writer is ever
// removed.
#include "platform/core/temporary_notes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "platform/core/files.h"
#include "platform/core/process.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using plat::temporaryPrefix;

namespace {

void touch(const fs::path& file) { std::ofstream(file) << "part"; }

std::set<fs::path> notes() {
  std::set<fs::path> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(plat::dataFolder() / "temporary-notes", ec))
    found.insert(entry.path().filename());
  return found;
}

}  // namespace

TEST(TemporaryNotes, AKilledWritersTemporariesGoAtTheNextRunAndNothingElse) {
  const fs::path first = testenv::root() / "target" / "first";
  const fs::path last = testenv::root() / "target" / "last";
  fs::create_directories(first);
  fs::create_directories(last);
  // A writer that made temporaries in two folders, killed in the second.
  const pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    plat::TemporaryNote note("Notes");
    note.writesIn(first, "copy");
    note.writesIn(last, "copy");
    touch(last / (temporaryPrefix("copy", ::getpid()) + "a1B2c3"));
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string dead = temporaryPrefix("copy", killed);
  const fs::path left = last / (dead + "a1B2c3");
  ASSERT_TRUE(fs::exists(left));
  // What no note of a dead writer names exactly stays: another length,
  // another character, a folder, a link, a file of the user's, and the
  // folder the writer had left.
  const std::vector<fs::path> kept = {last / (dead + "a1B2c"), last / (dead + "a1B2c3d"),
                                      last / (dead + "a1B2c!"), last / "user.txt",
                                      first / (dead + "x1y2z3")};
  for (const fs::path& file : kept) touch(file);
  fs::create_directory(last / (dead + "folder"));
  fs::create_symlink(last / "user.txt", last / (dead + "link12"));
  // A live writer's temporary stays; a note whose prefix does not carry its
  // own process id, or of another program, names nothing.
  plat::TemporaryNote live("Notes");
  live.writesIn(last, "copy");
  const fs::path running = last / (temporaryPrefix("copy", ::getpid()) + "q9w8e7");
  touch(running);
  const fs::path notesFolder = plat::dataFolder() / "temporary-notes";
  const std::string forged = (last / temporaryPrefix("copy", ::getpid())).string() + '\0';
  ASSERT_TRUE(
      plat::atomicReplace(notesFolder / ("Notes-" + std::to_string(killed) + "-99"), forged));
  ASSERT_TRUE(plat::atomicReplace(notesFolder / ("Other-" + std::to_string(killed) + "-0"),
                                  (last / dead).string() + '\0'));
  const auto before = notes();
  ASSERT_EQ(before.size(), 4u);

  EXPECT_EQ(plat::removeTemporariesOfEndedRuns("Notes"), std::vector<fs::path>{left});
  EXPECT_FALSE(fs::exists(left));
  for (const fs::path& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
  EXPECT_TRUE(fs::is_directory(last / (dead + "folder")));
  EXPECT_TRUE(fs::is_symlink(last / (dead + "link12")));
  EXPECT_TRUE(fs::exists(running));
  // The ended writers' notes are gone; the live one's and the other
  // program's stay.
  const auto after = notes();
  EXPECT_EQ(after.size(), 2u);
  EXPECT_TRUE(after.count("Other-" + std::to_string(killed) + "-0"));
  EXPECT_TRUE(plat::removeTemporariesOfEndedRuns("Notes").empty());
}

TEST(TemporaryNotes, AWriterThatEndsTakesItsNoteWithIt) {
  {
    plat::TemporaryNote note("Notes");
    note.writesIn(testenv::root(), "image.iso");
    ASSERT_EQ(notes().size(), 1u);
  }
  EXPECT_TRUE(notes().empty());
  // A process id taken again by another program is no writer of this one.
  EXPECT_TRUE(plat::thisProgramRuns(::getpid()));
  EXPECT_FALSE(plat::thisProgramRuns(::getppid()));
}
