// The launcher's owner (see launcher_app.h).
#include "launcher/owner/launcher_app.h"

#include <charconv>

#include "frame/language.h"
#include "platform/core/ini.h"
#include "platform/core/regular_file.h"
#include "platform/registry/registry.h"
#include "suite/day_log.h"
#include "suite/registry_keys.h"

namespace fs = std::filesystem;

namespace launcher {
namespace {

// Holds the current language and the application lists, and keeps the shown texts in step with
// that language. start() has to run before the lists have content; after it, launch() turns a tab
// and row into a program to start, and setLanguage() relabels the same entries in place. Both
// start() and setLanguage() go through LocalizeTexts(), which also passes the language on to the
// registry and the frame.
constexpr const char* kLogFile = "Launcher.log";

}  // namespace

plat::StartResult startShown(const fs::path& program, const std::vector<std::string>& args) {
  return plat::startProgram(program, args, plat::Show::Normal);
}

LauncherApp::LauncherApp(fs::path programPath, Starter starter, QObject* parent)
    : QObject(parent), programPath_(std::move(programPath)), starter_(std::move(starter)) {
  // Uses the member, because the parameter has been moved from by now.
  frame::MakeIniPath(programPath_, ownIni_);
}

void LauncherApp::start() {
  language_ = frame::LoadPopupTexts(ownIni_).section;
  startRobotsManager();
  // Read whatever the robot tree holds: a fresh profile has languages too.
  readLanguageList();
  lists_ = readApplications(language_);
  LocalizeTexts();
}

void LauncherApp::startRobotsManager() {
  const auto tree = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  const fs::path harnel = tree ? tree->getString().value_or("") : std::string();
  if (harnel.empty()) return;
  // A relative path is refused as well, since its meaning would depend on the current folder.
  if (!harnel.is_absolute() || !plat::isExecutableFile(harnel)) {
    log("The robots manager " + harnel.string() + " is not an executable file: not started");
    return;
  }
  const plat::StartResult started = starter_(harnel, {});
  if (!started.started) log("The robots manager was not started: " + started.error);
}

void LauncherApp::readLanguageList() {
  languages_.clear();
  const plat::IniFile ini = plat::IniFile::load(ownIni_);
  const std::string countText = ini.get("System", "Languages", "0", 16);
  int count = 0;
  // Text that does not begin with a number leaves count at 0; the clamp then cuts "300" to 256 and
  // raises "-3" to 0.
  std::from_chars(countText.data(), countText.data() + countText.size(), count);
  count = std::clamp(count, 0, kMaxLanguages);
  for (int i = 1; i <= count; ++i) {
    std::string name = ini.get("System", "Language" + std::to_string(i), {}, 128);
    // A missing name does not end the loop: a count of 3 with only Language1 and Language3 set
    // gives two entries.
    if (!name.empty()) languages_.push_back(std::move(name));
  }
}

const std::vector<ListedApp>& LauncherApp::apps(Tab tab) const {
  return lists_[static_cast<std::size_t>(tab)];
}

std::string LauncherApp::text(const LauncherText& text) const {
  return frame::languageText(ownIni_, language_, text.key, text.fallback, 260);
}

bool LauncherApp::launch(Tab tab, int row) {
  const auto& list = apps(tab);
  // A row of -1, Qt's value for no selection, is caught before the cast, which would turn it into
  // a huge index.
  if (row < 0 || static_cast<std::size_t>(row) >= list.size()) return false;
  const fs::path& program = list[static_cast<std::size_t>(row)].path;
  // The file may have gone or changed since the list was read.
  if (!plat::isExecutableFile(program)) {
    log(program.string() + " is no longer an executable file: not started");
    return false;
  }
  const plat::StartResult started = starter_(program, {});
  if (!started.started) log(program.string() + " was not started: " + started.error);
  return started.started;
}

void LauncherApp::setLanguage(const std::string& language) {
  if (language.empty()) return;
  language_ = language;
  LocalizeTexts();
  // Emitted after the relabelling, so a slot that calls text() or apps() gets the new language.
  emit relabelled();
}

void LauncherApp::LocalizeTexts() {
  for (auto& list : lists_)
    for (ListedApp& app : list) labelApp(app, language_);
  // Every program of the suite reads its texts in this language from now on
  // (only an installed suite, whose product key exists, stores it).
  if (const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kProductKey))
    key->setString(suite::kLanguageValue, language_);
  // Works on a copy of the current setup, so only the section changes and its other fields carry
  // over.
  frame::LanguageSetup setup = frame::currentLanguage();
  setup.section = language_;
  frame::setCurrentLanguage(std::move(setup));
}

void LauncherApp::log(const std::string& line) const { suite::WriteLogLine(line, kLogFile); }

}  // namespace launcher
