// LauncherApp, the launcher's widget-free owner: at its start it reads the
// suite's language and the language list of its own language file, starts
// the robots manager the robot tree names, and reads the registered
// applications into the Jobs, Tools and Bonus lists; it starts the
// application the user picks and relabels everything, and stores the choice
// for the whole suite, when the user sets another language. The launcher's
// window (TfrmMain) only shows it and passes the user's actions on.
#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/owner/app_list.h"
#include "platform/core/process.h"

namespace launcher {

// Starts a program with an argument vector (tests record the starts).
using Starter =
    std::function<plat::StartResult(const std::filesystem::path&, const std::vector<std::string>&)>;
// Starts it shown, as a program of its own that nobody waits for.
plat::StartResult startShown(const std::filesystem::path& program,
                             const std::vector<std::string>& args);

// The launcher's own texts: a key of its language file and the built-in text.
struct LauncherText {
  const char* key;
  const char* fallback;
};
inline constexpr LauncherText kAboutCaption{"Button.About.Caption", "&About"};
inline constexpr LauncherText kExitCaption{"Button.Exit.Caption", "&Exit"};
inline constexpr LauncherText kLanguageCaption{"Button.Language.Caption", "&Language"};
inline constexpr LauncherText kSetCaption{"Button.Set.Caption", "&Set"};
inline constexpr LauncherText kPickIconCaption{"Label.PickIcon.Caption", "Pick an icon to start"};
inline constexpr LauncherText kSelectLanguage{"Label.SelectLanguage.Caption", "Select Language"};
inline constexpr LauncherText kTabCaptions[kTabCount] = {
    {"Tab.Jobs.Caption", "Jobs"}, {"Tab.Tools.Caption", "Tools"}, {"Tab.Bonus.Caption", "Bonus"}};

// The most languages the chooser lists (a larger count in the language file
// is read as this many).
inline constexpr int kMaxLanguages = 256;

class LauncherApp : public QObject {
  Q_OBJECT
 public:
  // `programPath`: the launcher's own program, whose language file (its
  // path with ".ini") holds the launcher's texts and the language list.
  explicit LauncherApp(std::filesystem::path programPath, Starter starter = startShown,
                       QObject* parent = nullptr);

  // The normal start: language, robots manager, language list, the lists,
  // then the texts of the current language (stored as the suite's).
  void start();

  const std::vector<ListedApp>& apps(Tab tab) const;
  // The names of the language list, in order; the chooser is offered only
  // with two or more.
  const std::vector<std::string>& languages() const { return languages_; }
  bool offersLanguages() const { return languages_.size() >= 2; }
  const std::string& language() const { return language_; }
  const std::filesystem::path& languageFile() const { return ownIni_; }
  // A text of the launcher in the current language.
  std::string text(const LauncherText& text) const;

  // Starts the application at `row` of a tab's list (no arguments, shown);
  // false when there is none or it could not be started.
  bool launch(Tab tab, int row);
  // The user set another language: every text of the launcher and of the
  // listed applications follows, and the suite's "Language" becomes it.
  void setLanguage(const std::string& language);

 signals:
  // The texts changed (a new language was set).
  void relabelled();

 private:
  void startRobotsManager();
  void readLanguageList();
  void LocalizeTexts();
  void log(const std::string& line) const;

  std::filesystem::path programPath_;
  std::filesystem::path ownIni_;
  Starter starter_;
  std::string language_ = "English";
  std::vector<std::string> languages_;
  AppLists lists_;
};

}  // namespace launcher
