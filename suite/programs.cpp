// The suite's programs (see programs.h).
#include "suite/programs.h"

#include <array>
#include <iterator>

#include "platform/core/text.h"

namespace suite {
namespace {

// Holds the suite's program descriptions as constant tables and answers lookups with pointers,
// references or spans into them, so results stay valid until the process exits. findApp searches
// this table alone, while findDesktopProgram searches a table of pointers that adds the launcher
// and the robots manager. The tools have their own table, reached by enum position or by sender.
// Entries are filled by position: one that stops at the icon gets null MIME types and
// RobotUse::Robot, so Nollis spells out its null to reach RobotUse::None.
constexpr AppInfo kApps[] = {
    {"Sorvik", "Burn Audio", "Jobs", "3.5.0.3", "ZR Burn Audio",
     "You can burn audio files located on your computer to discs.\nOr you can burn and print discs "
     "with publishing supported models.",
     "ZR_Sorvik:", false, "velmora-sorvik",
     "audio/mpeg;audio/x-ms-wma;audio/x-wav;application/x-orvane-audio-project;"},
    {"Tandrel", "Dev Evi Vada", "Bonus", "3.5.0.1", "Dev Evi Vada",
     "You can burn a disc set to many copies.\nOr you can burn and print the set with publishing "
     "supported models.",
     "OrvanePro3:Tandrel", true, "velmora-tandrel"},
    {"Pellara", "Burn Data", "Jobs", "3.5.0.9", "ZR Data To Disc",
     "You can burn files/folders located on your computer to discs.\nOr you can burn and print "
     "discs with publishing supported models.",
     "ZR_Pellara:", false, "velmora-pellara"},
    {"Fennic", "Print Label", "Tools", "3.5.0.3", "ZR Print Label",
     "You can print discs with publishing supported models.\nPrinter maintenance or adjustment can "
     "be setup here.",
     "OrvanePro3:Fennic", true, "velmora-fennic"},
    {"Raskel", "Burn Image", "Jobs", "3.5.0.1", "ZR Image To Disc",
     "You can burn an ISO/MDS image file located on your computer to discs.\nOr you can burn and "
     "print discs with publishing supported models.",
     "ZR_Raskel:", false, "velmora-raskel"},
    {"Morvet", "Copy Disc", "Jobs", "3.5.0.1", "ZR Copy Disc",
     "You can copy discs from a master disc in the local drive of your computer.\nOr you can copy "
     "and print discs with publishing supported models.",
     "ZR_Morvet:", false, "velmora-morvet"},
    {"Halvek", "Disc to Image", "Tools", "3.5.0.5", "ZR Disc To Image",
     "You can create ISO image files from master discs in the autoloader.", "OrvanePro3:Halvek",
     true, "velmora-halvek"},
    {"Brenlo", "Disc to HDD", "Bonus", "3.5.0.14 Beta", "ZR Disc To HDD",
     "You can copy files/folders into selected hard drive from the master discs in the "
     "autoloader.",
     "OrvanePro3:Brenlo", true, "velmora-brenlo"},
    {"Kestrin", "Queue Manager", "Tools", "3.5.1.16", "Queue Manager",
     "You can monitor and manage jobs to be processed.", kQueueManagerCaption, false,
     "velmora-kestrin"},
    {"Wendra", "Erase Disc", "Tools", "3.5.0.1", "ZR Erase Disc",
     "You can erase the re-writable discs in the autoloader.", "OrvanePro3:Wendra", true,
     "velmora-wendra"},
    {"Nollis", "Data to Image", "Tools", "3.3.1.1", "ZR Data To Image",
     "You can create an ISO image file from files/folders.", "ZR_Nollis:", false, "velmora-nollis",
     nullptr, RobotUse::None},
    {"Galdra", "Interleave Copy", "Bonus", "3.5.0.1", "ZR Interleave Copy",
     "You can copy multiple master discs in interleave mode.", "OrvanePro3:Galdra", true,
     "velmora-galdra"},
};

// Kept out of kApps, so findApp returns null for "OrvanePro3" while findDesktopProgram finds it.
// Code that walks the desktop programs must allow for the null appKey, type and caption here.
constexpr AppInfo kLauncher = {
    "OrvanePro3",
    nullptr,
    nullptr,
    "3.5.1.3",
    "Orvane Pro 3",
    "Lists the disc-publishing applications of the suite and starts the one you pick.",
    nullptr,
    false,
    "velmora-orvanepro3"};

constexpr AppInfo kRobotsManager = {
    "Harnel",
    nullptr,
    nullptr,
    kHarnelVersion,
    "ZR Robot Manager",
    "Moves the discs through the disc robots for the suite's programs.",
    kRobotManagerCaption,
    false,
    "velmora-harnel"};

// Filled at compile time by a lambda called on the spot: 12 entries of kApps plus 2 single ones
// make 14. The 2 must match the lines added after the loop: too small and the constant does not
// compile, too large and null pointers remain at the end, which findDesktopProgram would
// dereference.
constexpr auto kDesktopPrograms = [] {
  std::array<const AppInfo*, std::size(kApps) + 2> all{};
  std::size_t n = 0;
  for (const AppInfo& app : kApps) all[n++] = &app;
  all[n++] = &kLauncher;
  all[n++] = &kRobotsManager;
  return all;
}();

// The rows must stand in the order of the enum Tool, because toolInfo uses the enum value as the
// index: Tool::Eraser is 3 and must be the fourth row. The `tool` field is not consulted for that.
constexpr ToolInfo kTools[] = {
    {Tool::Testrel, "Testrel", kTestrelSender, kTestrelVersion},
    {Tool::Trimbel, "Trimbel", kTrimbelSender, kTrimbelVersion},
    {Tool::Corvath, "Corvath", kCorvathSender, kCorvathVersion},
    {Tool::Eraser, "Eraser", kEraserSender, kEraserVersion},
    {Tool::Lumerra, "Lumerra", kLumerraSender, nullptr},
    {Tool::Sundral, "Sundral", kSundralSender, kSundralVersion},
    {Tool::Grevik, "Grevik", kGrevikSender, kGrevikVersion},
};

}  // namespace

std::span<const ToolInfo> tools() { return kTools; }

// The index is not checked, so `tool` must be one of the named enumerators.
const ToolInfo& toolInfo(Tool tool) { return kTools[static_cast<std::size_t>(tool)]; }

// Matches the sender, not the executable name: "Trimbor" yields the Trimbel row, while "Trimbel"
// and "trimbor" yield null.
const ToolInfo* toolOfSender(std::string_view sender) {
  for (const ToolInfo& tool : kTools)
    if (sender == tool.sender) return &tool;
  return nullptr;
}

const AppInfo* findApp(std::string_view program) {
  for (const AppInfo& app : kApps)
    if (plat::equalsNoCase(app.program, program)) return &app;
  return nullptr;
}

const AppInfo& launcherApp() { return kLauncher; }
const AppInfo& robotsManagerApp() { return kRobotsManager; }

const AppInfo* findDesktopProgram(std::string_view program) {
  for (const AppInfo* app : kDesktopPrograms)
    if (plat::equalsNoCase(app->program, program)) return app;
  return nullptr;
}

std::span<const AppInfo* const> desktopPrograms() { return kDesktopPrograms; }

}  // namespace suite
