// The suite's programs: their registration entries, mailbox captions,
// versions and the sender names their records carry.
#pragma once

#include <span>
#include <string_view>

namespace suite {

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

// The worker tools: version texts of their logs, and the sender names of
// their records.
inline constexpr const char* kTestrelVersion = "Version 3.1.3.4";
inline constexpr const char* kTestrelSender = "Testrel";
inline constexpr const char* kTrimbelVersion = "Version 3.2.1.1";
inline constexpr const char* kTrimbelSender = "Trimbor";
// The audio burner and the disc grabber.
inline constexpr const char* kSundralVersion = "Version 1.0.0.1";
inline constexpr const char* kSundralSender = "Sundral";
inline constexpr const char* kGrevikVersion = "Version 1.0.0.1";
inline constexpr const char* kGrevikSender = "Grevik";

}  // namespace suite
