// Name fitting per file system and clash renumbering, as tables.
#include "frontends/data/disc_names.h"

#include <gtest/gtest.h>

#include <optional>

namespace compilation {
namespace {

// Three table-driven tests pin down how names are fitted to a file system, how an extension is
// split off and how a clashing name is renumbered. In the fitting and renumbering tables an empty
// optional stands for a refusal, so those loops compare has_value() before they look at the text.
struct FitCase {
  FileSystem fs;
  QString name;
  std::optional<QString> fitted;  // nothing: refused
};

TEST(DiscNames, FittingToEachFileSystem) {
  const QString ext30 = QString(30, u'e');
  const QString long40 = QString(40, u'n');
  // Iso9660 names end at 31 characters and Joliet names at 64, with ~1 and the extension included:
  // 70 j's with .Txt become 58 + 2 + 4 = 64. Ten a's before a 29-letter extension are refused,
  // because 31 - 30 leaves one place, too few for a letter and ~1.
  const FitCase cases[] = {
      {FileSystem::Iso9660, "a_very_long_file_name_with_32_ch.txt",
       "A_VERY_LONG_FILE_NAME_WIT~1.TXT"},
      {FileSystem::Iso9660, long40, QString(28, u'N') + "~1."},
      {FileSystem::Iso9660, "x." + ext30, std::nullopt},
      {FileSystem::Iso9660, "short.txt", "SHORT.TXT"},
      {FileSystem::Iso9660, QString(31, u'a'), QString(31, u'A')},
      {FileSystem::Iso9660, QString(10, u'a') + "." + QString(29, u'b'), std::nullopt},
      {FileSystem::Iso9660, ".profile", ".PROFILE"},
      {FileSystem::Joliet, "x." + ext30, "x." + ext30},
      {FileSystem::Joliet, "Readme.txt", "Readme.txt"},
      {FileSystem::Joliet, QString(70, u'j') + ".Txt", QString(58, u'j') + "~1.Txt"},
      {FileSystem::Joliet, QString(64, u'j'), QString(64, u'j')},
      {FileSystem::Joliet, "a." + QString(65, u'e'), std::nullopt},
      {FileSystem::Joliet, QString(10, u'a') + "." + QString(62, u'e'), std::nullopt},
      {FileSystem::Udf, QString(300, u'u') + ".txt", QString(300, u'u') + ".txt"},
  };
  for (const auto& c : cases) {
    const auto fitted = fitFileSystemName(c.name, c.fs);
    // ASSERT ends the test on a mismatch, so the dereferences below do not meet an empty optional.
    ASSERT_EQ(fitted.has_value(), c.fitted.has_value()) << c.name.toStdString();
    if (!fitted) continue;
    EXPECT_EQ(fitted->name, *c.fitted) << c.name.toStdString();
    EXPECT_EQ(fitted->key, capitals(*c.fitted));
  }
}

// Leading dots do not count as something before the dot, so ..x has no extension either.
TEST(DiscNames, ExtensionNeedsSomethingBeforeItsDot) {
  EXPECT_EQ(extensionOf("a.b.txt"), "txt");
  EXPECT_EQ(extensionOf("README"), "");
  EXPECT_EQ(extensionOf(".profile"), "");
  EXPECT_EQ(extensionOf("..x"), "");
  EXPECT_EQ(extensionOf("data."), "");
}

TEST(DiscNames, RenumberingKeepsTheLength) {
  struct Case {
    QString name;
    int number;
    std::optional<QString> renamed;
  };
  // A trailing number is replaced, and a longer one takes the place of letters to its left: FILE9
  // with 10 gives FIL10. Digits alone keep the first one and get a tilde, so 123 with 1 gives 1~1,
  // while the single 7 grows to 7~12.
  const Case cases[] = {
      {"FILE1.TXT", 1, "FILE1.TXT"},
      {"FILE1.TXT", 2, "FILE2.TXT"},
      {"FILE9.TXT", 10, "FIL10.TXT"},
      {"LONGNA~1.TXT", 2, "LONGNA~2.TXT"},
      {"LONGNA~1.TXT", 10, "LONGN~10.TXT"},
      {"123.TXT", 1, "1~1.TXT"},
      {"DISC1", 2, "DISC2"},
      {"README.TXT", 1, std::nullopt},
      {"A__B.TXT", 1, "A__1.TXT"},
      {"...", 1, std::nullopt},
      {"7", 12, "7~12"},
      {"A.B1.TXT", 3, "A.B3.TXT"},
  };
  for (const auto& c : cases) {
    const auto renamed = renameOnClash(c.name, c.number);
    ASSERT_EQ(renamed.has_value(), c.renamed.has_value()) << c.name.toStdString();
    if (renamed) {
      EXPECT_EQ(renamed->name, *c.renamed) << c.name.toStdString();
    }
  }
}

}  // namespace
}  // namespace compilation
