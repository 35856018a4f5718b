// Language texts: section, language files, defaults and line breaks.
#include "frame/language.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <filesystem>

#include "frame/qt_translations.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "tests/support/listener.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace frame;
using testenv::writeBytes;

// The tests put language files and product keys under the test environment and check the texts
// that come back. The default value of the product key names a launcher, and LoadPopupTexts reads
// the .ini file beside it; its argument is a second file, the program's own. The result is read
// straight from the returned setup, or through formText once setCurrentLanguage has made it the
// current one. The Qt test depends on other process-wide state, the default QLocale and its
// application object.
TEST(LanguageTexts, UnescapeAndIniPath) {
  EXPECT_EQ(UnescapeNewlines("two\\nwords"), "two\nwords");
  // A backslash followed by n is a line break wherever it stands, even in a path: the text C:\new
  // becomes "C:", a break and "ew".
  EXPECT_EQ(UnescapeNewlines("C:\\new"), "C:\new");
  // A lone backslash at the end has no partner and stays.
  EXPECT_EQ(UnescapeNewlines("end\\"), "end\\");
  // Doubling does not protect a backslash: the first is followed by another backslash and stays,
  // the second pairs with n and becomes the break.
  EXPECT_EQ(UnescapeNewlines("a\\\\nb"), "a\\\nb");

  fs::path out;
  ASSERT_TRUE(MakeIniPath("/opt/velmora/bin/Kestrin", out));
  EXPECT_EQ(out, "/opt/velmora/bin/Kestrin.ini");
  ASSERT_TRUE(MakeIniPath("/old/OrvanePro3.EXE", out));
  EXPECT_EQ(out, "/old/OrvanePro3.ini");
  // A dot in a folder name is not an extension, so .ini is appended here and the folder is left
  // alone.
  ASSERT_TRUE(MakeIniPath("/my.folder/Tandrel", out));
  EXPECT_EQ(out, "/my.folder/Tandrel.ini");
  EXPECT_FALSE(MakeIniPath("", out));
}

TEST(LanguageTexts, DefaultsWithoutProductKeyOrFile) {
  // No product key at all: the built-in English texts, not empty ones.
  LanguageSetup setup = LoadPopupTexts({});
  EXPECT_EQ(setup.section, "English");
  EXPECT_EQ(setup.popup.get("Popup.Title.Error"), "Error");
  EXPECT_EQ(setup.popup.get("Popup.Content.ExitAgterDiscDone"),
            "Are you sure you want to exit?\nThis window will be closed after current disc is "
            "finished.");
  // This text has no built-in default; it stays empty until a language file supplies it.
  EXPECT_EQ(setup.popup.get("Popup.Dialog.BitmapSizeLimitation"), "");

  // A product key naming a launcher whose language file is missing.
  auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kProductKey);
  key->setString({}, (testenv::root() / "OrvanePro3").string());
  setup = LoadPopupTexts({});
  // The path is derived from the key and reported even though no such file exists.
  EXPECT_EQ(setup.suiteIniPath, testenv::root() / "OrvanePro3.ini");
  EXPECT_EQ(setup.popup.get("Popup.Content.LoaderEmpty"), "Would you like to continue?");
}

TEST(LanguageTexts, ReadsTheChosenSectionAndSurvivesBadFiles) {
  auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kProductKey);
  key->setString({}, (testenv::root() / "OrvanePro3").string());
  key->setString("Language", "Deutsch");
  const std::string overlong(5000, 'y');
  // The [Unknown] section must not supply the title, and the garbage line must not stop the parse.
  // The wanted section and key are in lower case, with blanks around the value, to show that case
  // is ignored and blanks are trimmed.
  writeBytes(testenv::root() / "OrvanePro3.ini",
             std::string("[Unknown]\r\nPopup.Title.Error=wrong\r\n\x01\x02\xff\xfe garbage\r\n"
                         "[deutsch]\r\npopup.title.error = Fehler \r\n"
                         "Popup.Content.LoaderEmpty=") +
                 overlong +
                 "\r\nPopup.JobLoadError.Autoloader=Zeile eins\\nZeile zwei\r\n"
                 "Popup.Title.Warning=\x80\x81\r\n");
  writeBytes(testenv::root() / "Own.ini",
             "[Deutsch]\nPopup.Dialog.BitmapSizeLimitation=Zu gross\\nBitte kleiner\n");

  const LanguageSetup setup = LoadPopupTexts(testenv::root() / "Own.ini");
  EXPECT_EQ(setup.section, "Deutsch");
  EXPECT_EQ(setup.popup.get("Popup.Title.Error"), "Fehler");
  // The 5000 characters are cut to 127, which leaves one of the 128 places for a terminator.
  EXPECT_EQ(setup.popup.get("Popup.Content.LoaderEmpty"), std::string(127, 'y'));  // room 128
  EXPECT_EQ(setup.popup.get("Popup.JobLoadError.Autoloader"), "Zeile eins\nZeile zwei");
  EXPECT_EQ(setup.popup.get("Popup.Dialog.BitmapSizeLimitation"), "Zu gross\nBitte kleiner");
  // Keys the file lacks keep their defaults.
  EXPECT_EQ(setup.popup.get("Popup.Content.DiscNotDetected"), "Disc not detected");
  // Only the length bound is checked; what the two invalid bytes turn into is left open.
  EXPECT_LE(setup.popup.get("Popup.Title.Warning").size(), 63u);
}

TEST(LanguageTexts, FormTextsComeFromTheFileTheirKeyBelongsTo) {
  auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kProductKey);
  key->setString({}, (testenv::root() / "OrvanePro3").string());
  writeBytes(testenv::root() / "OrvanePro3.ini",
             "[English]\nButton.About.Caption=Suite &About\nQueueView.Own=from the suite\n");
  // Both files hold both keys with different texts, so each result shows which file was asked.
  writeBytes(testenv::root() / "Kestrin.ini",
             "[English]\nButton.About.Caption=own\nQueueView.Own=Own caption\n");
  setCurrentLanguage(LoadPopupTexts(testenv::root() / "Kestrin.ini"));
  EXPECT_EQ(formText("Button.About.Caption", "&About"), "Suite &About");
  EXPECT_EQ(formText("QueueView.Own", "x"), "Own caption");
  EXPECT_EQ(formText("QueueView.Missing", "Default"), "Default");
  EXPECT_FALSE(isSuiteTextKey("QueueView.ListColumn.Copies.Caption"));
  EXPECT_TRUE(isSuiteTextKey("Lebeling.Title"));
  // The current language outlives the test, so it is put back to an empty setup for whatever runs
  // next.
  setCurrentLanguage(LanguageSetup{});
}

// Qt's own buttons follow the desktop's language, and back.
TEST(QtTranslations, QtsOwnTextsFollowTheLocale) {
  // An application of its own, as the other tests of this program make.
  int argc = 1;
  // Qt keeps referring to argc and argv, so both must live as long as the application object.
  char name[] = "language_test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  // Translates anew at each call, so it sees the translators installed at that moment.
  const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_TRUE(UseQtTranslations());
  EXPECT_EQ(yes(), QStringLiteral("&Ja"));
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  EXPECT_TRUE(UseQtTranslations());
  EXPECT_EQ(yes(), QStringLiteral("&Oui"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // The return value is left unchecked; what matters is that the French text no longer shows.
  UseQtTranslations();
  EXPECT_EQ(yes(), QStringLiteral("&Yes"));
}
