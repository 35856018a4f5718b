// The applications the launcher lists: every subkey of the product key's
// "Applications" whose program is an executable regular file, in registry
// order, sorted into the Jobs, Tools and Bonus tabs by its "Type", with its
// caption and description in the current language.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace suite {
struct AppInfo;
}

namespace launcher {

enum class Tab { Jobs, Tools, Bonus };
inline constexpr std::size_t kTabCount = 3;

// "Jobs" and "Tools" have their tabs; any other type, or none, is Bonus.
Tab tabOfType(std::string_view type);

struct ListedApp {
  std::filesystem::path path;            // the registered program
  std::filesystem::path iniPath;         // its own language file (it may not exist)
  const suite::AppInfo* info = nullptr;  // the suite's entry of that program, for its picture
  std::string title;                     // "Title"
  std::string defaultText;               // "Default Text"
  // What the list shows, in the current language.
  std::string caption;
  std::string description;  // with real line breaks
};

using AppLists = std::array<std::vector<ListedApp>, kTabCount>;

// The registered applications, each labelled in `language`. A subkey whose
// program is missing, not a regular file or not executable is left out (a
// registered path is only ever started as a program, never opened by
// whatever else it names).
AppLists readApplications(std::string_view language);

// The texts of an application in `language`, from its own language file when
// that exists: the caption is "Application.Item", else "Application.Title",
// else the registered title; the description is "Application.Function.Text"
// (backslash-n a line break), else the registered text. Labelling again in
// another language never keeps the texts of the one before.
void labelApp(ListedApp& app, std::string_view language);

}  // namespace launcher
