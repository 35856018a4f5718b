// Reading a data job into settings and a disc tree.
#include "tools/trimbel/disc_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/core/text.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using trimbel::DataJob;

namespace {

fs::path source(const std::string& name) {
  const auto path = testenv::root() / "src" / name;
  fs::create_directories(path.parent_path());
  std::ofstream(path) << name;
  return path;
}

// The tree as "name[/]" in order, children in parentheses.
std::string shape(const trimbel::DiscNode& node) {
  std::string out;
  for (const auto& c : node.children) {
    if (!out.empty()) out += ' ';
    out += plat::utf16ToUtf8(c->name);
    if (c->folder) out += "/(" + shape(*c) + ")";
  }
  return out;
}

trimbel::LoadResult load(std::vector<jobfile::Line> lines, DataJob& job) {
  return trimbel::loadContent(lines, job);
}

}  // namespace

TEST(TrimbelJob, BuildsTheTreeInTheBurnersOrder) {
  const auto a = source("a.txt"), b = source("b.txt"), big = source("A.txt");
  DataJob job;
  const auto r = load({{"DATA", "\\docs\\a.txt<" + a.string()},
                       {"DATA", "b.txt<" + b.string()},
                       {"DATA", "A.txt<" + big.string()},
                       {"DATA", "zeta"},
                       {"FILE", "alpha/x.txt<" + a.string()},
                       {"DATA", "b.txt<" + a.string()}},  // a second line keeps the first source
                      job);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(shape(job.root), "docs/(a.txt) zeta/() alpha/(x.txt) A.txt b.txt");
  EXPECT_EQ(job.root.children.back()->source, b);
}

TEST(TrimbelJob, SettingsAndTheLinesThatNoLongerEndTheJob) {
  const auto a = source("a.txt");
  DataJob job;
  const auto r = load({{"LABEL", ""},  // an empty value keeps the default label, reading goes on
                       {"DATA", "x=y.txt<" + source("x=y.txt").string()},
                       {"OPTION", "emulateburn"},
                       {"option", "VERIFY"},  // keys are exact
                       {"FILESYSTEM", "iso9660 joliet"},
                       {"DISC", "BD DL"},
                       {"SPEED", "8x"},
                       {"PUBLISHER", "p"},
                       {"UNKNOWN", "x"},
                       {"", "=DATA=after.txt<" + a.string()}},  // leading '=' skipped
                      job);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(job.label, u"My disc");
  EXPECT_EQ(shape(job.root), "after.txt x=y.txt");
  EXPECT_TRUE(job.testWrite);
  EXPECT_TRUE(job.realWrite);
  EXPECT_FALSE(job.verify);
  EXPECT_EQ(job.fileSystem, trimbel::kJoliet);
  EXPECT_EQ(job.discClass, 4);

  struct Fs {
    const char* value;
    int code;
  } table[] = {
      {"ISO9660 LEVEL 1", 0}, {"ISO9660 LEVEL 2", 1}, {"ISO9660", 1}, {"UDF", 3}, {"FAT", 3}};
  for (const auto& t : table) {
    DataJob j;
    ASSERT_TRUE(load({{"FILESYSTEM", t.value}}, j).ok);
    EXPECT_EQ(j.fileSystem, t.code) << t.value;
  }
}

TEST(TrimbelJob, EntriesThatCannotGoOnTheDiscAreReported) {
  const auto a = source("a.txt");
  const auto fifo = testenv::root() / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::vector<jobfile::Line> lines;
    const char* error;
  } cases[] = {
      {"missing", {{"DATA", "m.txt</nonexistent/m.txt"}}, "does not exist"},
      {"fifo", {{"DATA", "p<" + fifo.string()}}, "not a regular file"},
      {"device", {{"DATA", "n<" + std::string("/dev/null")}}, "not a regular file"},
      {"dot dot", {{"DATA", "../a.txt<" + a.string()}}, "cannot be"},
      {"file as folder",
       {{"DATA", "a.txt<" + a.string()}, {"DATA", "a.txt/b.txt<" + a.string()}},
       "where a folder must be"},
  };
  for (const auto& c : cases) {
    DataJob job;
    const auto r = load(c.lines, job);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
  }
  DataJob job;
  const auto r = load({{"OPTION", "IGNORE MISSING FILE"},
                       {"DATA", "m.txt</nonexistent/m.txt"},
                       {"DATA", "a.txt<" + a.string()}},
                      job);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(shape(job.root), "a.txt");
  EXPECT_EQ(job.skipped, std::vector<std::string>{"/nonexistent/m.txt"});
}
