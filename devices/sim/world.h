// The simulated disc-robot world: robots, bins, writers, printers and discs
// that every program of the suite shares through one folder, with no server.
//
// Where the world lives
//   $VELMORA_SIM, else $XDG_DATA_HOME/velmora/sim (plat::dataFolder()/"sim").
//
// Folder layout (paths relative to the world folder)
//   world.ini                    robots, writers, printers, bins, durations and
//                                the [Faults] section (format below)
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
//   drives/<L>/                  one per writer, <L> = its drive letter ("E")
//   drives/<L>/disc              the disc in the writer, when there is one
//   drives/<L>/tray-open         present while the writer's tray is open
//   drives/<L>/view/             the files of the data disc in the writer, as the
//                                burning library's reader extracts them (tests
//                                may place files here directly)
//
// Discs
//   A disc is a folder holding medium.ini (its facts, see Medium), one file per
//   written track (trackNN.bin, NN from 01; a track file shorter than its track
//   reads as zeros) and, once printed, its label bitmap (label.png).
//   In a bin each disc folder is named "<8-digit sequence>-<serial>"; the
//   lowest sequence is the bottom of the stack, the highest the top. A robot
//   takes from the top and puts on top. The reject place is a pile kept the
//   same way: every rejected disc drops on top, however many there are (a
//   job that rejects several discs goes on). A writer and a printer hold at
//   most one disc, always under the fixed name "disc". (A world made before
//   the reject place became a pile may hold its one rejected disc as
//   reject/disc; it counts as the bottom of the pile.)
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
// Watching a writer (for the drive layer)
//   Every change of a writer's disc or tray is a change of the entry "disc" or
//   "tray-open" directly inside drives/<L>/ (see Paths::driveFolder): a disc
//   arrives as IN_MOVED_TO "disc", leaves as IN_MOVED_FROM "disc"; the tray
//   opens as IN_CREATE "tray-open" and closes as IN_DELETE "tray-open". A burn
//   or a blank that changes the disc's facts touches the disc's own folder
//   (drives/<L>/disc/medium.ini), not drives/<L>/. Watch drives/<L>/ with
//   inotify (IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE) and ask
//   World::driveState for the state after each event.
//
// world.ini (written by `velmora-sim init`; all numbers decimal)
//   [World]            Robots=<count>
//   [Robot<i>]         i from 1 to Robots:
//                      Library=<library number, unique, 1..>   (default i)
//                      Type=<0..5: 0 Feeder only, 1 Writer only, 2 Printer only,
//                            3 Writer/Printer only, 4 Writer-Printer,
//                            5 Printer-Writer>                 (default 4)
//                      Model=<text>  Info=<text>
//                      VID=<4 characters>  PID=<4 characters>
//                      Writers=<n> Printers=<n> InputBins=<n> OutputBins=<n>
//                      MoveMs BurnMs BlankMs VerifyMs PrintMs (unscaled ms;
//                      callers wait plat::scaled(value))
//   [Robot<i>.Writer<k>]     Letter=<A..Z> Vendor= Product= Revision=
//                            PrinterType=<n: a writer that prints labels
//                            itself, as the printer library reports it; 0 none>
//   [Robot<i>.Printer<k>]    Name=<text>  Letter=<A..Z or empty: a printer that
//                            the system also sees as a drive>
//                            Type=<the printer type the printer library
//                            reports: default 1 with a letter, 4 without;
//                            0 a printer the library does not support>
//   [Robot<i>.InputBin<k>]   Name=<text> Capacity=<discs>
//   [Robot<i>.OutputBin<k>]  Name=<text> Capacity=<discs>
//   [Faults]                 <fault name>=<value> (see namespace faults)
//   A number that is missing or not a number takes its default; a writer
//   without a letter A..Z, or with a letter another writer already has, is
//   left out and reported in World::warnings(). A world.ini that cannot be
//   read at all is an error (open fails with a message); nothing in the world
//   folder is changed by reading it.
//
// Thread safety: a World object holds a snapshot of world.ini and paths; its
// methods may be called from several threads and processes at once (every
// change goes through the world lock). Discs and faults are always read fresh
// from the folder, never cached.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- disc types

// The disc type codes the burning library reports (0 "Unknown" ... 22
// "HD-DVD-RW"; 14 is "Empty", no disc in the drive).
constexpr int kDiscTypeEmpty = 14;

// The text of a code ("DVD-R"); empty above 22 and below 0.
std::string_view discTypeText(int code);
// A readable name as velmora-sim takes it ("dvd-r", "cd-rw", "dvd+r-dl",
// "bd-re", "hd-dvd-r" ...; without regard to case; "dvd-r-dl" and "dvd-rdl"
// both work) to its code; nothing for an unknown name or for "empty".
std::optional<int> discTypeByName(std::string_view name);
// The readable name of a code ("dvd-r"); empty when it has none.
std::string_view discTypeName(int code);
// Every readable name, in code order (for help texts).
std::vector<std::string_view> discTypeNames();
// True for CD-RW, DVD-RAM, DVD-RW, DVD+RW, BD-RE, HD-DVD-RW.
bool discTypeRewritable(int code);
// True for the pressed kinds (CD-ROM, DVD-ROM, BD-ROM, HD-DVD-ROM): such a
// disc is always recorded and closed.
bool discTypeReadOnly(int code);
// The usual capacity of a disc of that type in 2048-byte sectors (0 for
// Unknown and Empty).
std::uint32_t discTypeCapacity(int code);

// ---------------------------------------------------------------- the disc model

constexpr std::uint32_t kSectorBytes = 2048;
inline constexpr std::string_view kMediumFile = "medium.ini";
inline constexpr std::string_view kLabelFile = "label.png";

// A track as the table of contents lists it. Addresses are sectors; the
// track's length is end - start.
struct Track {
  int number = 1;           // 1..99
  int session = 1;          // the session that holds it
  int mode = 1;             // track mode: 0 audio, 1 data mode 1, 2 data mode 2
  std::uint32_t start = 0;  // first sector
  std::uint32_t end = 0;    // one past the last sector
  std::uint32_t length() const { return end > start ? end - start : 0; }
};

// medium.ini:
//   [Disc]  Serial=  Type=<code>  Capacity=<sectors>  Blank=0|1  Rewritable=0|1
//           Closed=0|1  Sessions=<n>  Tracks=<n>  VolumeLabel=<text>
//   [Track<n>]  Session= Mode= Start= End=
// Defaults for a missing or bad value: Type 0, Capacity the type's usual
// capacity, Blank 1 when there are no tracks, Rewritable from the type, Closed
// 0, Sessions the highest session of a track. A track whose start or end is not
// a number, or whose end is before its start, is left out.
// Any other section (the printed label's [Label], see devices/sim/printing.h)
// is kept as it stands.
struct Medium {
  // A section of medium.ini other than [Disc] and [Track<n>] (the printed
  // label's facts, for one), kept as read so a rewrite keeps it.
  struct OtherSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
  };

  std::string serial;
  int type = 0;
  std::uint32_t capacity = 0;  // sectors
  bool blank = true;
  bool rewritable = false;
  bool closed = false;  // no more sessions can be added
  int sessions = 0;
  std::vector<Track> tracks;
  std::string volumeLabel;
  std::vector<OtherSection> otherSections;

  // Sum of the track lengths; free = capacity - used (0 when closed).
  std::uint64_t usedSectors() const;
  std::uint64_t freeSectors() const;
  std::uint64_t usedBytes() const { return usedSectors() * kSectorBytes; }
  std::uint64_t freeBytes() const { return freeSectors() * kSectorBytes; }

  // A fresh blank disc of that type with a new serial.
  static Medium blankDisc(int type);
  // A recorded, closed disc: one session with one data track of `sectors`.
  static Medium recordedDisc(int type, std::uint32_t sectors);
};

// A new serial number: 12 upper-case hexadecimal digits, random.
std::string newSerial();

// The file of track n inside a disc folder ("track01.bin").
std::string trackFileName(int number);

// Reads <disc>/medium.ini. Nothing, with `error` set, when the file is
// missing or unreadable; bad values take the defaults above.
std::optional<Medium> readMedium(const fs::path& discFolder, std::string* error = nullptr);
// Writes <disc>/medium.ini atomically.
bool writeMedium(const fs::path& discFolder, const Medium& medium, std::string* error = nullptr);
// The text of medium.ini for a medium (what writeMedium writes).
std::string formatMedium(const Medium& medium);

// ---------------------------------------------------------------- the world's configuration

struct WriterConfig {
  char letter = 'E';
  std::string vendor;
  std::string product;
  std::string revision;
  int robot = 0;  // library number of the robot that owns it
  int index = 0;  // 1-based, in the robot's order
  // A writer that prints labels itself: its printer type; 0 none.
  int printerType = 0;
  // "E: VENDOR PRODUCT", the name the robot library gives the drive.
  std::string driveName() const;
  // "VENDOR PRODUCT" (vendor and model, as the drive map shows it).
  std::string productName() const;
};

struct PrinterConfig {
  std::string name;
  char letter = 0;  // 0 when the system sees no drive for it
  int robot = 0;
  int index = 0;  // 1-based
  int type = -1;  // printer type; -1 takes the default of printerType()
  // The type the printer library reports: `type`, else 1 for a printer with
  // a drive letter and 4 for one without.
  int printerType() const { return type >= 0 ? type : (letter ? 1 : 4); }
};

struct BinConfig {
  std::string name;
  int capacity = 100;
  int index = 0;  // 1-based
};

// Unscaled durations in milliseconds; callers wait plat::scaled(ms).
struct Durations {
  int moveMs = 4000;     // one move of the arm (bin, writer, printer, reject)
  int burnMs = 30000;    // writing a whole disc (callers may scale by size)
  int blankMs = 10000;   // blanking a rewritable disc
  int verifyMs = 15000;  // verifying a whole disc
  int printMs = 20000;   // printing one label
};

struct RobotConfig {
  int library = 1;  // library number: the robot's id in the robot library
  int type = 4;     // 0..5, see the world.ini notes
  std::string model;
  std::string info;
  std::string vid;  // 4 characters
  std::string pid;  // 4 characters
  std::vector<WriterConfig> writers;
  std::vector<PrinterConfig> printers;
  std::vector<BinConfig> inputBins;
  std::vector<BinConfig> outputBins;
  Durations durations;
};

// "Feeder only" ... "Printer-Writer" for 0..5; "Unknown" otherwise.
std::string_view robotStyleText(int type);

// The default world of `velmora-sim init`: one Writer-Printer robot (library
// number 1) with writers E: and F:, one printer, an input bin and an output bin.
std::vector<RobotConfig> defaultRobots();
// The text of world.ini for a set of robots, with an empty [Faults] section.
std::string formatWorldIni(const std::vector<RobotConfig>& robots);

// ---------------------------------------------------------------- places

struct Place {
  enum class Kind { InputBin, OutputBin, Writer, Printer, Reject };
  Kind kind = Kind::InputBin;
  int robot = 0;    // library number (bins, printers, reject)
  int index = 0;    // 1-based bin or printer index
  char letter = 0;  // writer's drive letter

  static Place inputBin(int robot, int index) { return {Kind::InputBin, robot, index, 0}; }
  static Place outputBin(int robot, int index) { return {Kind::OutputBin, robot, index, 0}; }
  static Place writer(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    return {Kind::Writer, 0, 0, letter};
  }
  static Place printer(int robot, int index) { return {Kind::Printer, robot, index, 0}; }
  static Place reject(int robot) { return {Kind::Reject, robot, 0, 0}; }

  // A place that holds a stack of discs: an input or output bin, or the
  // reject pile (a stack without capacity). The others hold one disc.
  bool holdsStack() const {
    return kind == Kind::InputBin || kind == Kind::OutputBin || kind == Kind::Reject;
  }
  // An input or output bin: a stack with a capacity from world.ini.
  bool isBin() const { return kind == Kind::InputBin || kind == Kind::OutputBin; }
  // "robot 1 input bin 1", "writer E:", ... for messages.
  std::string describe() const;
};

// A disc where it lies now. `folder` is valid until the next move.
struct DiscRef {
  fs::path folder;
  std::string serial;  // from medium.ini (from the folder name when unreadable)
  Place place;
};

enum class MoveResult {
  Ok,
  NoDisc,       // the source place holds no disc
  Occupied,     // the target writer or printer already holds one
  BinFull,      // the target input or output bin holds its capacity
  NoSuchPlace,  // no such robot, bin, writer or printer in world.ini
  LockTimeout,  // the world lock could not be taken in time
  Failed,       // a file-system error (see the message)
};
std::string_view moveResultText(MoveResult result);

enum class DriveState { NoDevice, NoDisc, TrayOpen, DiscPresent };

// ---------------------------------------------------------------- faults

// Faults are named values in world.ini's [Faults] section; names compare
// without regard to case. A name given as prefix + qualifier takes the
// qualifier shown (a drive letter without colon, a library number, a call
// name). "Consumed" faults are taken (read and removed at once, under the
// lock) by the first call they hit; "standing" faults hold until cleared.
namespace faults {
// "Result.<call>" = result code: the next result of that robot library call
// (e.g. "Result.ZR_Robots_LoadDrive" = 426). Consumed.
inline constexpr std::string_view kNextResult = "Result.";
// = result code (non-zero): the robot library fails to start. Standing.
inline constexpr std::string_view kRobotLibraryStart = "RobotLibraryStart";
// = 1: the burning library fails to start. Standing.
inline constexpr std::string_view kBurnLibraryStart = "BurnLibraryStart";
// "DriveSilent.<L>" = 1: the drive never reports its disc (the drive layer
// shows no disc and sends no arrival). Standing.
inline constexpr std::string_view kDriveSilent = "DriveSilent.";
// "BurnFailAt" or "BurnFailAt.<L>" = percent 0..100: the next burn (on that
// drive) fails when it reaches that percentage. Consumed.
inline constexpr std::string_view kBurnFailAt = "BurnFailAt";
// "VerifyFails" or "VerifyFails.<L>" = 1: the next verify fails. Consumed.
inline constexpr std::string_view kVerifyFails = "VerifyFails";
// "PrintFails" or "PrintFails.<printer name>" = 1: the next print ends
// failed. Consumed.
inline constexpr std::string_view kPrintFails = "PrintFails";
// "EepromReadFails.<lib>" / "EepromWriteFails.<lib>" = 1: reading / writing
// that robot's EEPROM fails. Standing.
inline constexpr std::string_view kEepromReadFails = "EepromReadFails.";
inline constexpr std::string_view kEepromWriteFails = "EepromWriteFails.";
// "Unplugged.<lib>" = 1: the robot does not answer a connect. Standing.
inline constexpr std::string_view kUnplugged = "Unplugged.";
// "NotReady.<lib>" = 1: the robot is connected but reports itself not ready.
// Standing.
inline constexpr std::string_view kNotReady = "NotReady.";
// "PrintStatus.<printer>" = status word: what the robot reports as the state
// of that printer. Standing.
inline constexpr std::string_view kPrintStatus = "PrintStatus.";
}  // namespace faults

// ---------------------------------------------------------------- the world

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

  const fs::path& folder() const { return folder_; }
  const std::vector<RobotConfig>& robots() const { return robots_; }
  const std::vector<std::string>& warnings() const { return warnings_; }
  const RobotConfig* robot(int library) const;
  // The writer with that drive letter (any case), in any robot.
  const WriterConfig* writer(char letter) const;
  // Every writer of every robot, in robot then writer order.
  std::vector<WriterConfig> writers() const;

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

  // ---- writers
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
  std::vector<std::string> warnings_;
};

// The world lock: flock on world.lock, taken with a bounded wait (polling, so
// a stuck holder never hangs the caller). Released when destroyed, and by the
// kernel when the holder dies.
class WorldLock {
 public:
  enum class Mode { Shared, Exclusive };
  WorldLock(const fs::path& worldFolder, Mode mode,
            std::chrono::milliseconds timeout = std::chrono::seconds(20));
  ~WorldLock();
  WorldLock(const WorldLock&) = delete;
  WorldLock& operator=(const WorldLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace sim
