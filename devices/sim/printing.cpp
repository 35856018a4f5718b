// Printing in the simulated world: print devices, and the label a disc
// carries once printed.
#include "devices/sim/printing.h"

#include <cctype>

#include "devices/sim/ini_values.h"
#include "platform/core/files.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"

namespace sim {

namespace {

// Finds the device a printer name or drive letter stands for, and keeps the label of a printed
// disc. A label has two parts, the bitmap in the disc folder and the facts in the [Label] section
// of medium.ini, and counts as printed for describeLabel only when both are there. writeLabel
// stores them under the world lock; readLabelFacts reads the facts back with a default for each
// bad number.
constexpr std::string_view kLabelSection = "Label";
constexpr std::string_view kDiscEntry = "disc";  // a writer's or printer's one disc

// "E:" or "E: VENDOR PRODUCT" to 'E'; 0 for anything else.
char driveLetterOf(std::string_view name) {
  // "e: VENDOR" gives 'E', while "E", "E:VENDOR" and "EF:" give 0. The casts to unsigned char
  // matter because isalpha and toupper are undefined for negative values.
  name = plat::trim(name);
  if (name.size() < 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0])))
    return 0;
  if (name.size() > 2 && name[2] != ' ') return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
}

// The keys must match those readLabelFacts asks for, and Printed=1 is what makes it accept the
// section.
std::vector<std::pair<std::string, std::string>> labelEntries(const LabelFacts& f) {
  const auto n = [](int v) { return std::to_string(v); };
  return {{"Printed", "1"},          {"Image", std::string(kLabelFile)},
          {"Printer", f.printer},    {"Quality", n(f.quality)},
          {"Source", f.source},      {"Left", n(f.left)},
          {"Top", n(f.top)},         {"BlankCenter", n(f.blankCenter)},
          {"MaxSize", n(f.maxSize)}, {"OffsetX", n(f.offsetX)},
          {"OffsetY", n(f.offsetY)}, {"Width", n(f.width)},
          {"Height", n(f.height)}};
}

// A plus is added only above zero: 5 gives "+5", 0 gives "0" and -3 gives "-3".
std::string signedNumber(int v) { return (v > 0 ? "+" : "") + std::to_string(v); }

}  // namespace

std::optional<PrintDevice> findPrintDevice(const World& world, std::string_view name) {
  const std::string_view wanted = plat::trim(name);
  if (wanted.empty()) return std::nullopt;
  const char letter = driveLetterOf(wanted);
  // The first match wins, in the order of the robots, and within a robot its printers come before
  // its writers.
  for (const RobotConfig& r : world.robots()) {
    for (const PrinterConfig& p : r.printers) {
      // A printer matches by its full name or by a bare letter such as "E:". With more text after
      // the letter only the name counts, whereas a writer below is matched by its letter even in
      // "E: VENDOR PRODUCT".
      if (plat::equalsNoCase(p.name, wanted) ||
          (letter && p.letter == letter && wanted.size() == 2))
        return PrintDevice{Place::printer(r.library, p.index), p.name, r.library, p.printerType(),
                           r.durations.printMs};
    }
    for (const WriterConfig& w : r.writers) {
      // A writer whose printerType is 0 is passed over, so its letter finds no print device here.
      if (letter && w.letter == letter && w.printerType != 0)
        return PrintDevice{Place::writer(w.letter), std::string(1, w.letter) + ":", r.library,
                           w.printerType, r.durations.printMs};
    }
  }
  return std::nullopt;
}

std::vector<PrinterDrive> printerDrives(const World& world) {
  std::vector<PrinterDrive> drives;
  for (const RobotConfig& r : world.robots())
    for (const PrinterConfig& p : r.printers)
      if (p.letter)
        drives.push_back({plat::upperAscii(p.letter), Place::printer(r.library, p.index), p.name});
  return drives;
}

std::optional<PrinterDrive> printerDrive(const World& world, char letter) {
  // The letter is folded because the list holds upper-case letters. A letter of 0 finds nothing,
  // since printers without a letter are not in the list.
  letter = plat::upperAscii(letter);
  for (const PrinterDrive& drive : printerDrives(world))
    if (drive.letter == letter) return drive;
  return std::nullopt;
}

std::optional<LabelFacts> readLabelFacts(const fs::path& discFolder) {
  const auto medium = readMedium(discFolder);
  if (!medium) return std::nullopt;
  for (const Medium::OtherSection& s : medium->otherSections) {
    if (!plat::equalsNoCase(s.name, kLabelSection)) continue;
    // The entries are turned back into INI text so that the shared helpers can do the lookup, the
    // parsing and the range checks.
    std::string text = "[Label]\n";
    for (const auto& [key, value] : s.entries) text += key + "=" + value + "\n";
    const plat::IniFile ini = plat::IniFile::parse(text);
    // Only the value 1 counts as printed; a missing value, 0 or "yes" gives no facts.
    if (!detail::iniBool(ini, kLabelSection, "Printed", false)) return std::nullopt;
    // A number outside plus or minus one million takes the fallback instead of being cut to the
    // limit.
    const auto number = [&](std::string_view key, int fallback) {
      return detail::iniInt(ini, kLabelSection, key, fallback, -1000000, 1000000);
    };
    LabelFacts f;
    f.printer = ini.get(kLabelSection, "Printer");
    f.quality = number("Quality", 0);
    f.source = ini.get(kLabelSection, "Source");
    f.left = number("Left", 0);
    f.top = number("Top", 0);
    // The fallbacks of 22 and 118 are millimetres, the unit describeLabel prints them in.
    f.blankCenter = number("BlankCenter", 22);
    f.maxSize = number("MaxSize", 118);
    f.offsetX = number("OffsetX", 0);
    f.offsetY = number("OffsetY", 0);
    f.width = number("Width", 0);
    f.height = number("Height", 0);
    return f;
  }
  return std::nullopt;
}

LabelResult writeLabel(const World& world, const PrintDevice& device, std::string_view png,
                       const LabelFacts& facts, std::string* error) {
  WorldLock lock(world.folder(), WorldLock::Mode::Exclusive);
  if (!lock.held()) {
    if (error) *error = "the simulated world is locked";
    return LabelResult::NoDisc;
  }
  // Under the lock no robot moves a disc: the disc found here stays until
  // both files are written.
  const fs::path disc = world.placeFolder(device.place) / kDiscEntry;
  std::error_code ec;
  if (!fs::is_directory(disc, ec)) {
    if (error) *error = device.place.describe() + " holds no disc";
    return LabelResult::NoDisc;
  }
  // The facts are read before anything is written, so an unreadable medium.ini leaves the old
  // bitmap in place.
  auto medium = readMedium(disc, error);
  if (!medium) return LabelResult::Failed;
  // The bitmap goes first and the facts last. If a first print stops between the two, the disc has
  // no [Label] section and still reads as not printed.
  if (!plat::atomicReplace(disc / kLabelFile, png, error)) return LabelResult::Failed;
  // The old section is removed before the new one is added, because readLabelFacts stops at the
  // first [Label] it meets and would go on returning the old facts.
  std::erase_if(medium->otherSections, [](const Medium::OtherSection& s) {
    return plat::equalsNoCase(s.name, kLabelSection);
  });
  medium->otherSections.push_back({std::string(kLabelSection), labelEntries(facts)});
  return writeMedium(disc, *medium, error) ? LabelResult::Ok : LabelResult::Failed;
}

std::vector<std::string> describeLabel(const fs::path& discFolder) {
  const auto facts = readLabelFacts(discFolder);
  std::error_code ec;
  const fs::path image = discFolder / kLabelFile;
  // The error code overload keeps a failed check from throwing; it then reads as no image.
  if (!facts || !fs::exists(image, ec)) return {"Label: not printed"};
  return {
      "Label: printed by \"" + facts->printer + "\" at quality " + std::to_string(facts->quality),
      "  Image: " + image.string() + " (" + std::to_string(facts->width) + " x " +
          std::to_string(facts->height) + " pixels)",
      "  Printed from: " + facts->source,
      "  Calibration: left " + signedNumber(facts->left) + ", top " + signedNumber(facts->top) +
          " (0.1 mm), centre blank " + std::to_string(facts->blankCenter) + " mm, outer " +
          std::to_string(facts->maxSize) + " mm; image moved " + signedNumber(facts->offsetX) +
          ", " + signedNumber(facts->offsetY) + " pixels"};
}

}  // namespace sim
