// The suite's programs (see programs.h).
#include "suite/programs.h"

#include "platform/core/text.h"

namespace suite {
namespace {

constexpr AppInfo kApps[] = {
    {"Sorvik", "Burn Audio", "Jobs", "3.5.0.3", "ZR Burn Audio",
     "You can burn audio files located on your computer to discs.\nOr you can burn and print discs "
     "with publishing supported models.",
     "ZR_Sorvik:", false},
    {"Tandrel", "Dev Evi Vada", "Bonus", "3.5.0.1", "Dev Evi Vada",
     "You can burn a disc set to many copies.\nOr you can burn and print the set with publishing "
     "supported models.",
     "OrvanePro3:Tandrel", true},
    {"Pellara", "Burn Data", "Jobs", "3.5.0.9", "ZR Data To Disc",
     "You can burn files/folders located on your computer to discs.\nOr you can burn and print "
     "discs with publishing supported models.",
     "ZR_Pellara:", false},
    {"Fennic", "Print Label", "Tools", "3.5.0.3", "ZR Print Label",
     "You can print discs with publishing supported models.\nPrinter maintenance or adjustment can "
     "be setup here.",
     "OrvanePro3:Fennic", true},
    {"Raskel", "Burn Image", "Jobs", "3.5.0.1", "ZR Image To Disc",
     "You can burn an ISO/MDS image file located on your computer to discs.\nOr you can burn and "
     "print discs with publishing supported models.",
     "ZR_Raskel:", false},
    {"Morvet", "Copy Disc", "Jobs", "3.5.0.1", "ZR Copy Disc",
     "You can copy discs from a master disc in the local drive of your computer.\nOr you can copy "
     "and print discs with publishing supported models.",
     "ZR_Morvet:", false},
    {"Halvek", "Disc to Image", "Tools", "3.5.0.5", "ZR Disc To Image",
     "You can create ISO image files from master discs in the autoloader.", "OrvanePro3:Halvek",
     true},
    {"Brenlo", "Disc to HDD", "Bonus", "3.5.0.14 Beta", "ZR Disc To HDD",
     "You can copy files/folders into selected hard drive from the master discs in the "
     "autoloader.",
     "OrvanePro3:Brenlo", true},
    {"Kestrin", "Queue Manager", "Tools", "3.5.1.16", "Queue Manager",
     "You can monitor and manage jobs to be processed.", kQueueManagerCaption, false},
    {"Wendra", "Erase Disc", "Tools", "3.5.0.1", "ZR Erase Disc",
     "You can erase the re-writable discs in the autoloader.", "OrvanePro3:Wendra", true},
    {"Nollis", "Data to Image", "Tools", "3.3.1.1", "ZR Data To Image",
     "You can create an ISO image file from files/folders.", "ZR_Nollis:", false, RobotUse::None},
    {"Galdra", "Interleave Copy", "Bonus", "3.5.0.1", "ZR Interleave Copy",
     "You can copy multiple master discs in interleave mode.", "OrvanePro3:Galdra", true},
};

}  // namespace

const AppInfo* findApp(std::string_view program) {
  for (const AppInfo& app : kApps)
    if (plat::equalsNoCase(app.program, program)) return &app;
  return nullptr;
}

}  // namespace suite
