// Tests of the suite folders and the safe file operations.
#include "platform/core/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace plat;

namespace {

std::string contents(const fs::path& path) { return readFile(path).value_or("<unreadable>"); }

// Restores a folder's permissions when a test that locked it ends.
struct Permissions {
  fs::path folder;
  ~Permissions() { fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace); }
};

}  // namespace

TEST(core_files, FoldersFollowTheEnvironment) {
  EXPECT_EQ(documentsFolder(), fs::path(std::getenv("XDG_DOCUMENTS_DIR")));
  unsetenv("XDG_DOCUMENTS_DIR");
  EXPECT_EQ(documentsFolder(), fs::path(std::getenv("HOME")) / "Documents");

  EXPECT_EQ(configFolder(), fs::path(std::getenv("XDG_CONFIG_HOME")) / "velmora");
  EXPECT_TRUE(fs::is_directory(configFolder()));
  EXPECT_EQ(dataFolder(), fs::path(std::getenv("XDG_DATA_HOME")) / "velmora");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(configFolder(), fs::path(std::getenv("HOME")) / ".config/velmora");

  EXPECT_EQ(programPath().filename(), "core_files");
  EXPECT_EQ(programFolder(), programPath().parent_path());
}

TEST(core_files, RuntimeFolderIsPrivateAndRefusedWhenOpenToOthers) {
  const fs::path folder = runtimeFolder();
  ASSERT_FALSE(folder.empty());
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  ::chmod(folder.c_str(), 0777);
  EXPECT_TRUE(runtimeFolder().empty());
  ::chmod(folder.c_str(), 0700);
  EXPECT_EQ(runtimeFolder(), folder);

  // A symbolic link in its place is refused as well.
  fs::remove(folder);
  fs::create_directory_symlink(testenv::root(), folder);
  EXPECT_TRUE(runtimeFolder().empty());
}

// Many files replaced together: each whole, those that cannot be replaced
// named and left as they were, no temporary left behind.
TEST(core_files, AtomicReplaceAllReplacesEachWholeAndNamesTheFailures) {
  const fs::path folder = testenv::root() / "many";
  fs::create_directories(folder / "busy" / "inside");
  std::vector<FileBytes> files;
  for (int i = 0; i < 3; ++i) {
    const fs::path target = folder / ("job" + std::to_string(i) + ".jif");
    ASSERT_TRUE(atomicReplace(target, "old"));
    files.push_back({target, "new " + std::to_string(i)});
  }
  files.insert(files.begin() + 1, {folder / "busy", "data"});  // a folder's name: the rename fails
  files.push_back({testenv::root() / "no/such/folder/x", "y"});  // no temporary can be made
  std::vector<std::string> errors;
  EXPECT_EQ(atomicReplaceAll(files, &errors), (std::vector<std::size_t>{1, 4}));
  EXPECT_EQ(errors.size(), 2u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(contents(folder / ("job" + std::to_string(i) + ".jif")), "new " + std::to_string(i));
  EXPECT_TRUE(fs::is_directory(folder / "busy" / "inside"));
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"busy", "job0.jif", "job1.jif", "job2.jif"}));
  EXPECT_TRUE(atomicReplaceAll({}).empty());
}

TEST(core_files, AtomicReplaceWritesAndLeavesTheOldFileOnFailure) {
  const fs::path folder = testenv::root() / "jobs";
  fs::create_directories(folder);
  const fs::path target = folder / "job.txt";
  ASSERT_TRUE(atomicReplace(target, "first"));
  ASSERT_TRUE(atomicReplace(target, std::string("second\0bytes", 12)));
  EXPECT_EQ(contents(target), std::string("second\0bytes", 12));
  // A transient status replaces the file whole too, without the flush.
  ASSERT_TRUE(atomicReplace(target, "status", nullptr, Durability::InMemory));
  EXPECT_EQ(contents(target), "status");
  ASSERT_TRUE(atomicReplace(target, std::string("second\0bytes", 12)));

  // Mode of the replaced file is kept.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace);
  ASSERT_TRUE(atomicReplace(target, "third"));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  if (::geteuid() != 0) {  // root ignores folder permissions
    Permissions restore{folder};
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
    std::string error;
    EXPECT_FALSE(atomicReplace(target, "fourth", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(contents(target), "third");
  }
  // The rename itself failing (the target's name is taken by a folder) also
  // leaves what was there and removes the temporary.
  fs::create_directories(folder / "busy" / "inside");
  std::string renameError;
  EXPECT_FALSE(atomicReplace(folder / "busy", "data", &renameError));
  EXPECT_FALSE(renameError.empty());
  EXPECT_TRUE(fs::is_directory(folder / "busy" / "inside"));
  fs::remove_all(folder / "busy");

  // No temporary is left behind, on success or failure.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  EXPECT_EQ(names, std::set<std::string>{"job.txt"});

  std::string error;
  EXPECT_FALSE(atomicReplace(testenv::root() / "no/such/folder/x", "y", &error));
  EXPECT_FALSE(error.empty());
}

// Written piece by piece, the file appears under its name only at commit;
// a writer given up (an early return, a failed write) leaves nothing behind.
TEST(core_files, AtomicFileWriterShowsTheFileOnlyWhenWhole) {
  const fs::path target = testenv::root() / "image.iso";
  {
    AtomicFileWriter writer(target);
    ASSERT_TRUE(writer.isOpen()) << writer.error();
    ASSERT_TRUE(writer.write("part one, "));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::exists(writer.temporary()));
    ASSERT_TRUE(writer.write("part two"));
    ASSERT_TRUE(writer.commit()) << writer.error();
    EXPECT_FALSE(fs::exists(writer.temporary()));
  }
  EXPECT_EQ(*readFile(target), "part one, part two");
  fs::path temporary;
  {
    AtomicFileWriter abandoned(target);
    ASSERT_TRUE(abandoned.write("half"));
    temporary = abandoned.temporary();
  }
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_EQ(*readFile(target), "part one, part two");
  AtomicFileWriter nowhere(testenv::root() / "no/such/folder/x");
  EXPECT_FALSE(nowhere.isOpen());
  EXPECT_FALSE(nowhere.write("y"));
  EXPECT_FALSE(nowhere.commit());
  EXPECT_NE(nowhere.error().find("cannot create"), std::string::npos);
}

// A writer killed before commit leaves its hidden temporary; once the
// writer is known to be gone, that temporary (and no other file) is removed.
TEST(core_files, UnfinishedWritesOfAKilledWriterAreRemoved) {
  const fs::path folder = testenv::root() / "saved";
  fs::create_directories(folder);
  const fs::path target = folder / "image.iso";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* killed = new AtomicFileWriter(target);  // never destroyed: the process dies
    ::_exit(killed->write("half an image") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::set<std::string> kept{"image.iso", ".image.iso.notes", ".image.iso2.abcdefghij.tmp",
                                   ".image.iso.short.tmp"};
  for (const std::string& name : kept) std::ofstream(folder / name) << "x";
  std::set<std::string> before;
  for (const auto& entry : fs::directory_iterator(folder))
    before.insert(entry.path().filename().string());
  ASSERT_EQ(before.size(), kept.size() + 1);  // the killed writer's temporary

  EXPECT_EQ(removeUnfinishedWrites(target), 1);
  std::set<std::string> after;
  for (const auto& entry : fs::directory_iterator(folder))
    after.insert(entry.path().filename().string());
  EXPECT_EQ(after, kept);
  EXPECT_EQ(removeUnfinishedWrites(target), 0);
}

TEST(core_files, ExclusiveCreateNeverReplaces) {
  const fs::path target = testenv::root() / "claim";
  EXPECT_TRUE(exclusiveCreate(target, "mine"));
  std::string error;
  EXPECT_FALSE(exclusiveCreate(target, "theirs", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(contents(target), "mine");
}

TEST(core_files, MoveToFolderUniqueNeverOverwrites) {
  const fs::path from = testenv::root() / "from";
  const fs::path to = testenv::root() / "History";
  fs::create_directories(from);
  fs::create_directories(to);
  std::vector<fs::path> moved;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(atomicReplace(from / "job.a.txt", "copy" + std::to_string(i)));
    const auto result = moveToFolderUnique(from / "job.a.txt", to);
    ASSERT_TRUE(result.has_value());
    moved.push_back(*result);
  }
  EXPECT_EQ(moved,
            (std::vector<fs::path>{to / "job.a.txt", to / "job.a (2).txt", to / "job.a (3).txt"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(contents(moved[i]), "copy" + std::to_string(i));
  EXPECT_FALSE(fs::exists(from / "job.a.txt"));

  // A name without an extension, and a file already in its folder.
  ASSERT_TRUE(atomicReplace(from / "README", "r1"));
  ASSERT_TRUE(atomicReplace(to / "README", "r0"));
  EXPECT_EQ(moveToFolderUnique(from / "README", to), to / "README (2)");
  EXPECT_EQ(moveToFolderUnique(to / "README", to), to / "README");
  EXPECT_EQ(contents(to / "README"), "r0");

  std::string error;
  EXPECT_FALSE(moveToFolderUnique(from / "missing", to, &error).has_value());
  EXPECT_FALSE(error.empty());
}

TEST(core_files, ReadFileIsBoundedAndFreeSpaceIsReported) {
  const fs::path file = testenv::root() / "data.bin";
  ASSERT_TRUE(atomicReplace(file, std::string(1000, 'x')));
  EXPECT_EQ(readFile(file, 1000)->size(), 1000u);
  std::string error;
  EXPECT_FALSE(readFile(file, 999, &error).has_value());
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(readFile(testenv::root() / "none").has_value());
  EXPECT_FALSE(readFile(testenv::root()).has_value());

  const auto space = freeSpace(testenv::root());
  ASSERT_TRUE(space.has_value());
  EXPECT_GT(*space, 0u);
  EXPECT_FALSE(freeSpace(testenv::root() / "none").has_value());
}

// Blocks of zeros become holes and the bytes read back the same; a pipe
// takes the bytes as they are.
TEST(core_files, WritesKeepHolesWhereBlocksAreZeros) {
  const fs::path file = testenv::root() / "sparse.bin";
  const std::string bytes = "head" + std::string(1u << 20, '\0') + "tail";
  {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(writeKeepingHoles(fd, bytes.substr(0, 1000)));  // pieces of any size
    EXPECT_TRUE(writeKeepingHoles(fd, bytes.substr(1000)));
    ::close(fd);
  }
  EXPECT_EQ(contents(file), bytes);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_LT(st.st_blocks * 512, 64 * 1024);

  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  EXPECT_TRUE(writeKeepingHoles(pipe[1], std::string(8192, '\0')));
  ::close(pipe[1]);
  char buffer[16384];
  EXPECT_EQ(::read(pipe[0], buffer, sizeof buffer), 8192);
  ::close(pipe[0]);
}
