// Language texts and popup texts (see language.h).
#include "frame/language.h"

#include <mutex>

#include "frame/qt_translations.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"

namespace fs = std::filesystem;

namespace frame {
namespace {

// Finds the program's texts in ini files and falls back to built-in defaults. LoadPopupTexts reads
// the language section and the suite file's path from the registry, then fills a LanguageSetup
// with every popup text of the table below. UseProgramLanguage makes that setup the current one,
// held once per process behind a mutex. Form texts are not preloaded: formText looks each one up
// by key, in the suite's file or the program's own, with the current section.
struct PopupDef {
  const char* key;
  const char* fallback;
  std::size_t room;
  bool lineBreaks;
  bool ownFile;
};

// Key, built-in default, room (terminator included), backslash-n handling,
// and whether the program's own file holds it.
constexpr PopupDef kPopups[] = {
    {"Popup.Title.ExitAgterDiscDone", "Exit", 64, false, false},
    {"Popup.Content.ExitAgterDiscDone",
     "Are you sure you want to exit?\nThis window will be closed after current disc is finished.",
     2048, true, false},
    {"Popup.Dialog.BitmapSizeLimitation", "", 2048, true, true},
    {"Popup.Title.LoaderEmpty", "Loader is Empty", 64, false, false},
    {"Popup.Content.LoaderEmpty", "Would you like to continue?", 128, false, false},
    {"Popup.Title.Error", "Error", 64, false, false},
    {"Popup.Content.AutoloaderOffline", "Selected autoloader went offline.", 1024, false, false},
    {"Popup.Title.Warning", "Warning", 64, false, false},
    {"Popup.Content.DriveAlrreadySelected", "Warning", 2048, true, false},
    {"Popup.Content.DiscNotDetected", "Disc not detected", 64, false, false},
    {"Popup.Content.FreeSpaceNotEnough", "No enough free space in the hard drives.", 256, false,
     false},
    {"Popup.Content.LoadingFatalError", "Disc loading failed and the autoloader is out of service.",
     256, false, false},
    {"Popup.Content.UnloadingFatalError",
     "Disc unloading failed and the autoloader is out of service.", 256, false, false},
    {"Popup.Content.RejectingFatalError",
     "Disc rejecting failed and the autoloader is out of service.", 256, false, false},
    {"Popup.JobLoadError.Caption", "Load Failed", 128, false, false},
    {"Popup.JobLoadError.Autoloader",
     "Can not find supported autoloader.\nPlease connect the autoloader when you saved the job.",
     2048, true, false},
    {"Popup.JobLoadError.SourceFile",
     "Can not find source files.\nSource files may have been deleted or renamed.", 2048, true,
     false},
    {"Popup.JobLoadError.LabelFile",
     "Can not find label design.\nlabel design may have been deleted or renamed.", 2048, true,
     false},
    {"Popup.JobLoadError.JobType", "File contects does not mismach the application.", 2048, true,
     false},
};

// Both count a terminator, so a section name keeps at most 63 bytes and a path 259.
constexpr std::size_t kSectionRoom = 64;
constexpr std::size_t kPathRoom = 260;

struct Current {
  std::mutex mutex;
  LanguageSetup setup;
};
// The static is made on the first call, so the order in which source files initialise their
// globals does not matter.
Current& current() {
  static Current c;
  return c;
}

}  // namespace

std::string UnescapeNewlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a backslash directly before an n is replaced: the four characters a\nb become three,
    // with a line feed in the middle. A backslash at the very end, or before another character, is
    // copied as it stands; the size check keeps the look-ahead inside the text.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The extension decides, whatever its case: "Tool.exe" becomes "Tool.ini", "Tool.ini" stays, and
// "Tool" or "Tool.v2" gets ".ini" appended. An empty path returns false and leaves the result
// empty.
bool MakeIniPath(const fs::path& path, fs::path& result) {
  result.clear();
  if (path.empty()) return false;
  result = path;
  if (plat::equalsNoCase(path.extension().string(), ".exe"))
    result.replace_extension(".ini");
  else if (!plat::equalsNoCase(path.extension().string(), ".ini"))
    result += ".ini";
  return true;
}

// Starts from the defaults, so the popups have their texts even before any language is loaded.
PopupTexts::PopupTexts() {
  for (const PopupDef& def : kPopups) texts_[def.key] = def.fallback;
}

const std::string& PopupTexts::get(std::string_view key) const {
  // Static because get returns a reference: an unknown key needs an empty string that outlives the
  // call.
  static const std::string empty;
  const auto it = texts_.find(key);
  return it == texts_.end() ? empty : it->second;
}

void PopupTexts::set(std::string_view key, std::string text) {
  texts_[std::string(key)] = std::move(text);
}

std::string languageText(const fs::path& iniPath, std::string_view section, std::string_view key,
                         std::string_view fallback, std::size_t room) {
  // Without a file the fallback is still cut to the room, as a value of the file would be. A room
  // of 0 is caught first, since 0 - 1 would wrap to a huge length.
  if (iniPath.empty()) return std::string(plat::cutUtf8(fallback, room ? room - 1 : 0));
  return plat::readIniString(iniPath, section, key, fallback, room);
}

bool isSuiteTextKey(std::string_view key) {
  static constexpr std::string_view kSuitePrefixes[] = {
      "Popup.",    "Button.", "Print.",    "SelectAutoloader.", "Starting.",
      "CheckBox.", "Radio.",  "Explorer.", "Lebeling."};
  for (const std::string_view prefix : kSuitePrefixes)
    if (key.substr(0, prefix.size()) == prefix) return true;
  return false;
}

std::string formText(std::string_view key, std::string_view fallback, std::size_t room) {
  const LanguageSetup setup = currentLanguage();
  return languageText(isSuiteTextKey(key) ? setup.suiteIniPath : setup.ownIniPath, setup.section,
                      key, fallback, room);
}

LanguageSetup LoadPopupTexts(const fs::path& ownIniPath) {
  LanguageSetup setup;
  setup.ownIniPath = ownIniPath;
  if (const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kProductKey)) {
    if (const auto language = key->getString("Language")) {
      const std::string cut(plat::cutUtf8(*language, kSectionRoom - 1));
      // An empty value must not replace the section that LanguageSetup starts with.
      if (!cut.empty()) setup.section = cut;
    }
    if (const auto launcher = key->getString()) {
      const std::string cut(plat::cutUtf8(*launcher, kPathRoom - 1));
      // If the value is empty, suiteIniPath stays empty and the suite's popups take their defaults
      // below.
      MakeIniPath(cut, setup.suiteIniPath);
    }
  }
  // One parse per file, then every key from memory.
  const plat::IniFile suite = setup.suiteIniPath.empty() ? plat::IniFile::parse({})
                                                         : plat::IniFile::load(setup.suiteIniPath);
  const plat::IniFile own =
      ownIniPath.empty() ? plat::IniFile::parse({}) : plat::IniFile::load(ownIniPath);
  for (const PopupDef& def : kPopups) {
    const plat::IniFile& file = def.ownFile ? own : suite;
    if (def.lineBreaks) {
      // The 2048 limits the raw text whatever def.room says, so an entry with a larger room would
      // need this number raised too.
      std::string raw = file.get(setup.section, def.key, def.fallback, 2048);
      // The defaults already hold real line feeds; unescaping leaves them.
      std::string text = UnescapeNewlines(raw);
      // Cut after unescaping, so that the room measures the finished text, in which each line
      // break takes one byte instead of two.
      setup.popup.set(def.key, std::string(plat::cutUtf8(text, def.room - 1)));
    } else {
      setup.popup.set(def.key, file.get(setup.section, def.key, def.fallback, def.room));
    }
  }
  return setup;
}

const LanguageSetup& currentLanguage() {
  std::lock_guard lock(current().mutex);
  return current().setup;
}

// Taken by value and moved in, so a caller's copy is made before the lock is held.
void setCurrentLanguage(LanguageSetup setup) {
  std::lock_guard lock(current().mutex);
  current().setup = std::move(setup);
}

void UseProgramLanguage(const fs::path& programPath) {
  fs::path ownIni;
  // The result is not checked: an empty program path leaves ownIni empty, and LoadPopupTexts then
  // uses the default for the texts of the program's own file.
  MakeIniPath(programPath, ownIni);
  setCurrentLanguage(LoadPopupTexts(ownIni));
  UseQtTranslations();
}

}  // namespace frame
