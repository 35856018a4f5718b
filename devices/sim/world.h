// The simulated disc-robot world: robots, bins, writers, printers and discs
// that every program of the suite shares through one folder, with no server.
// This header gives the World and, through the headers it includes, the
// whole model: disc types, the disc (medium.h), the configuration of
// world.ini (world_config.h), places (places.h), faults and the lock.
//
// Where the world lives
//   $VELMORA_SIM, else $XDG_DATA_HOME/velmora/sim (plat::dataFolder()/"sim").
//
// Folder layout (paths relative to the world folder)
//   world.ini                    robots, writers, printers, bins, durations and
//                                the [Faults] section (format: world_config.h)
//   world.lock                   the world lock: flock, exclusive for every change
//                                of a place or of world.ini, shared for reads
//   staging/                     discs being created; never a place (see "Discs")
//   robots/<lib>/                one per robot, <lib> = its library number
//   robots/<lib>/eeprom.bin      the robot's EEPROM, 128 bytes (missing = zeros)
//   robots/<lib>/input<n>/       input bin n (from 1): discs in stack order
//   robots/<lib>/output<n>/      output bin n (from 1): discs in stack order
//   robots/<lib>/printer<n>/disc the disc in printer n (from 1), when there is one
//   robots/<lib>/reject/         the reject place: a pile of rejected discs in
//                                the order they dropped, like a bin (no capacity)
//   drives/<L>/                  one per writer and per drive outside robots,
//                                <L> = its drive letter ("E")
//   drives/<L>/disc              the disc in the writer, when there is one
//   drives/<L>/tray-open         present while the writer's tray is open
//   drives/<L>/view/             the files of the data disc in the writer, as the
//                                burning library's reader extracts them (tests
//                                may place files here directly)
//
// Discs: see medium.h. A bin's discs are folders named
//   "<8-digit sequence>-<serial>" in stack order (see "Discs" there).
//
// Moves, and why no disc is ever lost or duplicated
//   Every move is ONE rename(2) of the disc folder from its place to the
//   other, made under the exclusive world lock. rename is atomic: a process
//   that dies at any moment leaves the disc either where it was or where it
//   went, never in both and never in neither. The kernel drops the flock of a
//   dead process, so a crash never leaves the world locked. A new disc is
//   built completely in staging/ first and enters its bin by one rename, so a
//   crash while adding leaves at most a half-made folder in staging/, which is
//   no place (removed by the next init or add). Facts of a disc (medium.ini)
//   and world.ini are rewritten with plat::atomicReplace.
//
// Drives outside robots
//   A drive of world.ini's [Drive<k>] sections is a drive of the computer that
//   no robot reaches: a place like a writer (Place::writer), whose disc a
//   person puts in and takes out (velmora-sim move) and whose tray opens and
//   closes as a writer's does. No robot loads or unloads it.
//
// Watching a writer (for the drive layer)
//   Every change of a writer's disc or tray is a change of the entry "disc" or
//   "tray-open" directly inside drives/<L>/ (see World::driveFolder): a disc
//   arrives as IN_MOVED_TO "disc", leaves as IN_MOVED_FROM "disc"; the tray
//   opens as IN_CREATE "tray-open" and closes as IN_DELETE "tray-open". A burn
//   or a blank that changes the disc's facts touches the disc's own folder
//   (drives/<L>/disc/medium.ini), not drives/<L>/. Watch drives/<L>/ with
//   inotify (IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE) and ask
//   World::driveState for the state after each event.
//
// Thread safety: a World object holds a snapshot of world.ini and paths; its
// methods may be called from several threads and processes at once (every
// change goes through the world lock). Discs and faults are always read fresh
// from the folder, never cached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devices/sim/disc_types.h"
#include "devices/sim/faults.h"
#include "devices/sim/medium.h"
#include "devices/sim/places.h"
#include "devices/sim/world_config.h"
#include "devices/sim/world_lock.h"

namespace sim {

namespace fs = std::filesystem;

// $VELMORA_SIM, else $XDG_DATA_HOME/velmora/sim. Not created.
fs::path worldFolder();

constexpr std::size_t kEepromBytes = 128;

class World {
 public:
  // Loads world.ini of worldFolder() (or of `folder`) and creates any missing
  // place folder. Nothing, with `error` set ("no simulated world in <folder>:
  // run velmora-sim init"), when there is no readable world.ini.
  static std::optional<World> open(std::string* error = nullptr);
  static std::optional<World> open(const fs::path& folder, std::string* error = nullptr);

  // Writes a new world: world.ini for `robots`, every place folder, EEPROMs
  // cleared. Refused (false, `error` set) when world.ini exists unless `force`;
  // with `force` the old world's discs, drives and robots are removed first.
  static bool create(const fs::path& folder, const std::vector<RobotConfig>& robots, bool force,
                     std::string* error = nullptr);
  // The same with drives outside the robots.
  static bool create(const fs::path& folder, const std::vector<RobotConfig>& robots,
                     const std::vector<WriterConfig>& localDrives, bool force,
                     std::string* error = nullptr);

  const fs::path& folder() const { return folder_; }
  const std::vector<RobotConfig>& robots() const { return robots_; }
  const std::vector<std::string>& warnings() const { return warnings_; }
  const RobotConfig* robot(int library) const;
  // The writer with that drive letter (any case), in any robot.
  const WriterConfig* writer(char letter) const;
  // Every writer of every robot, in robot then writer order.
  std::vector<WriterConfig> writers() const;
  // The drives outside every robot, in world.ini's order.
  const std::vector<WriterConfig>& localDrives() const { return localDrives_; }
  // A robot's writer or a drive outside robots with that letter (any case):
  // a place that holds one disc and has a tray.
  const WriterConfig* drive(char letter) const;
  // Every writer, then every drive outside robots.
  std::vector<WriterConfig> drives() const;

  // ---- paths
  fs::path robotFolder(int library) const;
  fs::path driveFolder(char letter) const;  // the folder to watch for a writer
  fs::path viewFolder(char letter) const;   // drives/<L>/view, created on demand
  fs::path eepromPath(int library) const;
  // The folder of a place: a bin's folder, or the folder that holds "disc".
  fs::path placeFolder(const Place& place) const;

  // ---- discs (read under the shared lock)
  bool placeExists(const Place& place) const;
  // The discs of a place, bottom of the stack first (at most one for a
  // writer or printer).
  std::vector<DiscRef> discsIn(const Place& place) const;
  std::size_t discCount(const Place& place) const;
  // The disc on top of a bin or the reject pile, or the disc in a writer or
  // printer.
  std::optional<DiscRef> topDisc(const Place& place) const;
  // The disc of that serial (any case), wherever it lies.
  std::optional<DiscRef> findDisc(std::string_view serial) const;
  // Every disc of the world, place by place, all read under one lock: a
  // consistent census even while other processes move discs.
  std::vector<DiscRef> allDiscs() const;

  // Moves the top disc of `from` onto `to` (one rename under the exclusive
  // lock). On Ok, `moved` (when given) names the disc at its new place.
  MoveResult move(const Place& from, const Place& to, DiscRef* moved = nullptr,
                  std::string* error = nullptr) const;

  // Adds `count` discs made by `make` (called once per disc) on top of an
  // input or output bin, one by one; each is built in staging/ and enters the
  // bin with one rename. Returns how many were added (fewer when the bin
  // fills up; `error` says why).
  template <typename MakeMedium>
  int addDiscs(const Place& bin, int count, MakeMedium make, std::string* error = nullptr) const {
    int added = 0;
    for (; added < count; ++added)
      if (!addDisc(bin, make(), error)) break;
    return added;
  }
  bool addDisc(const Place& bin, const Medium& medium, std::string* error = nullptr) const;

  // ---- writers and drives outside robots
  DriveState driveState(char letter) const;
  bool trayOpen(char letter) const;
  bool setTrayOpen(char letter, bool open, std::string* error = nullptr) const;

  // ---- EEPROM (128 bytes; a missing or short file reads as zeros past its end)
  std::optional<std::vector<std::uint8_t>> readEeprom(int library,
                                                      std::string* error = nullptr) const;
  // Writes `data` at `offset` (bounded to 128 bytes), atomically, under the lock.
  bool writeEeprom(int library, std::size_t offset, const std::vector<std::uint8_t>& data,
                   std::string* error = nullptr) const;

  // ---- faults (always read fresh from world.ini)
  std::optional<std::string> fault(std::string_view name) const;
  // The fault's value, removed at once (one caller gets it, never two).
  std::optional<std::string> takeFault(std::string_view name) const;
  // `name` + "." + qualifier first, then `name` alone; taken when found.
  std::optional<std::string> takeFault(std::string_view name, std::string_view qualifier) const;
  std::vector<std::pair<std::string, std::string>> faultList() const;
  bool setFault(std::string_view name, std::string_view value, std::string* error = nullptr) const;
  // Clears one fault (true when it was set), or all with an empty name.
  bool clearFault(std::string_view name, std::string* error = nullptr) const;

 private:
  World() = default;
  std::vector<DiscRef> listPlace(const Place& place) const;
  // Rewrites world.ini under the exclusive world lock with what `edit` makes
  // of its text; `edit` returning nothing leaves the file as it is (false).
  bool editWorldIni(const std::function<std::optional<std::string>(const std::string&)>& edit,
                    std::string* error) const;
  fs::path folder_;
  std::vector<RobotConfig> robots_;
  std::vector<WriterConfig> localDrives_;
  std::vector<std::string> warnings_;
};

}  // namespace sim
