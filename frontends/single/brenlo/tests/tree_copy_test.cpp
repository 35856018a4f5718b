// The tree copy on a fixture that holds what a disc's tree must never make
// it do: a link to "/", a FIFO, a read-only file and folder, and a sparse
// 5 GB file. Regular files and folders arrive, the rest is skipped and
// logged, nothing hangs, and holes stay holes.
#include "frontends/single/brenlo/tree_copy.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <map>
#include <optional>

#include "tests/support/disc_fixtures.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using brenlo::CopyTree;
using brenlo::TreeCopy;

namespace {

constexpr std::uint64_t kSparse = 5ull << 30;

struct Fixture {
  fs::path source = testenv::root() / "disc";
  fs::path target = testenv::root() / "copy";
  Fixture() {
    testenv::smallTree(source, 1);
    fs::create_directory_symlink("/", source / "root-link");
    ::mkfifo((source / "fifo").c_str(), 0644);
    std::ofstream(source / "docs" / "read-only.txt") << "keep me";
    fs::permissions(source / "docs" / "read-only.txt", fs::perms::owner_read);
    {
      std::ofstream sparse(source / "sparse.bin");
      sparse << "start";
    }
    fs::resize_file(source / "sparse.bin", kSparse);
    fs::create_directories(target);
  }
  ~Fixture() {
    std::error_code ec;
    fs::permissions(source / "docs" / "read-only.txt", fs::perms::owner_all, ec);
  }
};

// A copy run in a child process whose files may grow to 256 KiB: past that
// a write fails with EFBIG (`fileTooLarge` SIG_IGN, as on a full disk) or the
// signal kills the child (SIG_DFL, a copy killed mid-file).
struct LimitedCopy {
  pid_t child = -1;
  std::optional<int> status;  // the child's wait status; nothing: it never ended
};
LimitedCopy copyWithFileSizeLimit(const TreeCopy& copy, sighandler_t fileTooLarge) {
  LimitedCopy run;
  run.child = ::fork();
  if (run.child == 0) {
    ::signal(SIGXFSZ, fileTooLarge);
    const rlimit limit{256 << 10, 256 << 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(CopyTree(copy) ? 0 : 1);
  }
  int status = 0;
  if (run.child > 0 &&
      testenv::waitFor([&] { return ::waitpid(run.child, &status, WNOHANG) == run.child; },
                       std::chrono::seconds(60)))
    run.status = status;
  return run;
}

}  // namespace

TEST(TreeCopy, CopiesFoldersAndRegularFilesOnlyAndKeepsHoles) {
  Fixture f;
  std::atomic<bool> cancelled{false};
  std::atomic<std::uint64_t> copied{0};
  std::vector<std::string> lines;
  const TreeCopy copy{f.source, f.target,
                      true,     &cancelled,
                      &copied,  [&](const std::string& line) { lines.push_back(line); }};
  EXPECT_TRUE(CopyTree(copy));
  // diff -r over what was copied: the regular files and folders agree.
  for (const char* file : {"readme.txt", "docs/data.bin", "docs/read-only.txt"})
    EXPECT_EQ(testenv::fileBytes(f.target / file), testenv::fileBytes(f.source / file)) << file;
  const auto diff =
      testenv::run("/usr/bin/diff", {"-r", "--exclude=fifo", "--exclude=root-link",
                                     "--exclude=sparse.bin", f.source.string(), f.target.string()});
  EXPECT_EQ(diff.exitCode, 0) << diff.out;
  EXPECT_FALSE(fs::exists(fs::symlink_status(f.target / "root-link")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(f.target / "fifo")));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("Skipped"); }),
            2);
  EXPECT_EQ(fs::status(f.target / "docs" / "read-only.txt").permissions(), fs::perms::owner_read);
  EXPECT_EQ(fs::file_size(f.target / "sparse.bin"), kSparse);
  struct stat st {};
  ASSERT_EQ(::stat((f.target / "sparse.bin").c_str(), &st), 0);
  EXPECT_LT(std::uint64_t(st.st_blocks) * 512, 1ull << 20);  // still sparse
  EXPECT_EQ(testenv::fileBytes(f.target / "readme.txt"), "disc 1\n");
  EXPECT_LT(copied.load(), 1ull << 20);  // holes are not read
}

TEST(TreeCopy, AFileThatExistsFailsTheCopyAndCancelStopsIt) {
  Fixture f;
  std::ofstream(f.target / "readme.txt") << "the user's own";
  std::vector<std::string> lines;
  TreeCopy copy{f.source, f.target, true,
                nullptr,  nullptr,  [&](const std::string& line) { lines.push_back(line); }};
  EXPECT_FALSE(CopyTree(copy));
  EXPECT_EQ(testenv::fileBytes(f.target / "readme.txt"), "the user's own");
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "File Copy Error :" + (f.source / "readme.txt").string()),
            lines.end());
  EXPECT_TRUE(fs::exists(f.target / "docs" / "data.bin"));  // the copy went on
  // Overwriting allowed: the files are replaced, the read-only copy made
  // above too (a whole copy takes its name by rename).
  copy.failIfExists = false;
  EXPECT_TRUE(CopyTree(copy));
  EXPECT_EQ(testenv::fileBytes(f.target / "readme.txt"), "disc 1\n");
  std::atomic<bool> cancelled{true};
  copy.cancelled = &cancelled;
  EXPECT_FALSE(CopyTree(copy));
}

// "Overwrite existing files" onto a disk that fills up during the copy: the
// copy fails and the file it was to replace is still the user's, whole (the
// copy runs in a child whose file size limit, with SIGXFSZ ignored, makes
// writes past 256 KiB fail with EFBIG as a full disk would).
TEST(TreeCopy, ACopyThatFailsLeavesTheFileItWasToReplaceWhole) {
  const fs::path source = testenv::root() / "disc", target = testenv::root() / "copy";
  fs::create_directories(source);
  fs::create_directories(target);
  testenv::writeBytes(source / "big.bin", std::string(1 << 20, 'n'));
  testenv::writeBytes(source / "small.txt", "new small");
  const std::string old(100 << 10, 'o');
  testenv::writeBytes(target / "big.bin", old);
  testenv::writeBytes(target / "small.txt", "old small");

  const LimitedCopy run = copyWithFileSizeLimit({source, target, false, nullptr, nullptr, {}}, SIG_IGN);
  ASSERT_GT(run.child, 0);
  ASSERT_TRUE(run.status) << "the copy never ended";
  ASSERT_TRUE(WIFEXITED(*run.status));
  EXPECT_EQ(WEXITSTATUS(*run.status), 1) << "the copy past the limit failed";
  EXPECT_EQ(testenv::fileBytes(target / "big.bin"), old);
  EXPECT_EQ(testenv::fileBytes(target / "small.txt"), "new small");  // a whole copy replaces
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(target))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"big.bin", "small.txt"})) << "no temporary is left";
}

// A disc's set-id, sticky and group or world write bits never reach the
// user's folders; the owner's bits stay.
TEST(TreeCopy, CopiesCarryNoSetIdBitsAndNoWriteForGroupOrOthers) {
  const fs::path source = testenv::root() / "disc", target = testenv::root() / "copy";
  fs::create_directories(target);
  const std::pair<const char*, fs::perms> folders[] = {{"shared", static_cast<fs::perms>(01777)},
                                                       {"open", static_cast<fs::perms>(0777)}};
  const std::pair<const char*, fs::perms> files[] = {{"setuid", static_cast<fs::perms>(04755)},
                                                     {"setgid", static_cast<fs::perms>(02775)},
                                                     {"world", static_cast<fs::perms>(0666)},
                                                     {"private", static_cast<fs::perms>(0600)},
                                                     {"tool", static_cast<fs::perms>(0750)}};
  const std::map<std::string, fs::perms> expected = {
      {"shared", static_cast<fs::perms>(0755)}, {"open", static_cast<fs::perms>(0755)},
      {"setuid", static_cast<fs::perms>(0755)}, {"setgid", static_cast<fs::perms>(0755)},
      {"world", static_cast<fs::perms>(0644)},  {"private", static_cast<fs::perms>(0600)},
      {"tool", static_cast<fs::perms>(0750)}};
  for (const auto& [name, mode] : folders) {
    fs::create_directories(source / name);
    ::chmod((source / name).c_str(), static_cast<mode_t>(mode));
  }
  for (const auto& [name, mode] : files) {
    testenv::writeBytes(source / name, name);
    ::chmod((source / name).c_str(), static_cast<mode_t>(mode));
  }
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "over the first copy" : "new");
    ASSERT_TRUE(CopyTree({source, target, !replace, nullptr, nullptr, {}}));
    for (const auto& [name, mode] : expected)
      EXPECT_EQ(fs::status(target / name).permissions(), mode) << name;
  }
}

TEST(TreeCopy, ATargetInsideTheSourceIsNotCopiedIntoItself) {
  const fs::path source = testenv::smallTree(testenv::root() / "tree", 1);
  const fs::path target = source / "copy";
  fs::create_directories(target);
  std::vector<std::string> lines;
  EXPECT_TRUE(CopyTree({source, target, true, nullptr, nullptr,
                        [&](const std::string& line) { lines.push_back(line); }}));
  EXPECT_TRUE(fs::exists(target / "docs" / "data.bin"));
  EXPECT_FALSE(fs::exists(target / "copy"));
  EXPECT_EQ(lines, (std::vector<std::string>{"Skipped (the copy itself): " + target.string()}));
}

TEST(TreeCopy, DeletingADiscFolderEmptiesReadOnlyPartsAndFollowsNoLink) {
  const fs::path outside = testenv::root() / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "keep.txt") << "keep";
  const fs::path folder = testenv::root() / "Disc(1)";
  fs::create_directories(folder / "locked");
  std::ofstream(folder / "locked" / "file.txt") << "x";
  fs::permissions(folder / "locked" / "file.txt", fs::perms::owner_read);
  fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_directory_symlink(outside, folder / "link");
  brenlo::DeleteDiscFolder(folder);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST(TreeCopy, ProgressIsBoundedWhateverTheSize) {
  EXPECT_EQ(brenlo::copyPercent(0, 0), 0);
  EXPECT_EQ(brenlo::copyPercent(5, 0), 0);
  EXPECT_EQ(brenlo::copyPercent(512 * 1024, 1024 * 1024), 50);
  EXPECT_EQ(brenlo::copyPercent(3 << 20, 1 << 20), 100);  // more than the disc said
}

// A copy killed mid-file (here by the file-size limit's signal, at a chosen
// size) leaves its temporary in the user's folder; the next run removes it,
// and only it: the files already whole stay.
TEST(TreeCopy, TheNextRunRemovesTheTemporaryACopyKilledMidFileLeft) {
  const fs::path source = testenv::root() / "disc", target = testenv::root() / "copy";
  fs::create_directories(source / "sub");
  fs::create_directories(target);
  testenv::writeBytes(source / "sub" / "big.bin", std::string(1 << 20, 'n'));
  testenv::writeBytes(target / "mine.txt", "the user's own");

  const LimitedCopy run = copyWithFileSizeLimit({source, target, true, nullptr, nullptr, {}}, SIG_DFL);
  ASSERT_GT(run.child, 0);
  ASSERT_TRUE(run.status) << "the copy never ended";
  ASSERT_TRUE(WIFSIGNALED(*run.status)) << "killed mid-file";
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(target / "sub")) left.push_back(entry.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].filename().string().starts_with(".brenlo-copy-" + std::to_string(run.child)));

  EXPECT_EQ(brenlo::RemoveCopiesOfEndedRuns(), left);
  EXPECT_TRUE(fs::is_empty(target / "sub"));
  EXPECT_EQ(testenv::fileBytes(target / "mine.txt"), "the user's own");
}
