// The world's configuration: reading world.ini into robots, the default
// world of `velmora-sim init`, and the text of world.ini.
#include <algorithm>
#include <optional>
#include <set>

#include "devices/sim/ini_values.h"
#include "devices/sim/world.h"
#include "devices/sim/world_internal.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"

namespace sim {

using detail::iniInt;

namespace {

// Every CR or LF becomes one space, so a value cannot end its key=value line early: a name holding
// "A\n[Robot9]" would otherwise open a new section in world.ini. A CR LF pair becomes two spaces.
std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// The reader and the formatter both build section names here, which keeps the two in step. Both
// numbers are 1-based: section(2, "Writer", 1) gives "Robot2.Writer1".
std::string section(int robot, const char* kind, int index) {
  return "Robot" + std::to_string(robot) + "." + kind + std::to_string(index);
}

// Accepts one letter in either case, with or without a colon: "e:" gives 'E'. Anything else gives
// 0, including empty text and "E:\", which is still three characters long when its size is tested.
char parseLetter(std::string_view text) {
  text = plat::trim(text);
  if (!text.empty() && text.back() == ':') text.remove_suffix(1);
  if (text.size() != 1) return 0;
  const char c = plat::upperAscii(text[0]);
  return (c >= 'A' && c <= 'Z') ? c : 0;
}

// No bin is ever left out: a section that is missing still yields a bin with the default name,
// such as "Input 2", and capacity 100. The index can therefore be the section number itself.
std::vector<BinConfig> readBins(const plat::IniFile& ini, int robotIndex, const char* kind,
                                int count, const char* defaultName) {
  std::vector<BinConfig> bins;
  for (int k = 1; k <= count; ++k) {
    const std::string s = section(robotIndex, kind, k);
    BinConfig bin;
    bin.index = k;
    bin.name = ini.get(s, "Name", std::string(defaultName) + " " + std::to_string(k));
    bin.capacity = iniInt(ini, s, "Capacity", 100, 0, 1000000);
    bins.push_back(bin);
  }
  return bins;
}

// The letter and names of a writer or drive section; nothing (with a
// warning) when its letter is missing or taken.
std::optional<WriterConfig> readDrive(const plat::IniFile& ini, const std::string& s,
                                      const char* what, const char* product,
                                      std::set<char>& letters, std::vector<std::string>& warnings) {
  WriterConfig w;
  w.letter = parseLetter(ini.get(s, "Letter"));
  // This returns before the insert below, so the 0 of a missing letter never enters the set of
  // taken letters.
  if (!w.letter) {
    warnings.push_back(s + ": no drive letter A to Z; " + what + " left out");
    return std::nullopt;
  }
  // insert tests and claims the letter in one step. The caller's set lives on across robots and
  // outside drives, so the section read first keeps a letter and later ones lose it.
  if (!letters.insert(w.letter).second) {
    warnings.push_back(s + ": drive letter " + std::string(1, w.letter) +
                       ": is taken by another drive; " + what + " left out");
    return std::nullopt;
  }
  w.vendor = ini.get(s, "Vendor", "VELMORA");
  w.product = ini.get(s, "Product", product);
  w.revision = ini.get(s, "Revision", "1.00");
  // robot, index and printerType still hold their struct defaults here; the callers fill in those
  // that apply.
  return w;
}

}  // namespace

std::string WriterConfig::productName() const {
  std::string name = vendor;
  // The space goes in only between two non-empty parts, so an empty vendor gives "SIM-DVDRW" with
  // no leading blank.
  if (!name.empty() && !product.empty()) name += ' ';
  return name + product;
}

std::string WriterConfig::driveName() const {
  return std::string(1, letter) + ": " + productName();
}

std::string_view robotStyleText(int type) {
  static constexpr std::string_view kStyles[] = {"Feeder only",    "Writer only",
                                                 "Printer only",   "Writer/Printer only",
                                                 "Writer-Printer", "Printer-Writer"};
  // The bounds must match the six entries of kStyles. The returned views point at string literals,
  // so they stay valid for the whole run.
  if (type < 0 || type > 5) return "Unknown";
  return kStyles[type];
}

std::vector<RobotConfig> defaultRobots() {
  RobotConfig r;
  r.library = 1;
  r.type = 4;
  r.model = "Velmora DiscRobot 3000 (simulated)";
  r.info = "Simulated Writer-Printer robot";
  r.vid = "0723";
  r.pid = "0012";
  for (const char letter : {'E', 'F'}) {
    WriterConfig w;
    w.letter = letter;
    w.vendor = "VELMORA";
    w.product = "SIM-DVDRW";
    w.revision = "1.00";
    w.robot = 1;
    // The size is taken before the push, so E gets index 1 and F gets index 2.
    w.index = static_cast<int>(r.writers.size()) + 1;
    r.writers.push_back(w);
  }
  // These initializers follow the field order in the structs, so reordering fields changes their
  // meaning. Here the letter is 0, robot and index are 1, and type keeps its -1, which
  // printerType() turns into 4.
  r.printers.push_back(PrinterConfig{"Velmora Disc Printer (simulated)", 0, 1, 1});
  r.inputBins.push_back(BinConfig{"Input 1", 100, 1});
  r.outputBins.push_back(BinConfig{"Output 1", 100, 1});
  return {r};
}

// robot stays 0, which marks a drive outside robots. The letter is upper-cased but not checked
// against A to Z.
WriterConfig localDrive(char letter) {
  WriterConfig drive;
  drive.letter = plat::upperAscii(letter);
  drive.vendor = "VELMORA";
  drive.product = "SIM-DVDROM";
  drive.revision = "1.00";
  return drive;
}

namespace {

// The keys are those readDrive reads. The text ends with a newline so that a caller can append
// more keys to the same section, as is done for PrinterType.
std::string driveLines(const WriterConfig& w) {
  return "Letter=" + std::string(1, w.letter) + "\nVendor=" + oneLine(w.vendor) +
         "\nProduct=" + oneLine(w.product) + "\nRevision=" + oneLine(w.revision) + "\n";
}

}  // namespace

std::string formatWorldIni(const std::vector<RobotConfig>& robots,
                           const std::vector<WriterConfig>& localDrives) {
  std::string out = "[World]\nRobots=" + std::to_string(robots.size()) + "\n";
  if (!localDrives.empty()) out += "Drives=" + std::to_string(localDrives.size()) + "\n";
  for (std::size_t i = 0; i < robots.size(); ++i) {
    const RobotConfig& r = robots[i];
    // Sections are numbered by position in the vectors, not by the stored index, because the
    // readers count from 1 up to the written totals. Numbers thus have no gaps: if Writer1 was
    // left out on reading, the former Writer2 is written as Writer1.
    const int n = static_cast<int>(i) + 1;
    out += "\n[Robot" + std::to_string(n) + "]\n";
    out += "Library=" + std::to_string(r.library) + "\n";
    out += "Type=" + std::to_string(r.type) + "\n";
    out += "Model=" + oneLine(r.model) + "\n";
    out += "Info=" + oneLine(r.info) + "\n";
    out += "VID=" + oneLine(r.vid) + "\n";
    out += "PID=" + oneLine(r.pid) + "\n";
    out += "Writers=" + std::to_string(r.writers.size()) + "\n";
    out += "Printers=" + std::to_string(r.printers.size()) + "\n";
    out += "InputBins=" + std::to_string(r.inputBins.size()) + "\n";
    out += "OutputBins=" + std::to_string(r.outputBins.size()) + "\n";
    out += "MoveMs=" + std::to_string(r.durations.moveMs) + "\n";
    out += "BurnMs=" + std::to_string(r.durations.burnMs) + "\n";
    out += "BlankMs=" + std::to_string(r.durations.blankMs) + "\n";
    out += "VerifyMs=" + std::to_string(r.durations.verifyMs) + "\n";
    out += "PrintMs=" + std::to_string(r.durations.printMs) + "\n";
    for (std::size_t k = 0; k < r.writers.size(); ++k) {
      const WriterConfig& w = r.writers[k];
      out += "\n[" + section(n, "Writer", static_cast<int>(k) + 1) + "]\n";
      out += driveLines(w);
      // Left out when 0, since readRobots takes a missing PrinterType as 0.
      if (w.printerType) out += "PrinterType=" + std::to_string(w.printerType) + "\n";
    }
    for (std::size_t k = 0; k < r.printers.size(); ++k) {
      const PrinterConfig& p = r.printers[k];
      out += "\n[" + section(n, "Printer", static_cast<int>(k) + 1) + "]\n";
      out += "Name=" + oneLine(p.name) + "\n";
      // A printer without a drive gets an empty value, which parseLetter reads back as 0; writing
      // the character 0 itself would put a NUL byte into the text.
      out += "Letter=" + (p.letter ? std::string(1, p.letter) : std::string()) + "\n";
      // The resolved type is written, not the raw field: a -1 without a letter comes out as 4.
      // Once read back, the type is fixed and no longer follows the letter.
      out += "Type=" + std::to_string(p.printerType()) + "\n";
    }
    // Captures n and out by reference, so both calls below write under the current robot's number.
    const auto bins = [&](const std::vector<BinConfig>& list, const char* kind) {
      for (std::size_t k = 0; k < list.size(); ++k) {
        out += "\n[" + section(n, kind, static_cast<int>(k) + 1) + "]\n";
        out += "Name=" + oneLine(list[k].name) + "\n";
        out += "Capacity=" + std::to_string(list[k].capacity) + "\n";
      }
    };
    bins(r.inputBins, "InputBin");
    bins(r.outputBins, "OutputBin");
  }
  for (std::size_t k = 0; k < localDrives.size(); ++k)
    out += "\n[Drive" + std::to_string(k + 1) + "]\n" + driveLines(localDrives[k]);
  out += "\n[Faults]\n";
  return out;
}

namespace detail {

std::vector<RobotConfig> readRobots(const plat::IniFile& ini, std::set<char>& letters,
                                    std::vector<std::string>& warnings) {
  std::vector<RobotConfig> robots;
  std::set<int> libraries;
  const int count = iniInt(ini, "World", "Robots", 0, 0, 26);
  for (int i = 1; i <= count; ++i) {
    const std::string s = "Robot" + std::to_string(i);
    RobotConfig r;
    r.library = iniInt(ini, s, "Library", i, 1, 1000000);
    // The default library number is the section number, so defaults can collide too: with
    // Library=2 in Robot1 and none in Robot2, Robot2 is left out. Skipping here, before its
    // writers are read, means that such a robot claims no drive letters.
    if (!libraries.insert(r.library).second) {
      warnings.push_back(s + ": library number " + std::to_string(r.library) +
                         " is taken by another robot; robot left out");
      continue;
    }
    r.type = iniInt(ini, s, "Type", 4, 0, 5);
    r.model = ini.get(s, "Model", "Simulated robot " + std::to_string(i));
    r.info = ini.get(s, "Info");
    r.vid = ini.get(s, "VID", "0000", 5);
    r.pid = ini.get(s, "PID", "0000", 5);
    // A default-constructed Durations supplies the defaults, such as 4000 for MoveMs, so they are
    // stated only in the struct. The upper limit of 3600000 ms is one hour.
    Durations d;
    r.durations.moveMs = iniInt(ini, s, "MoveMs", d.moveMs, 0, 3600000);
    r.durations.burnMs = iniInt(ini, s, "BurnMs", d.burnMs, 0, 3600000);
    r.durations.blankMs = iniInt(ini, s, "BlankMs", d.blankMs, 0, 3600000);
    r.durations.verifyMs = iniInt(ini, s, "VerifyMs", d.verifyMs, 0, 3600000);
    r.durations.printMs = iniInt(ini, s, "PrintMs", d.printMs, 0, 3600000);

    const int writers = iniInt(ini, s, "Writers", 0, 0, 26);
    for (int k = 1; k <= writers; ++k) {
      const std::string ws = section(i, "Writer", k);
      auto w = readDrive(ini, ws, "writer", "SIM-DVDRW", letters, warnings);
      if (!w) continue;
      w->printerType = iniInt(ini, ws, "PrinterType", 0, 0, 1000);
      w->robot = r.library;
      // Counts the writers kept so far, not the sections: if Writer1 is left out, Writer2 gets
      // index 1. The robot field above holds the library number, which can differ from i.
      w->index = static_cast<int>(r.writers.size()) + 1;
      r.writers.push_back(*w);
    }
    const int printers = iniInt(ini, s, "Printers", 0, 0, 26);
    for (int k = 1; k <= printers; ++k) {
      const std::string ps = section(i, "Printer", k);
      PrinterConfig p;
      p.name = ini.get(ps, "Name", "Simulated printer " + std::to_string(k));
      // A printer's letter is neither looked up in `letters` nor added to it, and a missing one
      // gives 0 without a warning.
      p.letter = parseLetter(ini.get(ps, "Letter"));
      // -1 marks a type that was not given and leaves the choice to printerType(); an explicit 0
      // is kept as 0.
      p.type = iniInt(ini, ps, "Type", -1, 0, 1000);
      p.robot = r.library;
      p.index = k;
      r.printers.push_back(p);
    }
    // Without a count a robot gets one input and one output bin, whereas missing writer and
    // printer counts mean none.
    r.inputBins = readBins(ini, i, "InputBin", iniInt(ini, s, "InputBins", 1, 0, 10), "Input");
    r.outputBins = readBins(ini, i, "OutputBin", iniInt(ini, s, "OutputBins", 1, 0, 10), "Output");
    robots.push_back(std::move(r));
  }
  return robots;
}

std::vector<WriterConfig> readLocalDrives(const plat::IniFile& ini, std::set<char>& letters,
                                          std::vector<std::string>& warnings) {
  std::vector<WriterConfig> drives;
  const int count = iniInt(ini, "World", "Drives", 0, 0, 26);
  for (int k = 1; k <= count; ++k) {
    auto drive =
        readDrive(ini, "Drive" + std::to_string(k), "drive", "SIM-DVDROM", letters, warnings);
    if (!drive) continue;
    // Numbers only the drives kept, as for writers; robot stays 0.
    drive->index = static_cast<int>(drives.size()) + 1;
    drives.push_back(*drive);
  }
  return drives;
}

}  // namespace detail
}  // namespace sim
