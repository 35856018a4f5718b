// The registry's store file: a damaged file is moved aside, never written
// over, and a store that cannot be opened makes calls fail with a reason.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using plat::RegistryKey;
using plat::RegRoot;

namespace {

// Puts an unusable or foreign file where the registry store belongs, then checks what opening the
// store does with it. Most tests take one path: write the file, keep its bytes, run
// expectWorkingStore with stderr captured, and expect asideFiles to find a single renamed file
// beside the store with those same bytes. The file must be in place before the first registry
// call, since opening is what finds it. The other tests cover a path that cannot be opened at all,
// and the journal mode and permissions of a good store.
std::vector<fs::path> asideFiles() {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(plat::registryPath().parent_path())) {
    if (entry.path().filename().string().starts_with("registry.db.corrupt-")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

using testenv::writeBytes;

// A store that works after the damaged file was found: values can be written
// and read back.
void expectWorkingStore() {
  // Opening is asked for on its own first, so that a failure here is not mistaken for a failure to
  // create a key.
  EXPECT_TRUE(plat::openRegistryStore()) << plat::registryError();
  const auto key = RegistryKey::create(RegRoot::CurrentUser, "SOFTWARE\\Velmora Systems");
  // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
  ASSERT_TRUE(key) << plat::registryError();
  ASSERT_TRUE(key->setDword("Debug", 1));
  EXPECT_EQ(key->getDword("Debug"), 1u);
}

}  // namespace

TEST(RegistryStore, AFileThatIsNoDatabaseIsMovedAsideWhole) {
  const fs::path store = plat::registryPath();
  std::string garbage;
  // About 4900 bytes of text without SQLite's header, so the file fails as a database from its
  // first bytes.
  for (int i = 0; i < 200; ++i) garbage += plat::numbered("not a registry, line ", i) + "\n";
  writeBytes(store, garbage);

  testing::internal::CaptureStderr();
  expectWorkingStore();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("moved to"), std::string::npos) << err;

  const auto aside = asideFiles();
  // Exactly one file: the calls that follow the first opening must not move the new store aside as
  // well.
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(plat::readFile(aside[0]), garbage);  // kept byte for byte
}

TEST(RegistryStore, ADatabaseWithDamagedPagesIsMovedAside) {
  const fs::path store = plat::registryPath();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    // The page size has to be set before the first table, while the database is still empty. 400
    // rows of 200 bytes make about 80000 bytes, or some 20 pages, so the pages damaged below are
    // in use.
    ASSERT_EQ(
        sqlite3_exec(db,
                     "PRAGMA page_size=4096; CREATE TABLE t(x); "
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400) "
                     "INSERT INTO t SELECT randomblob(200) FROM n;",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
  }
  const auto size = fs::file_size(store);
  ASSERT_GT(size, 4u * 4096u);
  {
    // Overwrite the second and third pages; the header page stays intact.
    std::fstream file(store, std::ios::in | std::ios::out | std::ios::binary);
    // Pages count from 1 and the first fills bytes 0 to 4095, so the junk covers bytes 4096 to
    // 12287. The stream is opened for input too because output alone would empty the file.
    file.seekp(4096);
    const std::string junk(2 * 4096, '\x5a');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  const auto damaged = plat::readFile(store);

  testing::internal::CaptureStderr();
  expectWorkingStore();
  // The capture only keeps the message out of the test's output; its text is not checked here.
  testing::internal::GetCapturedStderr();

  const auto aside = asideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(plat::readFile(aside[0]), damaged);
}

// A sound SQLite file of another schema (another program's tables, or
// tables of the registry's names with other columns) stops no program: it
// is moved aside whole, and stderr says so.
struct ForeignSchema {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* schema;
  // A part of the message that stderr must contain.
  const char* reason;
};

class RegistryForeignStore : public ::testing::TestWithParam<ForeignSchema> {};

TEST_P(RegistryForeignStore, IsMovedAsideWholeAndSaidSo) {
  const fs::path store = plat::registryPath();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, GetParam().schema, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // Read after the connection is closed, so these are the finished file's bytes.
  const auto foreign = plat::readFile(store);

  testing::internal::CaptureStderr();
  expectWorkingStore();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("was not a registry store"), std::string::npos) << err;
  EXPECT_NE(err.find(GetParam().reason), std::string::npos) << err;

  const auto aside = asideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(plat::readFile(aside[0]), foreign);
  // The message must also say where the file went, so that its owner can find it.
  EXPECT_NE(err.find(aside[0].string()), std::string::npos) << err;
}

// The first case has a table the registry does not know. The second has tables with the expected
// names, which a check of names alone would accept.
INSTANTIATE_TEST_SUITE_P(
    Schemas, RegistryForeignStore,
    ::testing::Values(
        ForeignSchema{"OtherTables",
                      "CREATE TABLE songs(title TEXT, artist TEXT); INSERT INTO songs "
                      "VALUES('a', 'b');",
                      "tables that are not the registry's: songs"},
        ForeignSchema{"OtherColumns",
                      "CREATE TABLE keys(x); CREATE TABLE vals(y); INSERT INTO keys VALUES(1);",
                      "its table keys has other columns"}),
    [](const ::testing::TestParamInfo<ForeignSchema>& info) { return info.param.name; });

TEST(RegistryStore, AStoreThatCannotBeOpenedIsLeftAloneAndCallsFail) {
  // A folder where the file should be: not a damaged store, just unusable.
  const fs::path store = plat::registryPath();
  fs::create_directories(store);
  // A file inside shows afterwards that the folder was neither moved nor emptied.
  writeBytes(store / "keep", "mine");

  EXPECT_FALSE(plat::openRegistryStore());
  EXPECT_NE(plat::registryError().find(store.string()), std::string::npos) << plat::registryError();
  EXPECT_FALSE(RegistryKey::create(RegRoot::CurrentUser, "SOFTWARE"));
  EXPECT_NE(plat::registryError().find("registry"), std::string::npos) << plat::registryError();
  // Even the root, which needs no key to exist, cannot be opened without a store.
  EXPECT_FALSE(RegistryKey::open(RegRoot::CurrentUser, ""));
  EXPECT_TRUE(asideFiles().empty());
  EXPECT_EQ(plat::readFile(store / "keep"), "mine");
}

TEST(RegistryStore, TheStoreIsInWalModeAndPrivateToItsUser) {
  // The store has to exist first, because the read-only connection below does not create one. WAL
  // mode is kept in the database file, so a second connection can see it.
  expectWorkingStore();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(plat::registryPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))), "wal");
  sqlite3_finalize(statement);
  sqlite3_close(db);
  // Only the bits for other users are tested, not those of the group.
  EXPECT_EQ(fs::status(plat::registryPath()).permissions() & fs::perms::others_all,
            fs::perms::none);
}
