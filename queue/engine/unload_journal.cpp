// The unload journal: one line per writer or printer, each in its own small
// file written atomically.
#include "queue/engine/unload_journal.h"

#include <algorithm>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/text.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kJournalName = ".unloads";

constexpr const char* kPrinterPrefix = ".unloads.printer-";

bool validDrive(const std::string& drive) {
  return drive.size() == 2 && drive[1] == ':' && plat::upperAscii(drive[0]) >= 'A' &&
         plat::upperAscii(drive[0]) <= 'Z';
}

// A drive, or a printer's name that fits on a line.
bool validDevice(const std::string& device) {
  return validDrive(device) ||
         (!device.empty() && device.find_first_of("\t\r\n") == std::string::npos);
}

// The entries of a journal file's lines; lines that do not parse are skipped.
std::vector<UnloadEntry> parse(const std::string& text) {
  std::vector<UnloadEntry> entries;
  for (const std::string_view view : plat::splitLines(text)) {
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
    if (const auto tab3 = e.stateFile.find('\t'); tab3 != std::string::npos) {
      e.mark = e.stateFile.substr(tab3 + 1);
      e.stateFile.resize(tab3);
    }
    if (const auto tab4 = e.mark.find('\t'); tab4 != std::string::npos) {
      e.source = e.mark.substr(tab4 + 1);
      e.mark.resize(tab4);
    }
    if (!validDevice(e.drive) || e.stateFile.empty()) continue;
    if (!e.source.empty() && !validDrive(e.source)) e.source.clear();
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<UnloadEntry> readFile(const fs::path& file) {
  const auto text = plat::readFile(file);
  return text ? parse(*text) : std::vector<UnloadEntry>{};
}

// The single journal file of earlier versions: each entry whose writer has
// no file of its own moves into one, then the old file goes.
void takeOverSingleJournal(const fs::path& queueFolder) {
  const fs::path single = queueFolder / kJournalName;
  std::error_code ec;
  if (!fs::exists(single, ec)) return;
  for (const UnloadEntry& e : readFile(single))
    if (!fs::exists(UnloadJournal::pathFor(queueFolder, e.drive), ec) &&
        !UnloadJournal::add(queueFolder, e))
      return;  // kept until its entries are safe elsewhere
  fs::remove(single, ec);
}

}  // namespace

fs::path UnloadJournal::pathFor(const fs::path& queueFolder, const std::string& drive) {
  if (!validDrive(drive)) {
    // A printer: its name with every character a file name might not take
    // replaced.
    std::string name = drive;
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return queueFolder / (kPrinterPrefix + name);
  }
  return queueFolder / (std::string(kJournalName) + '.' +
                        static_cast<char>(plat::upperAscii(drive.empty() ? '?' : drive[0])));
}

std::vector<UnloadEntry> UnloadJournal::read(const fs::path& queueFolder) {
  takeOverSingleJournal(queueFolder);
  std::vector<UnloadEntry> entries;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string drive{letter, ':'};
    for (UnloadEntry& e : readFile(pathFor(queueFolder, drive)))
      if (plat::upperAscii(e.drive[0]) == letter) entries.push_back(std::move(e));
  }
  std::error_code ec;
  for (const auto& file : fs::directory_iterator(queueFolder, ec)) {
    if (file.path().filename().string().rfind(kPrinterPrefix, 0) != 0) continue;
    for (UnloadEntry& e : readFile(file.path()))
      if (!validDrive(e.drive) && pathFor(queueFolder, e.drive) == file.path())
        entries.push_back(std::move(e));
  }
  return entries;
}

bool UnloadJournal::add(const fs::path& queueFolder, const UnloadEntry& entry) {
  if (!validDevice(entry.drive)) return false;
  std::string line = entry.drive + '\t' + std::to_string(entry.doneWith) + '\t' + entry.stateFile;
  if (!entry.mark.empty() || !entry.source.empty()) line += '\t' + entry.mark;
  if (!entry.source.empty()) line += '\t' + entry.source;
  return plat::atomicReplace(pathFor(queueFolder, entry.drive), line + '\n');
}

void UnloadJournal::remove(const fs::path& queueFolder, const std::string& drive) {
  if (!validDevice(drive)) return;
  std::error_code ec;
  fs::remove(pathFor(queueFolder, drive), ec);
}

}  // namespace kestrin
