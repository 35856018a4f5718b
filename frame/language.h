// Language texts: the language section chosen for the suite, the suite
// language file, the program's own language file, the shared message-box
// texts ("Popup." keys) with their built-in English defaults, and the rule
// that turns a backslash and "n" into a line break.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace frame {

// Copies `text`, turning each backslash immediately followed by 'n' into a
// line feed; every other character (a lone backslash too) is kept.
std::string UnescapeNewlines(std::string_view text);

// The language file of a program: its path with ".ini" in place of an ".exe"
// ending, else with ".ini" added (Linux programs have no extension). False,
// leaving `result` empty, for an empty path.
bool MakeIniPath(const std::filesystem::path& path, std::filesystem::path& result);

// The shared message-box texts, by key.
class PopupTexts {
 public:
  // Built-in defaults only.
  PopupTexts();
  // The text of `key` ("Popup.Title.Error"); empty for an unknown key.
  const std::string& get(std::string_view key) const;
  void set(std::string_view key, std::string text);

 private:
  std::map<std::string, std::string, std::less<>> texts_;
};

struct LanguageSetup {
  std::string section = "English";     // LanguageSection
  std::filesystem::path suiteIniPath;  // LanguageIniPath (empty without product key)
  std::filesystem::path ownIniPath;    // the program's own language file
  PopupTexts popup;
};

// Reads "Language" and the default value of the product key, and every
// "Popup." text from the suite language file ("Popup.Dialog.BitmapSizeLimitation"
// from `ownIniPath`). A missing product key, value, file or key gives the
// built-in defaults; values are cut to the room of their texts.
LanguageSetup LoadPopupTexts(const std::filesystem::path& ownIniPath);

// One text of a language file with the section, its default and its room in
// bytes (terminator included), as the forms read their captions.
std::string languageText(const std::filesystem::path& iniPath, std::string_view section,
                         std::string_view key, std::string_view fallback, std::size_t room = 2048);

// Whether a key's text comes from the suite language file (keys beginning
// "Popup.", "Button.", "Print.", "SelectAutoloader.", "Starting.",
// "CheckBox.", "Radio.", "Explorer." or "Lebeling.") rather than from the
// program's own.
bool isSuiteTextKey(std::string_view key);
// A form's text in the current language, from the file its key belongs to.
std::string formText(std::string_view key, std::string_view fallback, std::size_t room = 260);

// Program-wide copy of the loaded texts, for the frame's forms.
const LanguageSetup& currentLanguage();
void setCurrentLanguage(LanguageSetup setup);
// A program's start: the texts read with its own language file (MakeIniPath
// of `programPath`) become the current language, and Qt's own texts follow
// the desktop's language (UseQtTranslations).
void UseProgramLanguage(const std::filesystem::path& programPath);

}  // namespace frame
