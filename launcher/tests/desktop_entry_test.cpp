// The desktop entries of the suite's programs: an Exec line gives a desktop
// back exactly the program's path, whatever it holds, and every entry passes
// the freedesktop validator.
#include "launcher/desktop/desktop_entry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "launcher/tests/desktop_exec.h"
#include "launcher/tests/launcher_fixture.h"

using namespace launchertest;
using namespace std::chrono_literals;

namespace {

const fs::path kValidator = "/usr/bin/desktop-file-validate";

TEST(DesktopEntry, ExecGivesBackExactlyTheProgramsPath) {
  // Each path stands beside its expected argument. A space, a dollar sign, quotes, a backslash or
  // shell signs bring double quotes round the whole path, while a percent sign alone is only
  // doubled: /srv/100%/Kestrin stays unquoted.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/opt/suite/Pellara", "/opt/suite/Pellara"},
      {"/home/a b/Pellara", "\"/home/a b/Pellara\""},
      {"/srv/100%/Kestrin", "/srv/100%%/Kestrin"},
      {"/srv/$HOME/x", "\"/srv/\\$HOME/x\""},
      {"/srv/it's \"here\"/x", "\"/srv/it's \\\"here\\\"/x\""},
      {"/srv/back\\slash/x", "\"/srv/back\\\\slash/x\""},
      {"/srv/a;b&c|d/x", "\"/srv/a;b&c|d/x\""},
  };
  for (const auto& [path, exec] : cases) {
    EXPECT_EQ(desktop::execArgument(path), exec) << path;
    const std::string entry = desktop::desktopEntry(*suite::findApp("Pellara"), path);
    // The entry needs a second layer of escaping, because execArguments undoes the string value's
    // escapes before it splits the quoted arguments. One backslash in the path is two in the
    // argument and must be four in the entry: reading gives two, then one. With only two in the
    // entry, back\slash would come back as backslash.
    EXPECT_EQ(execArguments(entryValue(entry, "Exec")), std::vector<std::string>{path}) << entry;
  }
}

TEST(DesktopEntry, EntriesCarryTheProgramsTextsPictureAndCategories) {
  const std::string pellara = desktop::desktopEntry(*suite::findApp("Pellara"), "/p/Pellara");
  EXPECT_EQ(entryValue(pellara, "Name"), "ZR Data To Disc");
  EXPECT_EQ(entryValue(pellara, "Comment"),
            "You can burn files/folders located on your computer to discs. Or you can burn and "
            "print discs with publishing supported models.");
  EXPECT_EQ(entryValue(pellara, "Icon"), "velmora-pellara");
  EXPECT_EQ(entryValue(pellara, "Categories"), "AudioVideo;DiscBurning;");
  // entryValue gives "" both for a key that is absent and for one with no value, so these two
  // checks accept either.
  EXPECT_EQ(entryValue(pellara, "MimeType"), "");
  EXPECT_EQ(entryValue(pellara, "NoDisplay"), "");
  EXPECT_EQ(desktop::entryFileName(*suite::findApp("Pellara")), "velmora-pellara.desktop");

  EXPECT_EQ(entryValue(desktop::desktopEntry(suite::launcherApp(), "/p/OrvanePro3"), "Name"),
            "Orvane Pro 3");
  // The launcher starts the robots manager: no menu shows it.
  EXPECT_EQ(entryValue(desktop::desktopEntry(suite::robotsManagerApp(), "/p/Harnel"), "NoDisplay"),
            "true");

  // The audio-CD program opens audio files and its projects: its Exec line
  // takes them, and the projects' type is the suite's own.
  const std::string sorvik = desktop::desktopEntry(*suite::findApp("Sorvik"), "/p/Sorvik");
  EXPECT_EQ(entryValue(sorvik, "MimeType"),
            "audio/mpeg;audio/x-ms-wma;audio/x-wav;application/x-orvane-audio-project;");
  // The raw value is compared here because execArguments drops field codes and would hide a
  // missing %F.
  EXPECT_EQ(entryValue(sorvik, "Exec"), "/p/Sorvik %F");
  EXPECT_NE(desktop::mimePackage().find("type=\"application/x-orvane-audio-project\""),
            std::string::npos);
  EXPECT_NE(desktop::mimePackage().find("pattern=\"*.O3A\""), std::string::npos);

  // A copy is changed, so the suite's own table keeps its row for the other tests.
  suite::AppInfo opener = *suite::findApp("Raskel");
  opener.mimeTypes = "application/x-cd-image;";
  EXPECT_EQ(entryValue(desktop::desktopEntry(opener, "/p/Raskel"), "MimeType"),
            "application/x-cd-image;");
}

// A desktop's search looks at Name, GenericName and Keywords: every menu
// entry names its kind, and each word a user types for the suite's work
// finds the programs that do it.
TEST(DesktopEntry, ASearchForTheSuitesWorkFindsItsPrograms) {
  std::map<std::string, std::string> searchable;
  for (const suite::AppInfo* app : suite::desktopPrograms()) {
    const std::string entry = desktop::desktopEntry(*app, fs::path("/p") / app->program);
    EXPECT_NE(entryValue(entry, "GenericName"), "") << app->program;
    EXPECT_NE(entryValue(entry, "Keywords"), "") << app->program;
    // Hidden entries must still carry both texts checked above, but they stay out of the map,
    // since no menu search can reach them.
    if (entryValue(entry, "NoDisplay") == "true") continue;
    // The semicolons keep a word from matching across two values, such as a name ending in c
    // before a text starting with d for "cd".
    std::string text = entryValue(entry, "Name") + ";" + entryValue(entry, "GenericName") + ";" +
                       entryValue(entry, "Keywords");
    // The search words below are lower case. The cast to unsigned char matters for bytes above
    // 127, as tolower is undefined for negative values other than EOF.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    searchable[app->program] = text;
  }
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"burn", {"OrvanePro3", "Pellara", "Sorvik", "Raskel", "Morvet", "Galdra", "Tandrel"}},
      {"cd", {"Sorvik", "Pellara", "Wendra"}},
      {"dvd", {"Pellara", "Raskel", "Wendra"}},
      {"label", {"Fennic", "Tandrel", "OrvanePro3"}},
      {"disc",
       {"OrvanePro3", "Pellara", "Sorvik", "Fennic", "Halvek", "Brenlo", "Wendra", "Nollis",
        "Galdra", "Morvet", "Raskel", "Tandrel", "Kestrin"}},
      {"erase", {"Wendra"}},
      {"image", {"Raskel", "Halvek", "Nollis"}},
  };
  // A program that is hidden or not in the list has no text: the map's operator[] then adds an
  // empty string, and the search fails with the word and the program named.
  for (const auto& [word, programs] : cases)
    for (const std::string& program : programs)
      EXPECT_NE(searchable[program].find(word), std::string::npos) << word << " in " << program;
}

TEST(DesktopEntry, EveryEntryPassesTheValidator) {
  // Without the validator the test stops here with the setup hint, instead of failing once per
  // program.
  ASSERT_TRUE(plat::isExecutableFile(kValidator))
      << "./orvane setup installs desktop-file-utils (desktop-file-validate)";
  // This folder is only text for the Exec lines and is not created here; its spaces, dollar sign,
  // percent sign and single quotes put the escaping before the validator.
  const fs::path folder = testenv::root() / "a folder $with 100% of 'everything'";
  for (const suite::AppInfo* app : suite::desktopPrograms()) {
    const fs::path file = testenv::root() / desktop::entryFileName(*app);
    writeFile(file, desktop::desktopEntry(*app, folder / app->program));
    const auto run = testenv::run(kValidator, {file.string()}, 60s);
    EXPECT_EQ(run.exitCode, 0) << app->program << ":\n" << run.out << run.err;
    // The validator can print warnings and hints and still exit with 0, so its output has to be
    // empty as well.
    EXPECT_EQ(run.out + run.err, "") << app->program;
  }
}

}  // namespace
