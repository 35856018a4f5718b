// velmora-sim: sets up and shows the simulated disc-robot world that the
// suite's robot, burning and printer libraries share, and sets its faults.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "devices/sim/audio_disc.h"
#include "devices/sim/printing.h"
#include "devices/sim/world.h"
#include "platform/core/files.h"
#include "platform/core/text.h"

namespace {

namespace fs = std::filesystem;
using sim::Place;
using sim::World;

// The exit code tells a script what went wrong: 2 means the command line itself was not
// understood, 1 means it was understood but the world could not be read or changed. Help that was
// asked for ends with 0.
constexpr int kOk = 0, kFailed = 1, kUsage = 2;

const char* const kMainHelp =
    "usage: velmora-sim COMMAND [ARGS]\n"
    "The simulated disc-robot world in $VELMORA_SIM (default $XDG_DATA_HOME/velmora/sim).\n"
    "\n"
    "commands:\n"
    "  init [--force] [--drive L]...   make the default world\n"
    "  status                          robots, bins, writers, printers and faults\n"
    "  add BIN TYPE COUNT [--recorded] put discs on a bin\n"
    "  show DISC                       a disc by serial, or the disc in a writer (E:)\n"
    "  move FROM TO                    move the top disc of one place onto another\n"
    "  tray L: open|close              open or close a drive's tray\n"
    "  fault set NAME VALUE            set a fault\n"
    "  fault clear [NAME]              clear one fault, or all\n"
    "\n"
    "velmora-sim COMMAND --help tells more.\n";

const char* const kInitHelp =
    "usage: velmora-sim init [--force] [--drive L]...\n"
    "Makes the default world: one Writer-Printer robot (library number 1) with\n"
    "writers E: and F:, one printer, an input bin of 50 blank DVD-R and an empty\n"
    "output bin. Each --drive adds a drive L: outside the robot, where a master\n"
    "disc goes in by hand (velmora-sim move). An existing world is kept unless\n"
    "--force is given; with --force its robots, drives and discs are replaced.\n";

const char* const kStatusHelp =
    "usage: velmora-sim status\n"
    "Shows every robot with its bins and their disc counts, every writer and\n"
    "printer with the disc it holds, and the faults that are set.\n";

const char* const kShowHelp =
    "usage: velmora-sim show DISC\n"
    "Shows a disc's facts, its files and its label. DISC is a serial number, or a\n"
    "writer's drive letter with a colon (E:) for the disc in that writer.\n";

const char* const kMoveHelp =
    "usage: velmora-sim move FROM TO [--robot LIB]\n"
    "Moves the top disc of FROM onto TO, as the robot's arm would, under the\n"
    "world lock. A place is a drive letter (E:), or input, input<n>, output,\n"
    "output<n>, printer, printer<n> or reject of robot LIB (default: the first\n"
    "robot). A drive outside the robots is worked by hand: its tray opens before\n"
    "a disc is taken out and stays open; a disc put in closes it.\n";

const char* const kTrayHelp =
    "usage: velmora-sim tray L: open|close\n"
    "Opens or closes the tray of drive L: (a writer or a drive outside the\n"
    "robots), as its eject button does.\n";

const char* const kFaultHelp =
    "usage: velmora-sim fault set NAME VALUE\n"
    "       velmora-sim fault clear [NAME]\n"
    "Faults the simulated devices act on (names without regard to case):\n"
    "  Result.<call>=<code>        the next result of a robot library call (once)\n"
    "  RobotLibraryStart=<code>    the robot library fails to start\n"
    "  BurnLibraryStart=1          the burning library fails to start\n"
    "  DriveSilent.<L>=1           drive L never reports its disc\n"
    "  BurnFailAt[.<L>]=<percent>  the next burn fails at that percentage (once)\n"
    "  VerifyFails[.<L>]=1         the next verify fails (once)\n"
    "  PrintFails[.<printer>]=1    the next print fails (once)\n"
    "  PrintCanceled[.<printer>]=1 the next print ends canceled (once)\n"
    "  PrintHangs[.<printer>]=1    the next print never reports its end (once)\n"
    "  EepromReadFails.<lib>=1     reading robot <lib>'s EEPROM fails\n"
    "  EepromWriteFails.<lib>=1    writing robot <lib>'s EEPROM fails\n"
    "  Unplugged.<lib>=1           robot <lib> does not answer\n";

// Built at run time, unlike the other help texts, because the list of disc types comes from
// sim::discTypeNames(). The list shown therefore follows that table without a second copy to keep
// up to date here.
std::string addHelp() {
  std::string text =
      "usage: velmora-sim add BIN TYPE COUNT [--recorded] [--robot LIB]\n"
      "Puts COUNT new discs on top of a bin. BIN is input, input<n>, output or\n"
      "output<n> of robot LIB (default: the first robot). Discs are blank unless\n"
      "--recorded (one closed data session); pressed kinds are always recorded.\n"
      "TYPE is one of:";
  for (const std::string_view name : sim::discTypeNames()) {
    text += ' ';
    text += name;
  }
  return text + "\n";
}

// Looks at every argument, so a --help anywhere wins over whatever else is on the line, even an
// argument that would be refused. The commands call this before they check or open anything.
bool wantsHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

// Prints the problem and the whole help text to stderr and hands back the exit code, so a command
// can refuse its arguments with a single return statement.
int usage(const std::string& problem, const std::string& help) {
  std::cerr << "velmora-sim: " << problem << "\n" << help;
  return kUsage;
}

// Opens the world in the default folder for the commands that work on an existing one; cmdInit
// opens its own. A failure has already been reported when this returns nothing, so callers just
// return kFailed.
std::optional<World> openWorld() {
  std::string error;
  auto world = World::open(&error);
  if (!world) {
    std::cerr << "velmora-sim: " << error << "\n";
    return std::nullopt;
  }
  // Warnings about world.ini do not stop the command. They go to stderr, which keeps stdout to the
  // command's own answer for a program that reads it.
  for (const std::string& w : world->warnings()) std::cerr << "velmora-sim: warning: " << w << "\n";
  return world;
}

// A megabyte here is 1024 * 1024 = 1048576 bytes, so 1572864 bytes show as "1.50 MB".
std::string megabytes(std::uint64_t bytes) {
  return plat::format("%.2f MB", static_cast<double>(bytes) / 1048576.0);
}

// "DVD-R blank 1A2B3C4D5E6F" or "unreadable disc (...)".
std::string discSummary(const sim::DiscRef& disc) {
  std::string error;
  const auto m = sim::readMedium(disc.folder, &error);
  // Without readable facts the serial comes from the DiscRef, which World derives from the folder
  // name in that case. The disc still gets a line in the listing instead of ending it.
  if (!m) return "disc " + disc.serial + " (facts unreadable)";
  std::string text = "disc " + m->serial + " " + std::string(sim::discTypeText(m->type));
  text += m->blank ? " blank" : " recorded";
  // Label facts are looked up apart from the medium, so a blank disc can show as printed too:
  // "disc 1A2B DVD-R blank, printed".
  if (sim::readLabelFacts(disc.folder)) text += ", printed";
  return text;
}

// Describes the top disc of a place. The world lock is held only while topDisc() looks; the disc's
// facts are read after that.
std::string heldDisc(const World& world, const Place& place) {
  const auto disc = world.topDisc(place);
  return disc ? discSummary(*disc) : std::string("empty");
}

// Takes "--robot LIB" out of `args`; false (after the usage message) when
// its value is not a library number.
bool takeRobotOption(std::vector<std::string>& args, std::optional<int>& robot,
                     const std::string& help, int& exitCode) {
  // Takes the first --robot only. A second one stays in the list and is then refused by the
  // caller, as an unknown option in cmdAdd or by the count of arguments in cmdMove.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--robot") continue;
    // A --robot at the very end has no value and is treated like one that does not parse. That is
    // also why the message below checks the index again before it quotes the value.
    robot = i + 1 < args.size() ? plat::parseNumber<int>(args[i + 1], 1) : std::nullopt;
    if (!robot) {
      exitCode = usage("not a library number: " + (i + 1 < args.size() ? args[i + 1] : ""), help);
      return false;
    }
    // Removes the option together with its value, so the caller can count what is left: "input
    // dvd-r 5 --robot 2" becomes the three words "input dvd-r 5", with robot set to 2.
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i + 2));
    return true;
  }
  // No --robot is no error. `robot` stays empty, and the caller falls back on firstRobot() once
  // the world is open.
  return true;
}

// "G", "G:" or "g:" as a drive letter.
std::optional<char> driveLetter(const std::string& text) {
  const bool colon = text.size() == 2 && text[1] == ':';
  // The cast matters: std::isalpha is undefined for a negative value, which a plain char can have
  // for a byte outside ASCII.
  if ((text.size() != 1 && !colon) || !std::isalpha(static_cast<unsigned char>(text[0])))
    return std::nullopt;
  return plat::upperAscii(text[0]);
}

// A place named on the command line: "E:" (a writer), or input[<n>],
// output[<n>], printer[<n>] or reject of robot `robot`.
std::optional<Place> placeNamed(const std::string& text, int robot) {
  // The colon is required here, unlike in driveLetter(), so a bare "E" is not taken for a drive.
  // Whether that drive exists is not checked; World::placeExists() decides that later.
  if (text.size() == 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0])))
    return Place::writer(text[0]);
  const std::string name = plat::foldCase(text);
  struct Prefix {
    const char* word;
    Place::Kind kind;
  };
  for (const Prefix p :
       {Prefix{"input", Place::Kind::InputBin}, Prefix{"output", Place::Kind::OutputBin},
        Prefix{"printer", Place::Kind::Printer}}) {
    // rfind with position 0 is a test for "starts with". The rest of the word must then be empty
    // or a number from 1 to 10.
    if (name.rfind(p.word, 0) != 0) continue;
    const std::string number = name.substr(std::string_view(p.word).size());
    // "input" and "input1" both give index 1 and "Output2" gives index 2, since the name was
    // case-folded. "inputs" leaves "s", which is no number, so the whole name is refused instead
    // of being tried against the next prefix.
    const auto index = number.empty() ? 1 : plat::parseNumber<int>(number, 1, 10);
    if (!index) return std::nullopt;
    return Place{p.kind, robot, *index, 0};
  }
  if (name == "reject") return Place::reject(robot);
  return std::nullopt;
}

// The robot used when --robot is not given. With no robots the answer is 1, a number no robot has,
// so that World reports a missing place instead of this code reading front() of an empty list.
int firstRobot(const World& world) {
  return world.robots().empty() ? 1 : world.robots().front().library;
}

int cmdInit(const std::vector<std::string>& args) {
  // The comma operator prints the help and then yields kOk as the return value. The other commands
  // use the same form.
  if (wantsHelp(args)) return std::cout << kInitHelp, kOk;
  bool force = false;
  std::vector<sim::WriterConfig> localDrives;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--force") {
      force = true;
    } else if (args[i] == "--drive" && i + 1 < args.size()) {
      // The index moves on to the value here, so the loop does not look at it again as an option,
      // and args[i] in the message below is the value, not "--drive".
      const auto letter = driveLetter(args[++i]);
      if (!letter) return usage("not a drive letter: " + args[i], kInitHelp);
      localDrives.push_back(sim::localDrive(*letter));
    } else {
      return usage("unknown argument for init: " + args[i], kInitHelp);
    }
  }
  const fs::path folder = sim::worldFolder();
  std::string error;
  // Without --force this fails when the folder already has a world.ini. Everything on the command
  // line has been checked by now, so a typing mistake never replaces a world.
  if (!World::create(folder, sim::defaultRobots(), localDrives, force, &error)) {
    std::cerr << "velmora-sim: " << error << "\n";
    return kFailed;
  }
  // create() reports only success, so the new world is opened again to get an object that discs
  // can be added to.
  auto world = World::open(folder, &error);
  if (!world) {
    std::cerr << "velmora-sim: " << error << "\n";
    return kFailed;
  }
  // Dereferenced without a check: "dvd-r" must stay a name that sim::discTypeByName() knows.
  const int dvdR = *sim::discTypeByName("dvd-r");
  // Relies on sim::defaultRobots() having a robot with library number 1 whose first input bin
  // takes 50 discs. A function is passed, not one finished disc, so that discs can be made one by
  // one.
  const int added = world->addDiscs(
      Place::inputBin(1, 1), 50, [&] { return sim::Medium::blankDisc(dvdR); }, &error);
  if (added != 50) {
    std::cerr << "velmora-sim: " << error << "\n";
    return kFailed;
  }
  std::cout << "Made a simulated world in " << folder.string() << ": one Writer-Printer robot, "
            << "writers E: and F:, one printer, 50 blank DVD-R in the input bin";
  // Lists the drives of the world as it was read back, not those of the command line, so the
  // message shows what world.ini really holds.
  for (const sim::WriterConfig& d : world->localDrives())
    std::cout << ", drive " << d.letter << ": outside the robot";
  for (const std::string& w : world->warnings()) std::cerr << "velmora-sim: warning: " << w << "\n";
  std::cout << ".\n";
  return kOk;
}

int cmdStatus(const std::vector<std::string>& args) {
  if (wantsHelp(args)) return std::cout << kStatusHelp, kOk;
  if (!args.empty()) return usage("status takes no arguments", kStatusHelp);
  // Arguments are checked before the world is opened, so a wrong call gets its usage message even
  // where no world exists.
  const auto world = openWorld();
  if (!world) return kFailed;
  std::cout << "Simulated world in " << world->folder().string() << "\n";
  if (world->robots().empty()) std::cout << "No robots.\n";
  for (const sim::RobotConfig& r : world->robots()) {
    std::cout << "Robot " << r.library << ": " << r.model << " (" << sim::robotStyleText(r.type)
              << ", VID " << r.vid << ", PID " << r.pid << ")\n";
    for (const sim::BinConfig& b : r.inputBins)
      std::cout << "  Input bin " << b.index << " \"" << b.name
                << "\": " << world->discCount(Place::inputBin(r.library, b.index)) << " of "
                << b.capacity << " discs\n";
    for (const sim::BinConfig& b : r.outputBins)
      std::cout << "  Output bin " << b.index << " \"" << b.name
                << "\": " << world->discCount(Place::outputBin(r.library, b.index)) << " of "
                << b.capacity << " discs\n";
    for (const sim::WriterConfig& w : r.writers) {
      std::cout << "  Writer " << w.driveName() << ": "
                << heldDisc(*world, Place::writer(w.letter));
      if (world->trayOpen(w.letter)) std::cout << " (tray open)";
      std::cout << "\n";
    }
    for (const sim::PrinterConfig& p : r.printers) {
      std::cout << "  Printer " << p.index << " \"" << p.name << "\"";
      // A zero letter means the printer has no drive letter, and then the brackets are left out.
      if (p.letter) std::cout << " (" << p.letter << ":)";
      std::cout << " type " << p.printerType();
      std::cout << ": " << heldDisc(*world, Place::printer(r.library, p.index)) << "\n";
    }
    // The reject place is a pile: its count, and the disc that dropped last.
    const auto rejected = world->discsIn(Place::reject(r.library));
    std::cout << "  Reject place: " << rejected.size()
              << (rejected.size() == 1 ? " disc" : " discs");
    if (!rejected.empty()) std::cout << " (top: " << discSummary(rejected.back()) << ")";
    std::cout << "\n";
  }
  for (const sim::WriterConfig& d : world->localDrives()) {
    std::cout << "Drive " << d.driveName() << " (outside the robots): "
              << heldDisc(*world, Place::writer(d.letter));
    if (world->trayOpen(d.letter)) std::cout << " (tray open)";
    std::cout << "\n";
  }
  // Read from world.ini at this point and not kept in the World object, so a fault set by another
  // program since the world was opened shows as well.
  const auto faults = world->faultList();
  if (faults.empty())
    std::cout << "Faults: none\n";
  else {
    std::cout << "Faults:\n";
    for (const auto& [name, value] : faults) std::cout << "  " << name << "=" << value << "\n";
  }
  return kOk;
}

int cmdAdd(const std::vector<std::string>& args) {
  if (wantsHelp(args)) return std::cout << addHelp(), kOk;
  // A copy, because the options are cut out of the list until only BIN TYPE COUNT should remain.
  std::vector<std::string> positional = args;
  std::optional<int> robot;
  int failed = kOk;
  if (!takeRobotOption(positional, robot, addHelp(), failed)) return failed;
  // std::erase removes every --recorded, so repeating it does no harm. The recognised options must
  // be gone before the loop below, which refuses anything that still starts with "--".
  const bool recorded = std::erase(positional, std::string("--recorded")) > 0;
  for (const std::string& a : positional)
    if (a.rfind("--", 0) == 0) return usage("unknown option: " + a, addHelp());
  if (positional.size() != 3) return usage("add needs BIN TYPE COUNT", addHelp());

  // Robot 0 is a placeholder: the right number may depend on the world, which is not open yet.
  // Only the kind and the index are used from this result, and a misspelled bin is reported
  // without touching the world.
  const auto bin = placeNamed(positional[0], 0);
  if (!bin || !bin->isBin())
    return usage("not a bin: " + positional[0] + " (input, input2, output ...)", addHelp());
  const auto type = sim::discTypeByName(positional[1]);
  if (!type) return usage("unknown disc type: " + positional[1], addHelp());
  const auto count = plat::parseNumber<int>(positional[2], 1, 100000);
  if (!count) return usage("not a disc count: " + positional[2], addHelp());

  const auto world = openWorld();
  if (!world) return kFailed;
  if (world->robots().empty()) {
    std::cerr << "velmora-sim: the world has no robots\n";
    return kFailed;
  }
  // The final place: kind and index from the name, robot from --robot or else the first one.
  // "input2" with --robot 3 becomes input bin 2 of robot 3.
  const Place place{bin->kind, robot.value_or(firstRobot(*world)), bin->index, 0};
  if (!world->placeExists(place)) {
    std::cerr << "velmora-sim: no such bin: " << place.describe() << "\n";
    return kFailed;
  }
  std::string error;
  // addDiscs() may stop early, for instance when the bin fills up. The number it returns is
  // compared with the number asked for below.
  const int added = world->addDiscs(
      place, *count,
      [&] {
        return recorded ? sim::Medium::recordedDisc(*type, 2048) : sim::Medium::blankDisc(*type);
      },
      &error);
  // Printed before the check for failure, because the discs that did go in stay there. The user
  // sees how many those were, then the reason for stopping, and the exit code is 1.
  std::cout << "Added " << added << " " << sim::discTypeText(*type) << " to " << place.describe()
            << " (" << world->discCount(place) << " discs now)\n";
  if (added != *count) {
    std::cerr << "velmora-sim: " << error << "\n";
    return kFailed;
  }
  return kOk;
}

void listFiles(const fs::path& folder, const std::string& indent) {
  std::error_code ec;
  std::size_t shown = 0;
  // The error_code forms keep the walk from throwing. A folder that cannot be opened yields no
  // entries and ends in "(none)"; an error midway ends the list where it stands.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // At most 500 entries are shown. The 501st prints "..." and ends the list, so a folder of
    // exactly 500 is listed in full.
    if (++shown > 500) {
      std::cout << indent << "...\n";
      return;
    }
    // Kept apart from `ec`, which the loop condition tests: trouble with the size or type of one
    // entry must not end the walk.
    std::error_code sizeEc;
    const fs::path rel = fs::relative(it->path(), folder, sizeEc);
    if (it->is_directory(sizeEc))
      std::cout << indent << rel.string() << "/\n";
    else
      std::cout << indent << rel.string() << " (" << it->file_size(sizeEc) << " bytes)\n";
  }
  if (shown == 0) std::cout << indent << "(none)\n";
}

int cmdShow(const std::vector<std::string>& args) {
  if (wantsHelp(args)) return std::cout << kShowHelp, kOk;
  if (args.size() != 1) return usage("show needs one DISC", kShowHelp);
  const auto world = openWorld();
  if (!world) return kFailed;
  const std::string& what = args[0];
  std::optional<sim::DiscRef> disc;
  const bool isLetter =
      what.size() == 2 && what[1] == ':' && std::isalpha(static_cast<unsigned char>(what[0]));
  if (isLetter) {
    // drive() knows both the robots' writers and the drives outside them. Asking it first tells an
    // unknown letter, which is a failure, from an empty drive, which is a normal answer with exit
    // code 0.
    if (!world->drive(what[0])) {
      std::cerr << "velmora-sim: no drive " << what << "\n";
      return kFailed;
    }
    disc = world->topDisc(Place::writer(what[0]));
    if (!disc) {
      std::cout << "Writer " << what << " holds no disc\n";
      return kOk;
    }
  } else {
    disc = world->findDisc(what);
    if (!disc) {
      std::cerr << "velmora-sim: no disc with serial " << what << "\n";
      return kFailed;
    }
  }
  std::cout << "Disc " << disc->serial << " in " << disc->place.describe() << "\n";
  std::string error;
  const auto m = sim::readMedium(disc->folder, &error);
  // Unreadable facts are shown as such and the command goes on, since the disc's files and label
  // may still be of use.
  if (!m) {
    std::cout << "  Facts: unreadable (" << error << ")\n";
  } else {
    std::cout << "  Type: " << m->type << " " << sim::discTypeText(m->type) << "\n"
              << "  Capacity: " << m->capacity << " sectors ("
              << megabytes(std::uint64_t{m->capacity} * sim::kSectorBytes) << ")\n"
              << "  Blank: " << (m->blank ? "yes" : "no")
              << ", rewritable: " << (m->rewritable ? "yes" : "no")
              << ", closed: " << (m->closed ? "yes" : "no") << "\n"
              << "  Used: " << megabytes(m->usedBytes()) << ", free: " << megabytes(m->freeBytes())
              << "\n"
              << "  Volume label: " << m->volumeLabel << "\n"
              << "  Sessions: " << m->sessions << ", tracks: " << m->tracks.size() << "\n";
    for (const sim::Track& t : m->tracks)
      std::cout << "    Track " << t.number << ": session " << t.session << ", mode " << t.mode
                << ", sectors " << t.start << " to " << t.end << "\n";
    for (const std::string& line : sim::describeAudio(*m)) std::cout << "  " << line << "\n";
  }
  std::cout << "  Files:\n";
  listFiles(disc->folder, "    ");
  // Tests where the disc lies, not how it was asked for, so a disc found by serial also gets this
  // part when it sits in a drive.
  if (disc->place.kind == Place::Kind::Writer) {
    std::cout << "  Shown in the drive's view folder:\n";
    listFiles(world->viewFolder(disc->place.letter), "    ");
  }
  for (const std::string& line : sim::describeLabel(disc->folder))
    std::cout << "  " << line << "\n";
  return kOk;
}

int cmdMove(const std::vector<std::string>& args) {
  if (wantsHelp(args)) return std::cout << kMoveHelp, kOk;
  std::vector<std::string> positional = args;
  std::optional<int> robot;
  int failed = kOk;
  if (!takeRobotOption(positional, robot, kMoveHelp, failed)) return failed;
  if (positional.size() != 2) return usage("move needs FROM TO", kMoveHelp);
  const auto world = openWorld();
  if (!world) return kFailed;
  // Unlike cmdAdd, this opens the world before it parses the places, because both names need the
  // robot's number. One --robot counts for FROM and TO alike.
  const int library = robot.value_or(firstRobot(*world));
  const auto from = placeNamed(positional[0], library);
  const auto to = placeNamed(positional[1], library);
  if (!from) return usage("not a place: " + positional[0], kMoveHelp);
  if (!to) return usage("not a place: " + positional[1], kMoveHelp);
  // A drive outside the robots is worked by a person: the tray opens to take
  // the disc out (and stays open), and closes over a disc put in.
  const auto byHand = [&](const Place& place) {
    return place.kind == Place::Kind::Writer && !world->writer(place.letter) &&
           world->drive(place.letter);
  };
  sim::DiscRef moved;
  std::string error;
  // Asks for a disc first, so the tray of an empty drive is left as it is and move() below reports
  // that there is no disc.
  if (byHand(*from) && world->topDisc(*from) && !world->setTrayOpen(from->letter, true, &error)) {
    std::cerr << "velmora-sim: " << error << "\n";
    return kFailed;
  }
  // The tray must be open before this and is closed only after it, in the order a person would do
  // it. `moved` is filled on success and already points at the disc's new folder.
  const sim::MoveResult result = world->move(*from, *to, &moved, &error);
  // By now the disc lies in its new place. If the tray will not close, the exit code is 1 but the
  // move is not undone.
  if (result == sim::MoveResult::Ok && byHand(*to) && !world->setTrayOpen(to->letter, false, &error)) {
    std::cerr << "velmora-sim: " << error << "\n";
    return kFailed;
  }
  if (result != sim::MoveResult::Ok) {
    std::cerr << "velmora-sim: " << sim::moveResultText(result)
              << (error.empty() ? "" : ": " + error) << "\n";
    return kFailed;
  }
  std::cout << "Moved " << discSummary(moved) << " from " << from->describe() << " to "
            << to->describe() << "\n";
  return kOk;
}

int cmdTray(const std::vector<std::string>& args) {
  if (wantsHelp(args)) return std::cout << kTrayHelp, kOk;
  // Only the exact lower-case words are taken, so the comparisons with "open" further down can
  // treat anything else as "close".
  if (args.size() != 2 || (args[1] != "open" && args[1] != "close"))
    return usage("tray needs L: and open or close", kTrayHelp);
  const auto letter = driveLetter(args[0]);
  if (!letter) return usage("not a drive letter: " + args[0], kTrayHelp);
  const auto world = openWorld();
  if (!world) return kFailed;
  std::string error;
  if (!world->setTrayOpen(*letter, args[1] == "open", &error)) {
    std::cerr << "velmora-sim: " << error << "\n";
    return kFailed;
  }
  std::cout << "Tray of drive " << *letter << ": " << (args[1] == "open" ? "open" : "closed")
            << "\n";
  return kOk;
}

int cmdFault(const std::vector<std::string>& args) {
  // A bare "fault" prints the same text as --help but ends with 2, so a script that forgot its
  // arguments notices.
  if (wantsHelp(args) || args.empty()) {
    std::cout << kFaultHelp;
    return args.empty() ? kUsage : kOk;
  }
  const auto world = openWorld();
  if (!world) return kFailed;
  std::string error;
  if (args[0] == "set") {
    if (args.size() != 3) return usage("fault set needs NAME VALUE", kFaultHelp);
    if (!world->setFault(args[1], args[2], &error)) {
      std::cerr << "velmora-sim: " << error << "\n";
      return kFailed;
    }
    std::cout << "Fault " << args[1] << "=" << args[2] << " set\n";
    return kOk;
  }
  if (args[0] == "clear") {
    if (args.size() > 2) return usage("fault clear takes at most one NAME", kFaultHelp);
    // An empty name is how World::clearFault() is told to clear them all, so an explicit empty
    // argument does the same as leaving NAME out.
    const std::string name = args.size() == 2 ? args[1] : std::string();
    if (!world->clearFault(name, &error)) {
      // clearFault() returns false both when it fails and when there was nothing to clear. Only a
      // failure fills `error`, which is why that string must start out empty; nothing to clear
      // counts as success.
      if (!error.empty()) {
        std::cerr << "velmora-sim: " << error << "\n";
        return kFailed;
      }
      std::cout << (name.empty() ? "No faults were set\n" : "Fault " + name + " was not set\n");
      return kOk;
    }
    std::cout << (name.empty() ? "All faults cleared\n" : "Fault " + name + " cleared\n");
    return kOk;
  }
  return usage("unknown fault command: " + args[0], kFaultHelp);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage("no command", kMainHelp);
  const std::string command = args.front();
  // The command word is removed, so each command's args[0] is its own first argument.
  args.erase(args.begin());
  if (command == "--help" || command == "-h" || command == "help")
    return std::cout << kMainHelp, kOk;
  if (command == "init") return cmdInit(args);
  if (command == "status") return cmdStatus(args);
  if (command == "add") return cmdAdd(args);
  if (command == "show") return cmdShow(args);
  if (command == "move") return cmdMove(args);
  if (command == "tray") return cmdTray(args);
  if (command == "fault") return cmdFault(args);
  return usage("unknown command: " + command, kMainHelp);
}
