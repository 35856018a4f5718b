// The unload journal: a small text file rewritten whole and atomically.
#include "queue/engine/unload_journal.h"

#include <algorithm>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/text.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

bool write(const fs::path& file, const std::vector<UnloadEntry>& entries) {
  std::error_code ec;
  if (entries.empty()) {
    fs::remove(file, ec);
    return !ec;
  }
  std::string text;
  for (const auto& e : entries)
    text += e.drive + '\t' + std::to_string(e.doneWith) + '\t' + e.stateFile + '\n';
  return plat::atomicReplace(file, text);
}

}  // namespace

fs::path UnloadJournal::pathFor(const fs::path& queueFolder) { return queueFolder / ".unloads"; }

std::vector<UnloadEntry> UnloadJournal::read(const fs::path& file) {
  std::vector<UnloadEntry> entries;
  const auto text = plat::readFile(file);
  if (!text) return entries;
  for (const std::string_view view : plat::splitLines(*text)) {
    const std::string line(view);
    const auto tab1 = line.find('\t');
    const auto tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    UnloadEntry e;
    e.drive = line.substr(0, tab1);
    const auto doneWith = plat::parseNumber<std::int32_t>(
        std::string_view(line).substr(tab1 + 1, tab2 - tab1 - 1), 0);
    if (!doneWith) continue;
    e.doneWith = *doneWith;
    e.stateFile = line.substr(tab2 + 1);
    if (e.drive.size() != 2 || e.drive[1] != ':' || e.stateFile.empty()) continue;
    entries.push_back(std::move(e));
  }
  return entries;
}

bool UnloadJournal::add(const fs::path& file, const UnloadEntry& entry) {
  auto entries = read(file);
  std::erase_if(entries, [&](const UnloadEntry& e) { return e.drive == entry.drive; });
  entries.push_back(entry);
  return write(file, entries);
}

void UnloadJournal::remove(const fs::path& file, const std::string& drive) {
  auto entries = read(file);
  const auto before = entries.size();
  std::erase_if(entries, [&](const UnloadEntry& e) { return e.drive == drive; });
  if (entries.size() != before) write(file, entries);
}

}  // namespace kestrin
