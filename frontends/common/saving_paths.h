// The folders a robot-drive program saves discs into (the saving-path list
// of its second step) and the choice of a folder for each disc.
//
// One folder per file system: a folder on a file system already listed is
// not added beside it; the caller asks the user whether it replaces the
// listed one. The free space is the file system's (never guessed from a
// path's first character). A disc goes to the first folder whose free space,
// less the room still held by work running there, is strictly greater than
// the disc's size; the room a running work holds shrinks as it writes, and
// is given back when it ends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace single {

struct SavingPath {
  std::filesystem::path folder;
  dev_t fileSystem = 0;
  std::uint64_t freeMB = 0;
  // The "Free Size" column: "12,345 MBs" as added, the plain number of MB
  // after a refresh.
  std::string freeText;
};

// The decimal text of `value` with a comma between groups of three digits.
std::string thousands(std::uint64_t value);

class SavingPaths {
 public:
  // Where the free space comes from (the file system's, by default).
  std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> freeBytes;
  SavingPaths();

  const std::vector<SavingPath>& rows() const { return rows_; }
  bool empty() const { return rows_.empty(); }

  enum class Added { Added, SameFileSystem, NotAFolder };
  // Adds `folder` as a new row. When a listed folder lies on the same file
  // system nothing is added and `sameAs` receives its row.
  Added add(const std::filesystem::path& folder, int* sameAs = nullptr);
  // The row's folder becomes `folder` (its free text stays).
  void replace(int row, const std::filesystem::path& folder);
  // Removes the rows (any order, repeats ignored).
  void remove(std::vector<int> rows);
  // Reads every row's free space again.
  void refresh();

  // The room a running work holds on a row's file system: `mb` less what
  // `written()` (bytes) says it wrote so far.
  using Hold = int;
  // The first row with more room than `sizeMB` (free space less held room),
  // read now; it holds `sizeMB` there until release(). Nothing when no row
  // has room.
  struct Choice {
    int row = -1;
    Hold hold = 0;
  };
  std::optional<Choice> choose(std::uint64_t sizeMB,
                               std::function<std::uint64_t()> written = {});
  void release(Hold hold);
  // The room held on a file system now, in MB.
  std::uint64_t heldMB(dev_t fileSystem) const;

 private:
  std::uint64_t readFreeMB(const std::filesystem::path& folder) const;
  struct Held {
    dev_t fileSystem;
    std::uint64_t mb;
    std::function<std::uint64_t()> written;
  };
  std::vector<SavingPath> rows_;
  std::map<Hold, Held> held_;
  Hold nextHold_ = 1;
};

// The file system that holds `path` (its device number), if it exists.
std::optional<dev_t> fileSystemOf(const std::filesystem::path& path);

}  // namespace single
