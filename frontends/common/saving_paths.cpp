// The saving-path list; see saving_paths.h.
#include "frontends/common/saving_paths.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/core/files.h"

namespace single {

namespace {
// Keeps a list of folders for saving and picks one for each disc by free room. add() reads a
// folder's device number and refuses it when a row already has that number. choose() refreshes the
// free space, subtracts what heldMB() still counts against the row's device, and records a hold
// that release() drops. Holds are tied to device numbers, not rows, so they keep counting when a
// row is removed.
constexpr std::uint64_t kMB = 1024 * 1024;
}

std::string thousands(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // Goes from the right, so an insertion never shifts the positions still to come: 1234567 gets a
  // comma at 4, then at 1.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

std::optional<dev_t> fileSystemOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_dev;
}

SavingPaths::SavingPaths() : freeBytes([](const std::filesystem::path& p) { return plat::freeSpace(p); }) {}

std::uint64_t SavingPaths::readFreeMB(const std::filesystem::path& folder) const {
  // Unknown free space counts as 0, which choose() can never pick.
  return freeBytes(folder).value_or(0) / kMB;
}

SavingPaths::Added SavingPaths::add(const std::filesystem::path& folder, int* sameAs) {
  std::error_code ec;
  const auto fileSystem = fileSystemOf(folder);
  if (!fileSystem || !std::filesystem::is_directory(folder, ec)) return Added::NotAFolder;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].fileSystem != *fileSystem) continue;
    if (sameAs) *sameAs = static_cast<int>(i);
    return Added::SameFileSystem;
  }
  SavingPath row;
  row.folder = folder;
  row.fileSystem = *fileSystem;
  row.freeMB = readFreeMB(folder);
  row.freeText = thousands(row.freeMB) + " MBs";
  rows_.push_back(row);
  return Added::Added;
}

void SavingPaths::replace(int row, const std::filesystem::path& folder) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  rows_[std::size_t(row)].folder = folder;
  if (const auto fileSystem = fileSystemOf(folder)) rows_[std::size_t(row)].fileSystem = *fileSystem;
}

void SavingPaths::remove(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // From the highest index down, since erasing moves the later rows: for rows 1 and 3, row 3 goes
  // first and 1 still means the same row.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it >= 0 && *it < static_cast<int>(rows_.size())) rows_.erase(rows_.begin() + *it);
}

void SavingPaths::refresh() {
  for (SavingPath& row : rows_) {
    row.freeMB = readFreeMB(row.folder);
    row.freeText = std::to_string(row.freeMB);
  }
}

std::uint64_t SavingPaths::heldMB(dev_t fileSystem) const {
  std::uint64_t total = 0;
  for (const auto& [hold, held] : held_) {
    if (held.fileSystem != fileSystem) continue;
    const std::uint64_t writtenMB = held.written ? held.written() / kMB : 0;
    // A hold of 700 MB with 200 written counts 500; one that wrote more than it held counts 0
    // instead of wrapping round.
    total += held.mb > writtenMB ? held.mb - writtenMB : 0;
  }
  return total;
}

std::optional<SavingPaths::Choice> SavingPaths::choose(std::uint64_t sizeMB,
                                                       std::function<std::uint64_t()> written) {
  refresh();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const SavingPath& row = rows_[i];
    const std::uint64_t held = heldMB(row.fileSystem);
    const std::uint64_t room = row.freeMB > held ? row.freeMB - held : 0;
    // Strict: 700 MB of room does not take a 700 MB disc.
    if (room <= sizeMB) continue;
    const Hold hold = nextHold_++;
    held_[hold] = {row.fileSystem, sizeMB, std::move(written)};
    return Choice{static_cast<int>(i), hold};
  }
  return std::nullopt;
}

void SavingPaths::release(Hold hold) { held_.erase(hold); }

}  // namespace single
