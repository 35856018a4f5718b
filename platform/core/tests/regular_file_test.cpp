// Tests of the regular-file check: a FIFO, a device or a folder is refused
// without the reader ever blocking on it.
#include "platform/core/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/core/files.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace plat;

// Makes real files, links, FIFOs and folders under the test root and asks the path checks about
// them, then tests writing to and closing a pipe. A link counts as what it points to, for
// acceptance and refusal alike. isRegularFile and openRegularFile get the same paths and must
// agree on the verdict and on the reason they give.
TEST(core_regular_file, OnlyRegularFilesAndLinksToThemAreTakenAndOpened) {
  const fs::path dir = testenv::root() / "named";
  fs::create_directories(dir);
  ASSERT_TRUE(atomicReplace(dir / "plain.txt", "text"));
  fs::create_symlink(dir / "plain.txt", dir / "link.txt");
  // No test opens the other end of this FIFO, so a plain blocking open for reading would hang
  // here.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink(dir / "pipe", dir / "link-to-pipe");

  for (const char* name : {"plain.txt", "link.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(isRegularFile(dir / name));
    const UniqueFd fd = openRegularFile(dir / name);
    ASSERT_TRUE(fd);
    char byte = 0;
    EXPECT_EQ(::read(fd.get(), &byte, 1), 1);  // a blocking descriptor that reads
  }

  const struct {
    fs::path path;
    const char* says;
  } refused[] = {
      {dir / "pipe", "is a FIFO"},
      {dir / "link-to-pipe", "is a FIFO"},
      {dir, "is a folder"},
      {"/dev/null", "is a character device"},
      {dir / "missing", "does not exist"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.path.string());
    std::string why;
    EXPECT_FALSE(isRegularFile(r.path, &why));
    EXPECT_NE(why.find(r.says), std::string::npos) << why;
    // Emptied so that the next check cannot pass on the reason left by the one before.
    why.clear();
    EXPECT_FALSE(openRegularFile(r.path, &why));
    EXPECT_NE(why.find(r.says), std::string::npos) << why;
    // The readers built on it refuse the same paths, and never block on them.
    EXPECT_FALSE(readFile(r.path).has_value());
  }
}

TEST(core_regular_file, OnlyExecutableRegularFilesCountAsPrograms) {
  const fs::path dir = testenv::root() / "programs";
  fs::create_directories(dir / "folder");
  // The stream is a temporary that closes at the end of its statement, so the content is written
  // before the permissions change.
  const auto make = [&](const char* name, fs::perms perms) {
    std::ofstream(dir / name) << "#!/bin/sh\n";
    fs::permissions(dir / name, perms);
    return dir / name;
  };
  const fs::path program = make("program", fs::perms::owner_all);
  const fs::path text = make("text", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(program, dir / "link");
  ::mkfifo((dir / "fifo").c_str(), 0700);
  EXPECT_TRUE(plat::isExecutableFile(program));
  EXPECT_TRUE(plat::isExecutableFile(dir / "link"));
  // The text file differs from the program only in its mode. The FIFO is made with execute
  // permission, so its type has to be what refuses it.
  for (const fs::path& refused :
       {text, dir / "folder", dir / "fifo", dir / "missing", fs::path()}) {
    EXPECT_FALSE(plat::isExecutableFile(refused)) << refused;
  }
}

TEST(core_regular_file, AllBytesAreWrittenAndAClosedDescriptorClosesOnce) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  plat::UniqueFd reader(ends[0]), writer(ends[1]);
  // Must fit into the pipe's buffer: nothing reads until the last line, and a write beyond the
  // buffer would block for good.
  const std::string bytes(3000, 'x');
  EXPECT_TRUE(plat::writeAll(writer.get(), bytes));
  EXPECT_TRUE(writer.close());
  EXPECT_TRUE(writer.close());  // nothing left to close
  EXPECT_FALSE(writer);
  // ends[1] still holds the old number, so nothing may open a descriptor between the close and
  // this line, or the number could be in use again.
  EXPECT_FALSE(plat::writeAll(ends[1], "y"));  // a closed descriptor takes nothing
  std::string read(4000, '\0');
  EXPECT_EQ(::read(reader.get(), read.data(), read.size()), 3000);
}
