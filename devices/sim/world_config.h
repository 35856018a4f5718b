// The world's configuration: robots, their writers, printers and bins, and
// the durations of their work, as world.ini describes them.
//
// world.ini (written by `velmora-sim init`; all numbers decimal)
//   [World]            Robots=<count>  Drives=<count of drives outside robots>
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
//   [Drive<k>]               k from 1 to Drives: a drive of the computer that
//                            no robot reaches (a master goes in by hand):
//                            Letter=<A..Z> Vendor= Product= Revision=
//   [Faults]                 <fault name>=<value> (see namespace faults)
//   A number that is missing or not a number takes its default; a writer or
//   drive without a letter A..Z, or with a letter another one already has, is
//   left out and reported in World::warnings(). A world.ini that cannot be
//   read at all is an error (open fails with a message); nothing in the world
//   folder is changed by reading it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sim {

// A writer of a robot, or a drive outside every robot (robot 0).
struct WriterConfig {
  char letter = 'E';
  std::string vendor;
  std::string product;
  std::string revision;
  int robot = 0;  // library number of the robot that owns it; 0 for a drive outside robots
  int index = 0;  // 1-based, in the robot's (or the outside drives') order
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
// A drive outside every robot with the simulated drive's vendor and product.
WriterConfig localDrive(char letter);
// The text of world.ini for a set of robots and drives outside them, with an
// empty [Faults] section.
std::string formatWorldIni(const std::vector<RobotConfig>& robots,
                           const std::vector<WriterConfig>& localDrives = {});

}  // namespace sim
