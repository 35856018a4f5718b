// Reading a data job into settings and a disc tree.
#include "tools/trimbel/disc_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <tuple>

#include "devices/burnlib/image/tree.h"
#include "platform/core/files.h"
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

// Reads the lines into `job`; a fresh job is also read from a job file of
// those lines, line by line as the burner reads it, which must come out the
// same, settings given after the DATA lines included.
trimbel::LoadResult load(std::vector<jobfile::Line> lines, DataJob& job) {
  const bool fresh = job.root.children.empty();
  const auto r = trimbel::loadContent(lines, job);
  if (!fresh) return r;
  std::string text;
  for (const auto& line : lines) text += line.key + "=" + line.value + "\r\n";
  const auto path = testenv::root() / "streamed.ovj";
  EXPECT_TRUE(plat::atomicReplace(path, text));
  DataJob streamed;
  const auto s = trimbel::loadContentFromFile(path, streamed);
  EXPECT_EQ(s.ok, r.ok);
  EXPECT_EQ(s.error, r.error);
  EXPECT_EQ(shape(streamed.root), shape(job.root));
  EXPECT_EQ(streamed.label, job.label);
  EXPECT_EQ(streamed.fileSystem, job.fileSystem);
  EXPECT_EQ(streamed.discClass, job.discClass);
  EXPECT_EQ(std::tie(streamed.testWrite, streamed.realWrite, streamed.verify),
            std::tie(job.testWrite, job.realWrite, job.verify));
  EXPECT_EQ(streamed.skipped, job.skipped);
  return r;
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
  fs::remove(fifo);  // a repeated run finds the one before
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::vector<jobfile::Line> lines;
    const char* error;
  } cases[] = {
      {"missing", {{"DATA", "m.txt</nonexistent/m.txt"}}, "does not exist"},
      {"fifo", {{"DATA", "p<" + fifo.string()}}, "is a FIFO"},
      {"device", {{"DATA", "n<" + std::string("/dev/null")}}, "is a character device"},
      {"folder", {{"DATA", "docs<" + a.parent_path().string()}}, "the source is a folder"},
      {"/proc file", {{"DATA", "version<" + std::string("/proc/version")}},
       "does not hold the size it reports"},
      {"dot dot", {{"DATA", "../a.txt<" + a.string()}}, "[../a.txt] holds the name \"..\""},
      {"a TAB", {{"DATA", "a\tb/a.txt<" + a.string()}}, "[a\\x09b/a.txt] holds a control"},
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

// A disc path nests at most as deep as an image holds; a path 30,000 folders
// deep is refused without building (or later tearing down) a deep tree.
TEST(TrimbelJob, DiscPathsDeeperThanADiscHoldsAreRefused) {
  const auto a = source("a.txt");
  const auto path = [](int folders) {
    std::string p;
    for (int i = 0; i < folders; ++i) p += "d\\";
    return p;
  };
  const int max = burn::image::kMaxFolderDepth;
  for (const auto& line : {jobfile::Line{"DATA", path(30000) + "a.txt<" + a.string()},
                           jobfile::Line{"DATA", path(max + 1) + "a.txt<" + a.string()},
                           jobfile::Line{"DATA", path(max + 1)}}) {
    DataJob job;
    const auto r = load({line}, job);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("folders deep"), std::string::npos) << r.error;
  }
  DataJob job;
  ASSERT_TRUE(load({{"DATA", path(max) + "a.txt<" + a.string()}}, job).ok);
  EXPECT_EQ(trimbel::countEntries(job.root), static_cast<std::size_t>(max) + 1);
}

// Many lines land where placing them one by one would put them: folders in
// the job's order before the files, files by name (equal names in the job's
// order), in a folder that already held entries as well.
TEST(TrimbelJob, ManyLinesKeepTheBurnersOrder) {
  const auto a = source("a.txt");
  std::vector<jobfile::Line> lines{{"DATA", "top/m<" + a.string()}};
  for (int i = 5000; i-- > 0;)
    lines.push_back({"DATA", "top/f" + std::to_string(i) + "<" + a.string()});
  lines.push_back({"DATA", "top/sub"});
  lines.push_back({"DATA", "top/F10<" + a.string()});
  DataJob job;
  ASSERT_TRUE(load(lines, job).ok);
  ASSERT_TRUE(load({{"DATA", "top/aaa<" + a.string()}, {"DATA", "top/zz"}}, job).ok);
  const auto& kids = job.root.children.at(0)->children;
  ASSERT_EQ(kids.size(), 5005u);
  EXPECT_EQ(plat::utf16ToUtf8(kids[0]->name), "sub");
  EXPECT_EQ(plat::utf16ToUtf8(kids[1]->name), "zz");
  EXPECT_EQ(plat::utf16ToUtf8(kids[2]->name), "aaa");
  for (std::size_t i = 3; i + 1 < kids.size(); ++i)
    EXPECT_FALSE(trimbel::sortsBefore(kids[i + 1]->name, kids[i]->name)) << i;
  // "f10" came before "F10" in the job: equal names keep that order.
  const auto f10 =
      std::find_if(kids.begin(), kids.end(), [](const auto& k) { return k->name == u"f10"; });
  ASSERT_NE(f10, kids.end());
  EXPECT_EQ((*(f10 + 1))->name, u"F10");
}
