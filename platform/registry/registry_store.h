// The registry's SQLite connection for this process: opening (with the
// corrupt-file rescue), the schema, cached prepared statements and
// transactions that retry while another process holds the store.
//
// Every statement is prepared once from a fixed text and takes names and
// values only through bound parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace plat::regstore {

// Records the reason of the calling thread's last failure.
void setError(std::string message);
const std::string& lastError();

// Ids of the two root keys, created with the schema.
inline constexpr std::int64_t kCurrentUserId = 1;
inline constexpr std::int64_t kLocalMachineId = 2;

// A prepared statement in use: parameters are bound in order, and the
// statement is reset for its next use when the Query ends. A failing step
// throws an error that run() turns into a failed call (or a retry).
class Query {
 public:
  explicit Query(sqlite3_stmt* statement) : statement_(statement) {}
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query();

  Query& bind(std::int64_t number);
  Query& bind(std::string_view bytes);  // always bound as a blob, never NULL

  // True when a row is ready; false when the statement is done.
  bool step();
  std::int64_t integer(int column) const;
  std::string bytes(int column) const;

 private:
  sqlite3_stmt* statement_;
  int next_ = 1;
};

class Connection {
 public:
  explicit Connection(sqlite3* db) : db_(db) {}
  // The statement of `sql`, prepared on first use. `sql` must be a string
  // literal: statements are cached by its address.
  Query query(const char* sql);
  std::int64_t lastInsertId() const;
  int changes() const;

 private:
  sqlite3* db_;
};

enum class Mode { Read, Write };

// Runs `body` in one transaction (a write transaction takes the store's write
// lock at its start, so it never has to upgrade a read lock). `body` returns
// true to commit and false to roll back after setting the error. While the
// store is busy the whole transaction is run again, so `body` must start its
// results afresh each time. False when the body or the store failed.
bool run(Mode mode, const std::function<bool(Connection&)>& body);

}  // namespace plat::regstore
