// The world: places, discs and their moves, writers' trays, EEPROMs, and the
// fault values of world.ini. See world.h for the folder layout and why a move
// can never lose or duplicate a disc.
#include "devices/sim/world.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "devices/sim/ini_values.h"
#include "devices/sim/world_internal.h"
#include "platform/core/files.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"

namespace sim {
namespace {

// The file that makes a folder a world: open() fails without it, and create() takes its presence
// to mean that a world exists. The robots, the drives and the faults are all kept in it.
constexpr const char* kWorldIni = "world.ini";
// The folder name of the disc in a place that holds only one, such as a writer or a printer. As
// the name is fixed, the presence of this folder is the test for "occupied".
constexpr const char* kDiscName = "disc";
// An empty marker file in a drive's folder. The tray is open exactly while it exists, so the state
// is shared by all programs and outlives them.
constexpr const char* kTrayOpen = "tray-open";

// Callers may pass a null `error` when they do not want the text.
void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string lockError(const fs::path& folder) {
  return "the world lock " + (folder / "world.lock").string() + " could not be taken in time";
}

// An error while looking counts as "not a folder", and nothing is thrown.
bool isDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// A bin entry: "<sequence>-<serial>". Other names in a bin folder are ignored.
struct BinEntry {
  std::uint64_t sequence;
  std::string name;
};

std::optional<std::uint64_t> sequenceOf(const std::string& name) {
  const auto dash = name.find('-');
  // There must be at least one character on each side of the dash: "-1A2B" and "00000007-" are
  // both refused.
  if (dash == std::string::npos || dash == 0 || dash + 1 >= name.size()) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    // The limit is tested before the multiplication. With a value of at most UINT64_MAX / 10 - 10,
    // ten times the value plus a digit still fits in 64 bits.
    if (name[i] < '0' || name[i] > '9' || value > UINT64_MAX / 10 - 10) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(name[i] - '0');
  }
  return value;
}

// Bottom of the stack first. A disc held under the one-disc name "disc" (the
// reject place of a world made before it became a pile) is the bottom.
std::vector<BinEntry> binEntries(const fs::path& bin) {
  std::vector<BinEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(bin, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The old name "disc" gets sequence 0. New entries start at 1, so it sorts below them all.
    const auto seq = name == kDiscName ? std::optional<std::uint64_t>(0) : sequenceOf(name);
    std::error_code typeEc;
    if (seq && it->is_directory(typeEc)) entries.push_back({*seq, name});
  }
  // A directory is read in no set order, so the sort alone makes the last entry the top disc. The
  // name decides between equal sequences, which gives every program the same top.
  std::sort(entries.begin(), entries.end(), [](const BinEntry& a, const BinEntry& b) {
    return a.sequence != b.sequence ? a.sequence < b.sequence : a.name < b.name;
  });
  return entries;
}

// Only letters and digits of a serial go into a folder name.
std::string safeSerial(std::string_view serial) {
  std::string out;
  // A dash or a slash in a serial would upset the "<sequence>-<serial>" form or the path, so both
  // are dropped: "AB-12/3" becomes "AB123". The full serial is kept in the disc's facts.
  for (const char c : serial)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
  if (out.size() > 64) out.resize(64);
  // A serial with no usable characters still needs something after the dash, or sequenceOf() would
  // not accept the entry and the disc would vanish from its bin.
  return out.empty() ? std::string("disc") : out;
}

std::string serialOf(const fs::path& discFolder) {
  // The facts on the disc come first, since the folder name holds a shortened form of the serial
  // at best.
  if (const auto m = readMedium(discFolder); m && !m->serial.empty()) return m->serial;
  const std::string name = discFolder.filename().string();
  const auto dash = name.find('-');
  // Cuts off the sequence only when there is a valid one: "00000007-1A2B" gives "1A2B", while the
  // plain name "disc" comes back whole.
  return (sequenceOf(name) && dash != std::string::npos) ? name.substr(dash + 1) : name;
}

// The capacity of an input or output bin that placeExists() accepted; none
// for the reject pile, which takes any number of discs.
std::optional<int> capacityOf(const std::vector<RobotConfig>& robots, const Place& place) {
  if (!place.isBin()) return std::nullopt;
  for (const RobotConfig& r : robots) {
    if (r.library != place.robot) continue;
    const auto& bins = place.kind == Place::Kind::InputBin ? r.inputBins : r.outputBins;
    // The place's index counts from 1 and the list from 0. There is no range check here, so
    // placeExists() must have accepted the place first.
    return bins[static_cast<std::size_t>(place.index - 1)].capacity;
  }
  return std::nullopt;
}

// The folder name of the disc put on top of a stack whose entries are given.
std::string nextStackName(const std::vector<BinEntry>& entries, std::string_view serial) {
  // One above the current top, not the number of entries: with sequences 1, 2 and 5 the next disc
  // gets 6. Counting would give 4, and the disc would land below the top.
  const std::uint64_t next = entries.empty() ? 1 : entries.back().sequence + 1;
  // Eight digits with leading zeros keep a plain directory listing in stack order. The code itself
  // compares numbers, so a longer sequence works too.
  return plat::format("%08llu", static_cast<unsigned long long>(next)) + "-" + safeSerial(serial);
}

std::string binFolderName(Place::Kind kind, int index) {
  return (kind == Place::Kind::InputBin ? "input" : "output") + std::to_string(index);
}

// Removes half-made discs of staging/ whose maker is no longer running.
void sweepStaging(const fs::path& staging) {
  std::error_code ec;
  for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto pid = plat::leadingNumber<pid_t>(name, 1);
    // Signal 0 sends nothing and only asks whether the process exists. Just ESRCH means that it is
    // gone; a process owned by another user gives a different error, and its folder stays. Names
    // without a leading number are left alone.
    if (pid && ::kill(*pid, 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  }
}

// A folder removed when the object goes: what a move leaves to remove once
// the world lock is released (removing gigabytes of files does not hold up
// the other programs).
class RemovedLater {
 public:
  RemovedLater() = default;
  // Not copyable, because two objects with the same folder would each remove it, the first of them
  // too early.
  RemovedLater(const RemovedLater&) = delete;
  RemovedLater& operator=(const RemovedLater&) = delete;
  ~RemovedLater() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }
  void set(fs::path folder) { folder_ = std::move(folder); }

 private:
  fs::path folder_;
};

// The files a drive shows of its disc go with the disc: the view is moved
// aside (to be removed later) and a fresh empty one takes its place. Views
// left behind by a process that died while it filled one go too.
void setViewAside(const fs::path& drive, RemovedLater& gone) {
  std::error_code ec;
  for (fs::directory_iterator it(drive, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Finds where the process number starts, so ".view-gone-1234-AB" is read as process 1234.
    // Names without a digit, and the live "view" folder, do not match and stay.
    const auto digits = name.find_first_of("0123456789");
    if (name.rfind(".view-", 0) != 0 || digits == std::string::npos) continue;
    const auto pid = plat::leadingNumber<pid_t>(name.substr(digits), 1);
    if (pid && ::kill(*pid, 0) != 0 && errno == ESRCH) fs::remove_all(it->path(), ec);
  }
  // The process number lets a later call sweep this folder if the process dies before removing it.
  // The fresh serial keeps two moves by one process apart.
  const fs::path aside = drive / (".view-gone-" + std::to_string(::getpid()) + "-" + newSerial());
  // A rename inside the drive's folder is quick however much the view holds, so the world lock is
  // not held for the deletion. When there is no view to rename, `gone` stays empty and removes
  // nothing.
  if (::rename((drive / "view").c_str(), aside.c_str()) == 0) gone.set(aside);
  fs::create_directories(drive / "view", ec);
}

// Keeps a name from changing the structure of world.ini: a leading '[' would read as a section
// header, ';' as a comment, and '=' or a line break would split the entry.
bool validFaultName(std::string_view name) {
  name = plat::trim(name);
  if (name.empty() || name.front() == '[' || name.front() == ';') return false;
  return name.find_first_of("=\r\n") == std::string_view::npos;
}

}  // namespace

// ---------------------------------------------------------------- places

std::string Place::describe() const {
  switch (kind) {
    case Kind::InputBin:
      return "robot " + std::to_string(robot) + " input bin " + std::to_string(index);
    case Kind::OutputBin:
      return "robot " + std::to_string(robot) + " output bin " + std::to_string(index);
    case Kind::Writer:
      return std::string("writer ") + letter + ":";
    case Kind::Printer:
      return "robot " + std::to_string(robot) + " printer " + std::to_string(index);
    case Kind::Reject:
      return "robot " + std::to_string(robot) + " reject place";
  }
  // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
  // when a new kind is not handled.
  return "unknown place";
}

std::string_view moveResultText(MoveResult result) {
  switch (result) {
    case MoveResult::Ok:
      return "moved";
    case MoveResult::NoDisc:
      return "no disc there";
    case MoveResult::Occupied:
      return "a disc is already there";
    case MoveResult::BinFull:
      return "the bin is full";
    case MoveResult::NoSuchPlace:
      return "no such place";
    case MoveResult::LockTimeout:
      return "the world is locked";
    case MoveResult::Failed:
      return "the move failed";
  }
  return "unknown";
}

fs::path worldFolder() {
  const char* env = std::getenv("VELMORA_SIM");
  // An empty variable counts as not set, so it cannot turn into a world in the current folder.
  if (env && *env) return fs::path(env);
  return plat::dataFolder() / "sim";
}

// ---------------------------------------------------------------- opening

std::optional<World> World::open(std::string* error) { return open(worldFolder(), error); }

// Takes no lock itself, and create() calls it while holding the exclusive one. Problems in
// world.ini that leave a usable world are collected as warnings; only a file that cannot be read
// makes this fail.
std::optional<World> World::open(const fs::path& folder, std::string* error) {
  std::string readError;
  const auto bytes = plat::readFile(folder / kWorldIni, 4 << 20, &readError);
  if (!bytes) {
    setError(error, "no simulated world in " + folder.string() + " (" + readError +
                        "): run velmora-sim init");
    return std::nullopt;
  }
  const plat::IniFile ini = plat::IniFile::parse(*bytes);
  World world;
  world.folder_ = folder;
  if (!ini.has("World", "Robots"))
    world.warnings_.push_back((folder / kWorldIni).string() +
                              ": no [World] Robots= entry; the world has no robots");
  // One set of drive letters is passed to both readers in turn, robots first, so the second can
  // see the letters the first has taken.
  std::set<char> letters;
  world.robots_ = detail::readRobots(ini, letters, world.warnings_);
  world.localDrives_ = detail::readLocalDrives(ini, letters, world.warnings_);

  // Make any place folder that is missing (a hand-edited world.ini may add
  // writers or bins); existing folders and their discs are left as they are.
  std::error_code ec;
  // Errors from these calls are not reported here. The methods that write to a place create its
  // folder again and report what goes wrong then.
  fs::create_directories(folder / "staging", ec);
  for (const RobotConfig& r : world.robots_) {
    for (const BinConfig& b : r.inputBins)
      fs::create_directories(world.placeFolder(Place::inputBin(r.library, b.index)), ec);
    for (const BinConfig& b : r.outputBins)
      fs::create_directories(world.placeFolder(Place::outputBin(r.library, b.index)), ec);
    for (const PrinterConfig& p : r.printers)
      fs::create_directories(world.placeFolder(Place::printer(r.library, p.index)), ec);
    fs::create_directories(world.placeFolder(Place::reject(r.library)), ec);
  }
  // Making the view also makes the drive's own folder above it, so writers and local drives need
  // no call of their own for placeFolder().
  for (const WriterConfig& d : world.drives()) fs::create_directories(world.viewFolder(d.letter), ec);
  return world;
}

bool World::create(const fs::path& folder, const std::vector<RobotConfig>& robots, bool force,
                   std::string* error) {
  return create(folder, robots, {}, force, error);
}

bool World::create(const fs::path& folder, const std::vector<RobotConfig>& robots,
                   const std::vector<WriterConfig>& localDrives, bool force, std::string* error) {
  std::error_code ec;
  // The folder must exist before the lock is taken, because world.lock lies inside it.
  fs::create_directories(folder, ec);
  if (ec) {
    setError(error, "cannot create " + folder.string() + ": " + ec.message());
    return false;
  }
  WorldLock lock(folder, WorldLock::Mode::Exclusive);
  if (!lock.held()) {
    setError(error, lockError(folder));
    return false;
  }
  // Checked under the exclusive lock, so two programs that create a world at the same time cannot
  // both find the folder free.
  if (fs::exists(folder / kWorldIni, ec) && !force) {
    setError(error, "a simulated world already exists in " + folder.string() +
                        " (use --force to replace it)");
    return false;
  }
  // Only the world's own folders go; anything else in the folder stays.
  for (const char* sub : {"robots", "drives", "staging"}) {
    // A folder that does not exist is no error here, so a first-time create passes through. The
    // old world.ini is still in place if a removal fails.
    fs::remove_all(folder / sub, ec);
    if (ec) {
      setError(error, "cannot remove " + (folder / sub).string() + ": " + ec.message());
      return false;
    }
  }
  // Written after the old folders are gone, so the new configuration never stands beside the old
  // discs. Only robots and drives are passed on, so faults set earlier do not carry over.
  if (!plat::atomicReplace(folder / kWorldIni, formatWorldIni(robots, localDrives), error)) return false;
  // Opening the new world proves that its file can be read and also makes the folders of all its
  // places.
  return open(folder, error).has_value();
}

// ---------------------------------------------------------------- configuration

const RobotConfig* World::robot(int library) const {
  for (const RobotConfig& r : robots_)
    if (r.library == library) return &r;
  return nullptr;
}

const WriterConfig* World::writer(char letter) const {
  // Only the letter asked for is raised to upper case. The configured letters are compared as they
  // are and so must be stored in upper case.
  const char up = plat::upperAscii(letter);
  for (const RobotConfig& r : robots_)
    for (const WriterConfig& w : r.writers)
      if (w.letter == up) return &w;
  return nullptr;
}

std::vector<WriterConfig> World::writers() const {
  std::vector<WriterConfig> all;
  for (const RobotConfig& r : robots_) all.insert(all.end(), r.writers.begin(), r.writers.end());
  return all;
}

// Robots' writers are searched first, then the drives outside them. Code that has to tell the two
// apart asks writer() as well.
const WriterConfig* World::drive(char letter) const {
  if (const WriterConfig* w = writer(letter)) return w;
  const char up = plat::upperAscii(letter);
  for (const WriterConfig& d : localDrives_)
    if (d.letter == up) return &d;
  return nullptr;
}

std::vector<WriterConfig> World::drives() const {
  std::vector<WriterConfig> all = writers();
  all.insert(all.end(), localDrives_.begin(), localDrives_.end());
  return all;
}

// ---------------------------------------------------------------- paths

fs::path World::robotFolder(int library) const {
  return folder_ / "robots" / std::to_string(library);
}

fs::path World::driveFolder(char letter) const {
  return folder_ / "drives" / std::string(1, plat::upperAscii(letter));
}

// Creates the folder on each call although the method is const, so the caller can use the path at
// once, even just after setViewAside() renamed the old view away.
fs::path World::viewFolder(char letter) const {
  const fs::path view = driveFolder(letter) / "view";
  std::error_code ec;
  fs::create_directories(view, ec);
  return view;
}

fs::path World::eepromPath(int library) const { return robotFolder(library) / "eeprom.bin"; }

fs::path World::placeFolder(const Place& place) const {
  switch (place.kind) {
    case Place::Kind::InputBin:
    case Place::Kind::OutputBin:
      return robotFolder(place.robot) / binFolderName(place.kind, place.index);
    case Place::Kind::Writer:
      return driveFolder(place.letter);
    case Place::Kind::Printer:
      return robotFolder(place.robot) / ("printer" + std::to_string(place.index));
    case Place::Kind::Reject:
      return robotFolder(place.robot) / "reject";
  }
  return {};
}

bool World::placeExists(const Place& place) const {
  // Writers are handled first because they are found by letter alone; their `robot` field has no
  // meaning and must not be looked up.
  if (place.kind == Place::Kind::Writer) return drive(place.letter) != nullptr;
  const RobotConfig* r = robot(place.robot);
  if (!r) return false;
  const auto inRange = [&](std::size_t count) {
    // The test for at least 1 comes first, so a negative index is never converted to a huge
    // unsigned number.
    return place.index >= 1 && static_cast<std::size_t>(place.index) <= count;
  };
  switch (place.kind) {
    case Place::Kind::InputBin:
      return inRange(r->inputBins.size());
    case Place::Kind::OutputBin:
      return inRange(r->outputBins.size());
    case Place::Kind::Printer:
      return inRange(r->printers.size());
    case Place::Kind::Reject:
      return true;
    // Already answered above. The case stays so that the switch names every kind.
    case Place::Kind::Writer:
      break;
  }
  return false;
}

// ---------------------------------------------------------------- discs

// The discs of one place, read while the caller holds the world lock (so a
// disc never shows up in two places, nor in none, during a census).
std::vector<DiscRef> World::listPlace(const Place& place) const {
  std::vector<DiscRef> discs;
  if (!placeExists(place)) return discs;
  const fs::path where = placeFolder(place);
  if (place.holdsStack()) {
    // The list runs from bottom to top, which topDisc() relies on when it takes the last element.
    for (const BinEntry& e : binEntries(where))
      discs.push_back(DiscRef{where / e.name, serialOf(where / e.name), place});
  } else if (isDir(where / kDiscName)) {
    discs.push_back(DiscRef{where / kDiscName, serialOf(where / kDiscName), place});
  }
  return discs;
}

std::vector<DiscRef> World::discsIn(const Place& place) const {
  WorldLock lock(folder_, WorldLock::Mode::Shared);
  return listPlace(place);
}

// Counts folder names only and reads no disc's facts, which makes it cheaper than discsIn() for a
// full bin. A writer or a printer gives 0 or 1.
std::size_t World::discCount(const Place& place) const {
  if (!placeExists(place)) return 0;
  WorldLock lock(folder_, WorldLock::Mode::Shared);
  const fs::path where = placeFolder(place);
  if (place.holdsStack()) return binEntries(where).size();
  return isDir(where / kDiscName) ? 1 : 0;
}

std::optional<DiscRef> World::topDisc(const Place& place) const {
  auto discs = discsIn(place);
  if (discs.empty()) return std::nullopt;
  return discs.back();
}

std::vector<DiscRef> World::allDiscs() const {
  std::vector<DiscRef> all;
  // One lock covers the whole census. It must use listPlace() and not discsIn(), since releasing
  // the lock between places would let a disc be seen twice or missed.
  WorldLock lock(folder_, WorldLock::Mode::Shared);
  const auto take = [&](const Place& p) {
    auto discs = listPlace(p);
    all.insert(all.end(), discs.begin(), discs.end());
  };
  for (const RobotConfig& r : robots_) {
    for (const BinConfig& b : r.inputBins) take(Place::inputBin(r.library, b.index));
    for (const BinConfig& b : r.outputBins) take(Place::outputBin(r.library, b.index));
    for (const WriterConfig& w : r.writers) take(Place::writer(w.letter));
    for (const PrinterConfig& p : r.printers) take(Place::printer(r.library, p.index));
    take(Place::reject(r.library));
  }
  for (const WriterConfig& d : localDrives_) take(Place::writer(d.letter));
  return all;
}

std::optional<DiscRef> World::findDisc(std::string_view serial) const {
  for (DiscRef& d : allDiscs())
    if (plat::equalsNoCase(d.serial, plat::trim(serial))) return d;
  return std::nullopt;
}

MoveResult World::move(const Place& from, const Place& to, DiscRef* moved,
                       std::string* error) const {
  if (!placeExists(from) || !placeExists(to)) {
    // Names the place that is really missing: FROM if that one does not exist, otherwise TO.
    setError(error, "no such place: " + (placeExists(from) ? to : from).describe());
    return MoveResult::NoSuchPlace;
  }
  // Locals are destroyed in reverse order, so this one has to be declared before the lock.
  // Swapped, the slow deletion would run with the world still locked.
  RemovedLater leftView;  // removed after the lock is released
  WorldLock lock(folder_, WorldLock::Mode::Exclusive);
  if (!lock.held()) {
    setError(error, lockError(folder_));
    return MoveResult::LockTimeout;
  }
  // The disc to move: the top of a bin, or the one disc of another place.
  const fs::path fromFolder = placeFolder(from);
  fs::path source;
  if (from.holdsStack()) {
    const auto entries = binEntries(fromFolder);
    // The last entry is the top of the stack. An empty stack leaves `source` empty, which is the
    // sign for "no disc" below.
    if (!entries.empty()) source = fromFolder / entries.back().name;
  } else if (isDir(fromFolder / kDiscName)) {
    source = fromFolder / kDiscName;
  }
  if (source.empty()) {
    setError(error, from.describe() + " holds no disc");
    return MoveResult::NoDisc;
  }

  const fs::path toFolder = placeFolder(to);
  fs::path target;
  if (to.holdsStack()) {
    auto entries = binEntries(toFolder);
    // A disc put back on its own stack first leaves it: it does not count.
    if (from.kind == to.kind && from.robot == to.robot && from.index == to.index)
      entries.pop_back();
    if (const auto capacity = capacityOf(robots_, to);
        capacity && static_cast<int>(entries.size()) >= *capacity) {
      setError(error, to.describe() + " is full (" + std::to_string(*capacity) + " discs)");
      return MoveResult::BinFull;
    }
    target = toFolder / nextStackName(entries, serialOf(source));
  } else {
    target = toFolder / kDiscName;
    // Nothing can slip in between this test and the rename, as the exclusive lock is held. Moving
    // a disc from a one-disc place onto itself also ends here.
    if (fs::exists(target)) {
      setError(error, to.describe() + " already holds a disc");
      return MoveResult::Occupied;
    }
  }

  std::error_code ec;
  // The folder may have been removed since the world was opened. If it cannot be made, the rename
  // fails and reports why.
  fs::create_directories(toFolder, ec);
  // The move itself: one rename. Should the process die here, the disc is
  // either still at its source or already at its target.
  if (::rename(source.c_str(), target.c_str()) != 0) {
    // Saved first, because building the message may itself change errno.
    const int err = errno;
    setError(error, "cannot move " + source.string() + " to " + target.string() + ": " +
                        std::strerror(err));
    // rename() refuses to replace a folder that is not empty, so these two codes mean that the
    // target is already taken.
    return (err == ENOTEMPTY || err == EEXIST) ? MoveResult::Occupied : MoveResult::Failed;
  }
  // Done only after the rename worked, so a failed move leaves the drive showing its disc's files.
  // The view itself is deleted when leftView goes out of scope.
  if (from.kind == Place::Kind::Writer) setViewAside(fromFolder, leftView);
  // A disc whose facts a killed process was writing carries that write's
  // temporary with it: it goes at the disc's next move.
  removeStaleMediumWrites(target);
  // The serial is read at the target, since the source folder no longer exists.
  if (moved) *moved = DiscRef{target, serialOf(target), to};
  return MoveResult::Ok;
}

bool World::addDisc(const Place& bin, const Medium& medium, std::string* error) const {
  if (!bin.isBin() || !placeExists(bin)) {
    setError(error, "no such bin: " + bin.describe());
    return false;
  }
  // Build the disc completely in staging/, under a name that tells which
  // process is making it (so a crashed maker's leftovers can be swept).
  const fs::path staging = folder_ / "staging";
  // Safe to run without the world lock, because it spares the folders of processes that are still
  // alive.
  sweepStaging(staging);
  // The process number must come first, as sweepStaging() reads it from there. The extra serial at
  // the end keeps two discs with the same serial apart.
  const fs::path made =
      staging / (std::to_string(::getpid()) + "-" + safeSerial(medium.serial) + "-" + newSerial());
  std::error_code ec;
  fs::create_directories(made, ec);
  if (ec) {
    setError(error, "cannot create " + made.string() + ": " + ec.message());
    return false;
  }
  // Each failure from here on must call this, or the half-made disc would stay in staging/ until
  // this process has ended and another addDisc() sweeps it.
  const auto discard = [&] {
    std::error_code ignored;
    fs::remove_all(made, ignored);
  };
  bool ok = writeMedium(made, medium, error);
  for (std::size_t i = 0; ok && i < medium.tracks.size(); ++i) {
    // Written data of a recorded disc: the track's file, all zeros (sparse).
    const fs::path track = made / trackFileName(static_cast<int>(i) + 1);
    std::ofstream(track, std::ios::binary).close();
    // The stream above only creates an empty file; growing it gives zero bytes without writing
    // them. The length is widened to 64 bits before the multiplication.
    fs::resize_file(track, std::uint64_t{medium.tracks[i].length()} * kSectorBytes, ec);
    if (ec) {
      setError(error, "cannot write " + track.string() + ": " + ec.message());
      ok = false;
    }
  }
  if (!ok) {
    discard();
    return false;
  }

  // Taken only now, so that writing the disc does not hold up other programs. The bin is counted
  // after this point, since others may have filled it meanwhile.
  WorldLock lock(folder_, WorldLock::Mode::Exclusive);
  if (!lock.held()) {
    setError(error, lockError(folder_));
    discard();
    return false;
  }
  const int capacity = capacityOf(robots_, bin).value_or(0);
  const fs::path where = placeFolder(bin);
  const auto entries = binEntries(where);
  if (static_cast<int>(entries.size()) >= capacity) {
    setError(error, bin.describe() + " is full (" + std::to_string(capacity) + " discs)");
    discard();
    return false;
  }
  fs::create_directories(where, ec);
  const fs::path target = where / nextStackName(entries, medium.serial);
  // The disc turns up in the bin whole or not at all, since staging/ lies in the same world folder
  // and this is a single rename.
  if (::rename(made.c_str(), target.c_str()) != 0) {
    setError(error, "cannot put the disc in " + where.string() + ": " + std::strerror(errno));
    discard();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- writers

DriveState World::driveState(char letter) const {
  if (!drive(letter)) return DriveState::NoDevice;
  const fs::path drive = driveFolder(letter);
  std::error_code ec;
  // An open tray comes before the disc: a drive whose tray is open reports TrayOpen even while a
  // disc lies in it.
  if (fs::exists(drive / kTrayOpen, ec)) return DriveState::TrayOpen;
  return isDir(drive / kDiscName) ? DriveState::DiscPresent : DriveState::NoDisc;
}

bool World::trayOpen(char letter) const {
  std::error_code ec;
  // An unknown letter gives false, the same as a closed tray. Ask drive() where the difference
  // matters.
  return drive(letter) && fs::exists(driveFolder(letter) / kTrayOpen, ec);
}

bool World::setTrayOpen(char letter, bool open, std::string* error) const {
  if (!drive(letter)) {
    setError(error, std::string("no drive ") + letter + ":");
    return false;
  }
  WorldLock lock(folder_, WorldLock::Mode::Exclusive);
  if (!lock.held()) {
    setError(error, lockError(folder_));
    return false;
  }
  const fs::path marker = driveFolder(letter) / kTrayOpen;
  std::error_code ec;
  if (!open) {
    // Removing a marker that is not there is no error, so closing a closed tray succeeds.
    fs::remove(marker, ec);
  } else if (!fs::exists(marker, ec)) {
    std::string why;
    // When the create fails but the marker exists after all, the tray is open, which is what was
    // asked for, so that counts as success.
    if (!plat::exclusiveCreate(marker, "", &why) && !fs::exists(marker, ec)) {
      setError(error, why);
      return false;
    }
  }
  if (ec) setError(error, marker.string() + ": " + ec.message());
  return !ec;
}

// ---------------------------------------------------------------- EEPROM

std::optional<std::vector<std::uint8_t>> World::readEeprom(int library, std::string* error) const {
  if (!robot(library)) {
    setError(error, "no robot with library number " + std::to_string(library));
    return std::nullopt;
  }
  std::vector<std::uint8_t> data(kEepromBytes, 0);
  std::error_code ec;
  // A robot whose EEPROM was never written reads as all zeros.
  if (!fs::exists(eepromPath(library), ec)) return data;
  std::string why;
  const auto bytes = plat::readFile(eepromPath(library), 1 << 16, &why);
  if (!bytes) {
    setError(error, "cannot read " + eepromPath(library).string() + ": " + why);
    return std::nullopt;
  }
  // The result has kEepromBytes bytes whatever the file's size: a short file is filled up with
  // zeros and the rest of a long one is ignored.
  for (std::size_t i = 0; i < kEepromBytes && i < bytes->size(); ++i)
    data[i] = static_cast<std::uint8_t>((*bytes)[i]);
  return data;
}

bool World::writeEeprom(int library, std::size_t offset, const std::vector<std::uint8_t>& data,
                        std::string* error) const {
  // Also guarantees that the first byte lies inside the EEPROM, so the loop below only has to
  // watch the end.
  if (offset >= kEepromBytes) {
    setError(error, "EEPROM offset " + std::to_string(offset) + " is past its 128 bytes");
    return false;
  }
  // Reading, changing and writing back happen under one lock, so two programs that write different
  // bytes do not undo each other's change. readEeprom() takes no lock and may be called inside it.
  WorldLock lock(folder_, WorldLock::Mode::Exclusive);
  if (!lock.held()) {
    setError(error, lockError(folder_));
    return false;
  }
  auto current = readEeprom(library, error);
  // readEeprom() also checks that the robot exists and has filled in the error.
  if (!current) return false;
  // Bytes past the end are dropped without an error: four bytes at offset 126 of the 128 change
  // only 126 and 127.
  for (std::size_t i = 0; i < data.size() && offset + i < kEepromBytes; ++i)
    (*current)[offset + i] = data[i];
  std::error_code ec;
  fs::create_directories(robotFolder(library), ec);
  return plat::atomicReplace(eepromPath(library), std::string(current->begin(), current->end()),
                             error);
}

// ---------------------------------------------------------------- faults

std::vector<std::pair<std::string, std::string>> World::faultList() const {
  // Loaded from the file at every call, so a fault set by another program takes effect without
  // opening the world again.
  return plat::IniFile::load(folder_ / kWorldIni).entries("Faults");
}

std::optional<std::string> World::fault(std::string_view name) const {
  const plat::IniFile ini = plat::IniFile::load(folder_ / kWorldIni);
  if (!ini.has("Faults", name)) return std::nullopt;
  return ini.get("Faults", name);
}

// Reads and removes a fault in one step, for faults that should strike once. Of several programs
// asking at the same time, just one gets the value.
std::optional<std::string> World::takeFault(std::string_view name) const {
  if (!validFaultName(name)) return std::nullopt;
  // Cheap look first: most calls find no fault and need no lock.
  if (!fault(name)) return std::nullopt;
  std::optional<std::string> taken;
  const bool written = editWorldIni(
      [&](const std::string& text) -> std::optional<std::string> {
        const plat::IniFile ini = plat::IniFile::parse(text);
        if (!ini.has("Faults", name)) return std::nullopt;  // another caller took it
        // Fetched before the edit, whose null value pointer means "remove this entry".
        taken = ini.get("Faults", name);
        return detail::editFaults(text, name, nullptr, nullptr);
      },
      nullptr);
  // If the file could not be rewritten, the fault is still set, so it is not reported as taken
  // either. Otherwise it could strike twice.
  return written ? taken : std::nullopt;
}

std::optional<std::string> World::takeFault(std::string_view name,
                                            std::string_view qualifier) const {
  // The special form goes first: for "BurnFailAt" and "E" this tries "BurnFailAt.E" and then plain
  // "BurnFailAt". At most one of them is used up per call.
  if (!qualifier.empty())
    if (auto v = takeFault(std::string(name) + "." + std::string(qualifier))) return v;
  return takeFault(name);
}

bool World::setFault(std::string_view name, std::string_view value, std::string* error) const {
  if (!validFaultName(name) || value.find_first_of("\r\n") != std::string_view::npos) {
    setError(error,
             "a fault name must not be empty nor hold '=' or a line break, and a value "
             "must stay on one line");
    return false;
  }
  // Trimmed, so spaces around the value do not reach the file. An empty value is allowed and gives
  // a line "NAME=".
  const std::string v(plat::trim(value));
  return editWorldIni(
      [&](const std::string& text) { return detail::editFaults(text, name, &v, nullptr); }, error);
}

// False with an untouched `error` means that there was nothing to clear. Callers can tell that
// from a failure only if they pass in an empty string.
bool World::clearFault(std::string_view name, std::string* error) const {
  return editWorldIni(
      [&](const std::string& text) -> std::optional<std::string> {
        bool found = false;
        std::string edited = text;
        if (plat::trim(name).empty()) {
          // The names come from the text as it was, while each removal works on the result of the
          // one before, so all of them go in a single write.
          for (const auto& [key, v] : plat::IniFile::parse(text).entries("Faults")) {
            bool one = false;
            edited = detail::editFaults(edited, key, nullptr, &one);
            found = found || one;
          }
        } else {
          edited = detail::editFaults(text, name, nullptr, &found);
        }
        // Returning nothing leaves world.ini unwritten when there was no match.
        if (!found) return std::nullopt;
        return edited;
      },
      error);
}

// The one way faults are changed: the lock is held from reading the file to replacing it, so no
// other edit gets lost between. `edit` runs under that lock and must not call a method that takes
// it again.
bool World::editWorldIni(const std::function<std::optional<std::string>(const std::string&)>& edit,
                         std::string* error) const {
  WorldLock lock(folder_, WorldLock::Mode::Exclusive);
  if (!lock.held()) {
    setError(error, lockError(folder_));
    return false;
  }
  std::string why;
  const auto bytes = plat::readFile(folder_ / kWorldIni, 4 << 20, &why);
  if (!bytes) {
    setError(error, "cannot read " + (folder_ / kWorldIni).string() + ": " + why);
    return false;
  }
  const auto edited = edit(*bytes);
  // When `edit` returns nothing, the result is false and `error` is not set. takeFault() and
  // clearFault() use this to back out without a write.
  return edited && plat::atomicReplace(folder_ / kWorldIni, *edited, error);
}

namespace detail {

// Changes one entry of [Faults] and keeps all other lines as text, so comments and hand-made order
// survive. A null `value` removes the entry; otherwise it replaces the old one or is added.
// `found` reports whether the name was there.
std::string editFaults(const std::string& text, std::string_view name, const std::string* value,
                       bool* found) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto nl = text.find('\n', pos);
    // A last line without a line break counts as well. It gets one when the text is put together
    // again at the end.
    const auto end = nl == std::string::npos ? text.size() : nl;
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  const auto isHeader = [](std::string_view line) {
    line = plat::trim(line);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return !line.empty() && line.front() == '[';
  };
  const auto headerName = [](std::string_view line) {
    line = plat::trim(line);
    if (!line.empty() && line.back() == '\r') line = plat::trim(line.substr(0, line.size() - 1));
    // "[ Faults ]" gives "Faults", and anything after the bracket is ignored. Without a closing
    // bracket the rest of the line is the name. The line must start with '[', which isHeader() has
    // checked.
    const auto close = line.find(']');
    return std::string(plat::trim(
        line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
  };
  // The section runs from its header at `begin` up to, but not including, the next header at
  // `stop`. Both start at the number of lines, which stands for "not found" and "to the end of the
  // text".
  std::size_t begin = lines.size(), stop = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!isHeader(lines[i])) continue;
    if (begin == lines.size()) {
      if (plat::equalsNoCase(headerName(lines[i]), "Faults")) begin = i;
    } else {
      stop = i;
      break;
    }
  }
  if (begin == lines.size()) {
    while (!lines.empty() && plat::trim(lines.back()).empty()) lines.pop_back();
    // One blank line sets the new section apart from what comes before; blank lines at the end
    // were dropped first, so they do not pile up.
    lines.push_back("");
    lines.push_back("[Faults]");
    begin = lines.size() - 1;
    stop = lines.size();
  }
  bool hit = false;
  std::vector<std::string> out(lines.begin(), lines.begin() + static_cast<long>(begin) + 1);
  // Where a new entry will go: just behind the last line of the section that is not blank, or
  // behind the header if there is none.
  std::size_t lastEntry = out.size();
  for (std::size_t i = begin + 1; i < stop; ++i) {
    const auto eq = lines[i].find('=');
    if (eq != std::string::npos &&
        plat::equalsNoCase(plat::trim(std::string_view(lines[i]).substr(0, eq)),
                           plat::trim(name))) {
      // The loop goes on after a match, so every line with this name is dropped, and a name that
      // stood there twice is left with one value at most.
      hit = true;
      continue;
    }
    out.push_back(lines[i]);
    if (!plat::trim(lines[i]).empty()) lastEntry = out.size();
  }
  // For "[Faults]", "A=1", a blank line and "[Other]", setting B to 2 puts "B=2" at position 2,
  // right behind "A=1". The blank line still separates the two sections.
  if (value)
    out.insert(out.begin() + static_cast<long>(lastEntry),
               std::string(plat::trim(name)) + "=" + *value);
  out.insert(out.end(), lines.begin() + static_cast<long>(stop), lines.end());
  if (found) *found = hit;
  std::string result;
  // Each line ends in "\n". A line that came in with "\r\n" still carries its "\r", so its ending
  // does not change.
  for (const std::string& line : out) result += line + "\n";
  return result;
}

}  // namespace detail
}  // namespace sim
