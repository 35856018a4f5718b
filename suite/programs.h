// The suite's programs: their registration entries, mailbox captions,
// versions and the sender names their records carry.
#pragma once

#include <span>
#include <string_view>

namespace suite {

// How a program uses the robots: most choose one and drive it or hand it
// jobs; a program without robots (data to image) looks for none.
enum class RobotUse { Robot, None };

// One GUI program's registration and mailbox caption.
struct AppInfo {
  const char* program;      // executable name, e.g. "Tandrel"
  const char* appKey;       // subkey of Applications, also the "Title" value
  const char* type;         // "Jobs", "Tools" or "Bonus"
  const char* version;      // e.g. "3.5.0.1"
  const char* title;        // application title
  const char* defaultText;  // the launcher's description
  const char* caption;      // mailbox caption, or its prefix when numbered
  bool numberedCaption;     // prefix followed by the first free number
  // The program's icon name and the name of its desktop entry
  // ("<icon>.desktop"), which its windows carry so that they match it.
  const char* icon;
  // MIME types of files the program opens from its command line, as a
  // desktop entry lists them ("a/b;c/d;"), or null.
  const char* mimeTypes = nullptr;
  RobotUse robots = RobotUse::Robot;
};

// The entry of a GUI program by executable name (case-insensitive), or null.
// The programs the launcher lists: each registers itself under Applications.
const AppInfo* findApp(std::string_view program);

// The launcher and the robots manager: windowed programs with a desktop entry
// that register no application (appKey and type are null). The launcher has
// no mailbox (caption null).
const AppInfo& launcherApp();
const AppInfo& robotsManagerApp();

// Every program with a desktop entry (those of findApp, the launcher, the
// robots manager) by executable name (case-insensitive), or null.
const AppInfo* findDesktopProgram(std::string_view program);
// All of them, the launcher's table first.
std::span<const AppInfo* const> desktopPrograms();

// The queue manager's fixed mailbox caption.
inline constexpr const char* kQueueManagerCaption = "ZR_Spooler:";

// The robots manager: its mailbox (and main window) caption and version.
inline constexpr const char* kRobotManagerCaption = "ZR Robot Manager:";
inline constexpr const char* kHarnelVersion = "2.9.9.7";

// The autoplay guard: its program, started by the robots manager before each
// load into a writer, and its single-instance mailbox caption.
inline constexpr const char* kAutoplayGuardProgram = "Stobbel";
inline constexpr const char* kAutoplayGuardCaption = "Velmora Systems: Autoplay Stopper";

// The worker tools, the disc grabber and the audio burner: the programs
// other programs start for one disc, with the sender names of their records
// and the version texts of their logs.
inline constexpr const char* kTestrelVersion = "Version 3.1.3.4";
inline constexpr const char* kTestrelSender = "Testrel";
inline constexpr const char* kTrimbelVersion = "Version 3.2.1.1";
inline constexpr const char* kTrimbelSender = "Trimbor";
inline constexpr const char* kCorvathVersion = "Version 3.2.0.7";
inline constexpr const char* kCorvathSender = "Corvath";
inline constexpr const char* kEraserVersion = "Version 3.1.2.6";
inline constexpr const char* kEraserSender = "Eraser";
inline constexpr const char* kLumerraSender = "Lumerra";  // it keeps no log: no version text
inline constexpr const char* kSundralVersion = "Version 1.0.0.1";
inline constexpr const char* kSundralSender = "Sundral";
inline constexpr const char* kGrevikVersion = "Version 1.0.0.1";
inline constexpr const char* kGrevikSender = "Grevik";

enum class Tool { Testrel, Trimbel, Corvath, Eraser, Lumerra, Sundral, Grevik };

struct ToolInfo {
  Tool tool;
  const char* program;  // executable name, e.g. "Trimbel"
  const char* sender;   // the sender of its records, e.g. "Trimbor"
  const char* version;  // the version text of its log, or null
};

// The seven tools, in the order of Tool.
std::span<const ToolInfo> tools();
const ToolInfo& toolInfo(Tool tool);
// The tool whose records carry `sender` (compared exactly), or null: the one
// table every program routes its records by.
const ToolInfo* toolOfSender(std::string_view sender);

}  // namespace suite
