// Printing in the simulated world: which devices print labels, what type the
// printer library reports for each, and the printed label a disc carries.
//
// Devices that print
//   A printer of world.ini prints on the disc that lies in it; a writer whose
//   PrinterType is not 0 prints on the disc in its drive. A device is named as
//   the programs name it: a printer by its Name (without regard to case), a
//   printer with a drive letter also as "X:", a writer as "E:" (a longer name
//   such as "E: VELMORA SIM-DVDRW" names the same writer).
//
// The printed label of a disc
//   <disc>/label.png      the image as it lies on the disc: the label bitmap
//                         shifted by the calibration, only the printable ring
//                         (outer diameter Max Size, centre blank Blank Center)
//                         inked, everything else transparent
//   medium.ini [Label]    Printed=1
//                         Image=label.png
//                         Printer=<device name>  Quality=<number>
//                         Source=<the bitmap that was printed>
//                         Left= Top= (0.1 mm)  BlankCenter= MaxSize= (mm)
//                         OffsetX= OffsetY= (pixels the image moved)
//                         Width= Height= (pixels)
//   Both are written atomically under the world lock, and only while the disc
//   still lies in the device: a disc that left before the print ended stays
//   unprinted.
//
// Faults (world.ini [Faults], names without regard to case; consumed by the
// print they hit, a printer's own entry before the general one):
//   PrintFails[.<device>]=1     the print ends failed
//   PrintCanceled[.<device>]=1  the print ends canceled
//   PrintHangs[.<device>]=1     the printer never reports the end
// (devices/sim/faults.h)
// The standing robot fault Unplugged.<lib>=1 makes its printers answer a
// print with a device error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/sim/world.h"

namespace sim {

// A device of the world that prints labels.
struct PrintDevice {
  Place place;       // the printer, or the writer, whose disc is printed
  std::string name;  // the printer's Name, or "E:" for a writer
  int robot = 0;     // library number of the robot it belongs to
  int type = 0;      // the printer type the printer library reports
  int printMs = 0;   // unscaled time of one print (the robot's PrintMs)
};

// The device of that name, or nothing when the world has none.
std::optional<PrintDevice> findPrintDevice(const World& world, std::string_view name);

// Printers the system also sees as drives (a Letter in world.ini): a disc
// the robot puts into one is a medium arriving in that drive, and leaves as
// a medium removed (the drive map reports both; devices/drives).
struct PrinterDrive {
  char letter = 0;
  Place place;       // the printer
  std::string name;  // the printer's Name
};
std::vector<PrinterDrive> printerDrives(const World& world);
std::optional<PrinterDrive> printerDrive(const World& world, char letter);

// The facts of a printed label ([Label] of medium.ini).
struct LabelFacts {
  std::string printer;
  int quality = 0;
  std::string source;
  int left = 0, top = 0;                // 0.1 mm
  int blankCenter = 22, maxSize = 118;  // mm
  int offsetX = 0, offsetY = 0;         // pixels
  int width = 0, height = 0;            // pixels
};

// The label facts of a disc, or nothing when it is not printed.
std::optional<LabelFacts> readLabelFacts(const fs::path& discFolder);

enum class LabelResult { Ok, NoDisc, Failed };

// Puts a printed label on the disc that lies in `device` now: `png` becomes
// its label.png and `facts` its [Label] section. NoDisc when the device holds
// no disc (or the world lock cannot be taken), Failed with `error` on a
// file-system error.
LabelResult writeLabel(const World& world, const PrintDevice& device, std::string_view png,
                       const LabelFacts& facts, std::string* error = nullptr);

// Lines that tell a disc's label for `velmora-sim show`: "printed by ... on
// ...", the image's full path and size, and the calibration it was printed
// with; or "not printed".
std::vector<std::string> describeLabel(const fs::path& discFolder);

}  // namespace sim
