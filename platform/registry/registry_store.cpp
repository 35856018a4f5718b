// The registry's SQLite connection for this process (see registry_store.h).
#include "platform/registry/registry_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace plat::regstore {

namespace {

thread_local std::string t_error;

// How long one attempt waits for another process's write lock, and how many
// attempts a call makes before it fails.
constexpr int kBusyTimeoutMs = 3000;
constexpr int kAttempts = 4;
// How long opening waits for another process that is opening the store.
constexpr auto kOpenLockWait = std::chrono::seconds(20);

// A failed SQLite call inside a transaction.
struct DbError {
  int code;
  std::string message;
};

bool isBusy(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool isCorrupt(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

[[noreturn]] void fail(sqlite3* db, int code) {
  throw DbError{code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
}

// The exclusive lock that serialises opening (and rescuing) the store between
// processes; released when it goes out of scope.
class OpenLock {
 public:
  explicit OpenLock(const fs::path& file) {
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    const auto end = std::chrono::steady_clock::now() + kOpenLockWait;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  OpenLock(const OpenLock&) = delete;
  OpenLock& operator=(const OpenLock&) = delete;
  ~OpenLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the flock
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

void exec(sqlite3* db, const char* sql) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(db, rc);
}

constexpr const char* kSchema = R"sql(
BEGIN IMMEDIATE;
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER,
  name BLOB NOT NULL,
  folded BLOB NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS keys_by_parent ON keys(parent, folded);
CREATE TABLE IF NOT EXISTS vals(
  id INTEGER PRIMARY KEY,
  key INTEGER NOT NULL,
  folded BLOB NOT NULL,
  name BLOB NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS vals_by_key ON vals(key, folded);
INSERT OR IGNORE INTO keys(id, parent, name, folded) VALUES
  (1, NULL, CAST('HKEY_CURRENT_USER' AS BLOB), CAST('HKEY_CURRENT_USER' AS BLOB)),
  (2, NULL, CAST('HKEY_LOCAL_MACHINE' AS BLOB), CAST('HKEY_LOCAL_MACHINE' AS BLOB));
COMMIT;
)sql";

// Whether the file passes SQLite's quick integrity check. Throws on errors
// that say nothing about the file's state (busy, no permission).
bool passesCheck(sqlite3* db, std::string* reason) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  bool ok = false;
  if (rc == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(statement, 0);
    const std::string result = text ? reinterpret_cast<const char*>(text) : "";
    ok = result == "ok";
    if (!ok) *reason = result;
  } else if (isCorrupt(rc)) {
    *reason = sqlite3_errmsg(db);
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_ROW && !isCorrupt(rc)) fail(db, rc);
  return ok;
}

// The texts of the first column of every row `sql` gives.
std::vector<std::string> column(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  if (rc != SQLITE_OK) fail(db, rc);
  std::vector<std::string> values;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(statement, 0);
    values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) fail(db, rc);
  return values;
}

// Why a file SQLite reads well is still no registry store: tables that are
// not the registry's, or the registry's tables with other columns. Empty for
// a store of ours and for an empty database (a store still to be made).
// Throws as passesCheck() does.
std::string foreignSchema(sqlite3* db) {
  static const std::map<std::string, std::vector<std::string>> kTables = {
      {"keys", {"id", "parent", "name", "folded"}},
      {"vals", {"id", "key", "folded", "name", "type", "data"}}};
  const std::vector<std::string> tables =
      column(db,
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
             "ESCAPE '\\' ORDER BY name");
  if (tables.empty()) return {};
  std::string others;
  for (const std::string& table : tables)
    if (!kTables.count(table)) others += (others.empty() ? "" : ", ") + table;
  if (!others.empty()) return "it holds tables that are not the registry's: " + others;
  for (const auto& [table, columns] : kTables) {
    if (std::find(tables.begin(), tables.end(), table) == tables.end())
      return "its table " + table + " is missing";
    if (column(db, "SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid") != columns)
      return "its table " + table + " has other columns than the registry's";
  }
  return {};
}

std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Renames the damaged store and its -wal and -shm files aside under a name no
// file has yet. Returns the new name of the store, or empty on failure.
fs::path moveAside(const fs::path& store) {
  const std::string base = store.string() + ".corrupt-" + timeStamp();
  fs::path target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec) || fs::exists(target.string() + "-wal", ec); ++n) {
    target = base + plat::numbered("-", n);
  }
  fs::rename(store, target, ec);
  if (ec) return {};
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path side = store.string() + suffix;
    if (fs::exists(side, ec)) fs::rename(side, target.string() + suffix, ec);
  }
  return target;
}

class Store {
 public:
  ~Store() { close(); }

  bool run(Mode mode, const std::function<bool(Connection&)>& body) {
    std::lock_guard lock(mutex_);
    // The store follows the environment: a process whose configuration
    // folder changed (a test giving each case its own folders) opens the
    // store of the new folder.
    if (db_ && plat::configFolderPath() / "registry.db" != openedPath_) close();
    if (!db_ && !open()) return false;
    std::string lastMessage;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      bool begun = false;
      try {
        Query(statement(mode == Mode::Write ? "BEGIN IMMEDIATE" : "BEGIN")).step();
        begun = true;
        Connection connection(db_);
        const bool ok = body(connection);
        if (!ok) {
          Query(statement("ROLLBACK")).step();
          return false;
        }
        Query(statement("COMMIT")).step();
        return true;
      } catch (const DbError& error) {
        if (begun && !sqlite3_get_autocommit(db_)) {
          sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        lastMessage = error.message;
        if (!isBusy(error.code)) {
          setError(isCorrupt(error.code) ? "the registry store is damaged: " + error.message
                                         : "registry store: " + error.message);
          return false;
        }
      }
    }
    setError("the registry store stayed busy: " + lastMessage);
    return false;
  }

  sqlite3_stmt* statement(const char* sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) fail(db_, rc);
    statements_.emplace(sql, statement);
    return statement;
  }

 private:
  bool open() {
    const fs::path store = registryPath();
    if (store.empty()) {
      setError("the registry store has no folder (configuration folder unavailable)");
      return false;
    }
    OpenLock lock(store.string() + ".lock");
    if (!lock.held()) {
      setError("cannot lock the registry store " + store.string() + " for opening");
      return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
      // Created owner-only before SQLite sees it; the -wal and -shm files
      // take the same mode.
      const int fd = ::open(store.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (fd >= 0) ::close(fd);
      sqlite3* db = nullptr;
      int rc = sqlite3_open_v2(store.c_str(), &db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
      if (rc != SQLITE_OK) {
        setError("cannot open the registry store " + store.string() + ": " +
                 (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return false;
      }
      sqlite3_extended_result_codes(db, 1);
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
      std::string reason;
      bool corrupt = false, foreign = false;
      try {
        corrupt = !passesCheck(db, &reason);
        if (!corrupt) {
          reason = foreignSchema(db);
          foreign = !reason.empty();
        }
        if (!corrupt && !foreign) {
          exec(db, "PRAGMA journal_mode=WAL");
          exec(db, "PRAGMA synchronous=NORMAL");
          exec(db, kSchema);
          db_ = db;
          openedPath_ = store;
          return true;
        }
      } catch (const DbError& error) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (isCorrupt(error.code)) {
          corrupt = true;
          reason = error.message;
        } else {
          sqlite3_close(db);
          setError("cannot open the registry store " + store.string() + ": " + error.message);
          return false;
        }
      }
      sqlite3_close(db);
      if (attempt > 0) break;
      // A store of another program's schema is moved aside as a damaged one
      // is: every program would otherwise fail on it until the user removed it.
      const char* what = foreign ? "is not a registry store" : "is damaged";
      const fs::path aside = moveAside(store);
      if (aside.empty()) {
        setError("the registry store " + store.string() + " " + what + " (" + reason +
                 ") and could not be moved aside");
        std::fprintf(stderr, "registry: %s\n", t_error.c_str());
        return false;
      }
      std::fprintf(stderr,
                   "registry: the store %s %s (%s); it was moved to %s and a new, empty store was "
                   "created\n",
                   store.c_str(), foreign ? "was not a registry store" : "was damaged",
                   reason.c_str(), aside.c_str());
    }
    setError("the registry store " + store.string() + " cannot be created");
    return false;
  }

  // Called with mutex_ held (or from the destructor).
  void close() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    statements_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  fs::path openedPath_;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

Store& store() {
  static Store instance;
  return instance;
}

}  // namespace

void setError(std::string message) { t_error = std::move(message); }
const std::string& lastError() { return t_error; }

Query::~Query() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

Query& Query::bind(std::int64_t number) {
  const int rc = sqlite3_bind_int64(statement_, next_++, number);
  if (rc != SQLITE_OK) fail(sqlite3_db_handle(statement_), rc);
  return *this;
}

Query& Query::bind(std::string_view bytes) {
  // A null pointer would bind NULL; an empty name or value is an empty blob.
  static const char kEmpty = 0;
  const int rc = sqlite3_bind_blob64(statement_, next_++, bytes.empty() ? &kEmpty : bytes.data(),
                                     bytes.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) fail(sqlite3_db_handle(statement_), rc);
  return *this;
}

bool Query::step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(sqlite3_db_handle(statement_), rc);
}

std::int64_t Query::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Query::bytes(int column) const {
  const void* data = sqlite3_column_blob(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  if (!data || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

Query Connection::query(const char* sql) { return Query(store().statement(sql)); }
std::int64_t Connection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Connection::changes() const { return sqlite3_changes(db_); }

bool run(Mode mode, const std::function<bool(Connection&)>& body) {
  return store().run(mode, body);
}

}  // namespace plat::regstore
