// The notes of temporaries in outside folders; see temporary_notes.h.
#include "platform/core/temporary_notes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/text.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRandomPart = 6;       // mkstemp()'s "XXXXXX"
constexpr std::size_t kMaxNameBytes = 255;   // the longest name a Linux file system takes
constexpr std::uintmax_t kNoteBytes = 8192;  // a path and its end

fs::path notesFolder() { return dataFolder() / "temporary-notes"; }

// The process id of note file `name` of `program` ("<program>-<pid>-<n>").
std::optional<pid_t> noteProcess(const std::string& name, std::string_view program) {
  const std::string start = std::string(program) + "-";
  if (!name.starts_with(start)) return std::nullopt;
  const std::string rest = name.substr(start.size());
  const auto dash = rest.find('-');
  if (dash == std::string::npos || !parseNumber<int>(rest.substr(dash + 1))) return std::nullopt;
  return parseNumber<pid_t>(rest.substr(0, dash), 1);
}

bool isTemporaryName(const std::string& name, const std::string& prefix) {
  return name.size() == prefix.size() + kRandomPart && name.starts_with(prefix) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the temporaries the note of process `pid` names (a prefix that
// carries that process id); appends them to `removed`.
void removeNamed(const std::string& note, pid_t pid, std::vector<fs::path>& removed) {
  const auto end = note.find('\0');
  if (end == std::string::npos) return;  // never written whole: it names nothing
  const fs::path noted(note.substr(0, end));
  const std::string prefix = noted.filename().string();
  if (!prefix.starts_with('.') || !prefix.ends_with("-" + std::to_string(pid) + "-")) return;
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(noted.parent_path(), ec), last; !ec && it != last;
       it.increment(ec)) {
    std::error_code kind;
    if (isTemporaryName(it->path().filename().string(), prefix) &&
        it->symlink_status(kind).type() == fs::file_type::regular)
      found.push_back(it->path());
  }
  for (const fs::path& file : found)
    if (fs::remove(file, ec)) removed.push_back(file);
}

}  // namespace

std::string temporaryPrefix(std::string_view stem, pid_t pid) {
  const std::string tail = "-" + std::to_string(pid) + "-";
  // With mkstemp()'s characters the whole name fits a Linux file name.
  const std::size_t room = kMaxNameBytes - 1 - tail.size() - kRandomPart;
  return "." + std::string(cutUtf8(stem, room)) + tail;
}

TemporaryNote::TemporaryNote(std::string_view program) : program_(program) {}

TemporaryNote::~TemporaryNote() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(file_.c_str());
}

void TemporaryNote::writesIn(const fs::path& folder, std::string_view stem) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(folder, ec);  // the next run may start elsewhere
  std::string note = ((ec ? folder : absolute) / temporaryPrefix(stem, ::getpid())).string();
  note.push_back('\0');
  if (note == noted_) return;
  if (fd_ < 0) {
    static std::atomic<unsigned> made{0};
    fs::create_directories(notesFolder(), ec);
    file_ = notesFolder() /
            (program_ + "-" + std::to_string(::getpid()) + "-" + std::to_string(made.fetch_add(1)));
    fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
  }
  // One write names the new folder; the end of a longer name before it goes
  // next (a kill between the two leaves the new name, which ends at its '\0').
  if (::pwrite(fd_, note.data(), note.size(), 0) != static_cast<ssize_t>(note.size())) return;
  if (::ftruncate(fd_, static_cast<off_t>(note.size())) != 0) return;
  noted_ = std::move(note);
}

std::vector<fs::path> removeTemporariesOfEndedRuns(std::string_view program) {
  std::vector<fs::path> removed;
  std::vector<std::pair<fs::path, pid_t>> ended;
  std::error_code ec;
  for (fs::directory_iterator it(notesFolder(), ec), last; !ec && it != last; it.increment(ec)) {
    const auto pid = noteProcess(it->path().filename().string(), program);
    if (pid && !thisProgramRuns(*pid)) ended.emplace_back(it->path(), *pid);
  }
  for (const auto& [note, pid] : ended) {
    if (const auto text = readFile(note, kNoteBytes)) removeNamed(*text, pid, removed);
    fs::remove(note, ec);
  }
  return removed;
}

}  // namespace plat
