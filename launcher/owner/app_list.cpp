// The launcher's application lists (see app_list.h).
#include "launcher/owner/app_list.h"

#include <system_error>

#include "frame/language.h"
#include "platform/core/ini.h"
#include "platform/core/regular_file.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"

namespace fs = std::filesystem;

namespace launcher {

// Collects the registered applications from the registry into one list per tab and gives each the
// texts it shows. readApplications stores the registered title and default text first, because
// labelApp falls back on them. As labelApp changes neither of the two, it can run again on a
// stored entry to put it into another language.
Tab tabOfType(std::string_view type) {
  if (type == "Jobs") return Tab::Jobs;
  if (type == "Tools") return Tab::Tools;
  return Tab::Bonus;
}

void labelApp(ListedApp& app, std::string_view language) {
  std::error_code ec;
  // The error_code overload makes a path that cannot be examined count as a missing file instead
  // of throwing.
  if (app.iniPath.empty() || !fs::is_regular_file(app.iniPath, ec)) {
    app.caption = app.title;
    app.description = frame::UnescapeNewlines(app.defaultText);
    return;
  }
  const plat::IniFile ini = plat::IniFile::load(app.iniPath);
  const std::string title = ini.get(language, "Application.Title", app.title, 128);
  app.caption = ini.get(language, "Application.Item", title);
  app.description =
      frame::UnescapeNewlines(ini.get(language, "Application.Function.Text", app.defaultText));
}

AppLists readApplications(std::string_view language) {
  AppLists lists;
  const auto applications =
      plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kApplicationsKey);
  if (!applications) return lists;
  for (const std::string& name : applications->subkeyNames()) {
    const auto key = applications->openSubkey(name);
    if (!key) continue;  // an unreadable subkey is passed over
    ListedApp app;
    app.path = key->getString().value_or("");
    // A subkey without a default value gives an empty path, which is not absolute and so is
    // dropped here too.
    if (!app.path.is_absolute() || !plat::isExecutableFile(app.path)) continue;
    frame::MakeIniPath(app.path, app.iniPath);
    app.info = suite::findApp(app.path.filename().string());
    app.title = key->getString("Title").value_or("");
    app.defaultText = key->getString("Default Text").value_or("");
    labelApp(app, language);
    // The match on "Type" is exact, so "tools" in lower case goes to Bonus, index 2.
    lists[static_cast<std::size_t>(tabOfType(key->getString("Type").value_or("")))].push_back(
        std::move(app));
  }
  return lists;
}

}  // namespace launcher
