// The desktop entries of the suite's windowed programs, written from their
// AppInfo (freedesktop Desktop Entry format): the title as Name, the
// launcher's description as Comment, what kind of program it is as
// GenericName and the words of its task as Keywords (what a desktop's search
// finds it by), the program's full path as Exec, the
// program's icon name as Icon, the categories of disc-burning programs, and
// the MIME types it opens where its AppInfo gives them (its Exec line then
// takes the files, %F). The robots manager's
// entry is hidden from menus: the launcher starts it, and it serves for
// autostart and to give its windows their picture.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace suite {
struct AppInfo;
}

namespace desktop {

// One argument of an Exec line, quoted and escaped so that a desktop splits
// it back into exactly `argument`.
std::string execArgument(std::string_view argument);

// The whole entry of `app` whose program lies at `program`.
std::string desktopEntry(const suite::AppInfo& app, const std::filesystem::path& program);

// The file name of the entry ("<icon name>.desktop").
std::string entryFileName(const suite::AppInfo& app);

// The MIME types the suite defines itself (the audio-CD program's projects,
// "*.O3A"), as a shared-mime-info package, and its file name.
std::string mimePackage();
inline constexpr const char* kMimePackageFile = "velmora-orvane.xml";

}  // namespace desktop
