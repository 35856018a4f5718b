// Tests of the INI reader: lookup rules, encodings, room, and hostile bytes.
#include "platform/core/ini.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "tests/support/test_env.h"

using namespace plat;

namespace {

const char kSample[] =
    "; comment line\r\n"
    "[English]\r\n"
    "Popup.Title.Error = Error here \r\n"
    "Popup.Content.LoaderEmpty=Would you like to continue?\r\n"
    "Empty=\r\n"
    "Equals=a=b=c\r\n"
    "Path=C:\\new\r\n"
    "popup.title.error=second one loses\r\n"
    "[Deutsch]\n"
    "Popup.Title.Error=Fehler\n"
    "[english]\n"
    "Late=from a repeated section\n";

}  // namespace

TEST(core_ini, LookupRules) {
  const IniFile ini = IniFile::parse(kSample);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"English", "Popup.Title.Error", "Error here"},  // trimmed, first match wins
      {"ENGLISH", "popup.TITLE.error", "Error here"},  // case-blind
      {"English", "Popup.Content.LoaderEmpty", "Would you like to continue?"},
      {"English", "Empty", ""},        // present but empty: not the default
      {"English", "Equals", "a=b=c"},  // value after the first '='
      {"English", "Path", "C:\\new"},  // backslashes untouched
      {"Deutsch", "Popup.Title.Error", "Fehler"},
      {"English", "Missing", "dflt"},
      {"Français", "Popup.Title.Error", "dflt"},
      {"English", "; comment line", "dflt"},
      {"English", "Late", "from a repeated section"},  // a repeated section's keys count
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.get(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
  }
  EXPECT_TRUE(ini.has("english", "EMPTY"));
  EXPECT_FALSE(ini.has("English", "Missing"));
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"English", "Deutsch"}));
  ASSERT_EQ(ini.entries("English").size(), 6u);
  EXPECT_EQ(ini.entries("English")[0].first, "Popup.Title.Error");
}

TEST(core_ini, ValuesAreCutToTheRoomOnACharacterBoundary) {
  const IniFile ini = IniFile::parse("[S]\nK=ab\xC3\xA9z\n");
  EXPECT_EQ(ini.get("S", "K", "", 64), "ab\xC3\xA9z");
  EXPECT_EQ(ini.get("S", "K", "", 4), "ab");  // room 4 = 3 bytes; é would be split
  EXPECT_EQ(ini.get("S", "K", "", 1), "");
  EXPECT_EQ(ini.get("S", "K", "", 0), "");
  EXPECT_EQ(ini.get("S", "missing", "default text", 8), "default");  // defaults are cut too
}

TEST(core_ini, Utf16FileWithByteOrderMarkReadsLikeUtf8) {
  const std::string text = "[English]\r\nTitle=Grüße 日本\r\n";
  const std::string bytes = std::string("\xFF\xFE") + utf16ToLeBytes(utf8ToUtf16(text));
  const auto path = testenv::root() / "Wide.ini";
  ASSERT_TRUE(atomicReplace(path, bytes));
  EXPECT_EQ(readIniString(path, "english", "title"), "Grüße 日本");
  // A UTF-8 byte-order mark is not part of the first line either.
  EXPECT_EQ(IniFile::parse("\xEF\xBB\xBF[A]\nk=v\n").get("A", "k"), "v");
}

TEST(core_ini, MissingFileAndHostileBytesGiveDefaults) {
  EXPECT_EQ(readIniString(testenv::root() / "none.ini", "S", "K", "fallback"), "fallback");
  EXPECT_EQ(readIniString(testenv::root(), "S", "K", "folder"), "folder");

  // Binary garbage, NULs, a lone BOM byte, an unclosed section, an odd-length
  // UTF-16 file: none of it crashes, and the good line after it still reads.
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 131) & 0xFF));
  const std::string inputs[] = {
      junk + "\n[S]\nK=ok\n",
      std::string("\0\0[S\0]\n[S]\nK=ok\n", 16),
      "[broken\nK=no\n[S]\nK=ok\n",
      "\xFF\xFE" + utf16ToLeBytes(u"[S]\nK=ok\n") + "\x41",
  };
  for (const auto& bytes : inputs) {
    EXPECT_EQ(IniFile::parse(bytes).get("S", "K", "dflt"), "ok");
  }
  EXPECT_EQ(IniFile::parse("\xFF").get("S", "K", "dflt"), "dflt");
}
