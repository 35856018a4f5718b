// Names made legal and unique per file system, and the recorded dates.
#include "devices/burnlib/image/names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "devices/burnlib/image/volume_time.h"
#include "platform/core/text.h"

using namespace burn::image;

// Input order matters: the first name to claim a spelling keeps it, and later ones take a suffix.
// Expected entries line up with the inputs by index.
TEST(ImageNames, IsoLevel2NamesAreLegalAndUnique) {
  const std::vector<NameRequest> in{{u"Readme.txt", false},
                                    {u"readme.txt", false},
                                    {u"README-TXT", true},
                                    {u"README_TXT", false},
                                    {u"a.b.c.tar.gz", false},
                                    {u"Ünïcode name", false},
                                    {std::u16string(40, u'x') + u".extension", false},
                                    {u".hidden", false}};
  // The folder README-TXT maps to README_TXT, so the file of that name, having no extension, gets
  // its suffix at the very end. The dot of ".hidden" is its first character, so it starts no
  // extension and becomes '_'. For 40 x's the limit of 30 leaves out the dot: 30 - 9 for
  // "EXTENSION" = 21.
  const std::vector<std::string> expected{"README.TXT",
                                          "README_1.TXT",
                                          "README_TXT",
                                          "README_TXT_1",
                                          "A_B_C_TAR.GZ",
                                          "_N_CODE_NAME",
                                          std::string(21, 'X') + ".EXTENSION",
                                          "_HIDDEN"};
  EXPECT_EQ(uniqueIsoNames(in), expected);
  // A file without an extension still gets the separating dot before its version.
  EXPECT_EQ(isoIdentifier("README", false), "README.;1");
  EXPECT_EQ(isoIdentifier("A.TXT", false), "A.TXT;1");
  EXPECT_EQ(isoIdentifier("DIR", true), "DIR");
}

TEST(ImageNames, JolietKeepsCaseCutsAt64AndFoldsCaseForClashes) {
  const std::u16string longName = std::u16string(70, u'n') + u".txt";
  const auto out = uniqueJolietNames({{u"Bericht: 1/2?.doc", false},
                                      {u"File", false},
                                      {u"FILE", false},
                                      {longName, false},
                                      {longName, false}});
  EXPECT_EQ(out[0], u"Bericht_ 1_2_.doc");
  EXPECT_EQ(out[1], u"File");
  // Case is folded only for the comparison, so the later name keeps its own capitals.
  EXPECT_EQ(out[2], u"FILE_1");
  // The dot counts here: 64 - 4 for ".txt" leaves 60, and "_1" takes two more from the base.
  EXPECT_EQ(out[3], std::u16string(60, u'n') + u".txt");
  EXPECT_EQ(out[4], std::u16string(58, u'n') + u"_1.txt");
  // Joliet holds UCS-2 only: a character beyond it becomes one '_'.
  EXPECT_EQ(uniqueJolietNames({{u"smile \U0001F600 \U0001F601.txt", false}})[0], u"smile _ _.txt");
  // The pair must become '_' before the cut: 65 units shrink to 64 and nothing is lost. Cutting
  // first would drop the half pair and leave 63 letters.
  EXPECT_EQ(uniqueJolietNames({{std::u16string(63, u'e') + u"\U0001F600", false}})[0],
            std::u16string(63, u'e') + u"_");
  const std::u16string loneHalves{u'a', char16_t{0xD800}, u'b', char16_t{0xDC00}};
  EXPECT_EQ(ucs2Only(loneHalves), u"a_b_");
}

// Many names that clash once cut: each gets the next free suffix, and the
// names stay unique.
TEST(ImageNames, ManyClashesTakeSuccessiveSuffixes) {
  std::vector<NameRequest> in;
  for (int i = 0; i < 3000; ++i)
    in.push_back({std::u16string(80, u'c') + plat::utf8ToUtf16(std::to_string(i)), false});
  in.push_back({u"C_1", false});  // already taken by the clashes, so it moves on
  const auto out = uniqueJolietNames(in);
  // The digits lie past unit 80, so the cut to 64 makes all 3000 names equal and the suffix alone
  // tells them apart.
  EXPECT_EQ(out[0], std::u16string(64, u'c'));
  EXPECT_EQ(out[1], std::u16string(62, u'c') + u"_1");
  EXPECT_EQ(out[2999], std::u16string(59, u'c') + u"_2999");
  EXPECT_EQ(std::set<std::u16string>(out.begin(), out.end()).size(), out.size());
  EXPECT_EQ(out.back(), u"C_1");  // Joliet folds case: "C_1" is free (the others are longer)
}

TEST(ImageNames, UdfClashesAreExactAndWideNamesStopAt127) {
  const std::u16string wide(200, u'\u65E5');
  const auto out =
      uniqueUdfNames({{u"File", false}, {u"FILE", false}, {u"File", false}, {wide, true}});
  EXPECT_EQ(out[0], u"File");
  EXPECT_EQ(out[1], u"FILE");
  EXPECT_EQ(out[2], u"File_1");
  // 127 units would take 381 bytes, so the byte limit decides: 255 / 3 = 85.
  EXPECT_EQ(out[3], std::u16string(85, u'\u65E5'));  // 255 bytes in UTF-8
}

// A UDF name fits a Linux file name (255 bytes of UTF-8) and stays unique.
TEST(ImageNames, UdfNamesFitTwoHundredFiftyFiveUtf8Bytes) {
  const std::u16string latin(200, u'\u00E9');  // 8-bit in UDF, 400 bytes in UTF-8
  std::u16string pairs;
  for (int i = 0; i < 80; ++i) pairs += u"\U0001F600";  // 4 bytes each in UTF-8
  const auto out = uniqueUdfNames({{latin + u".txt", false},
                                   {latin + u"2.txt", false},
                                   {pairs, false},
                                   {std::u16string(300, u'a'), true}});
  for (const auto& name : out) EXPECT_LE(plat::utf16ToUtf8(name).size(), kMaxNameBytes);
  // ".txt" leaves 251 bytes, enough for 125 two-byte letters; with "_1" 249 remain, enough for
  // 124.
  EXPECT_EQ(out[0], std::u16string(125, u'\u00E9') + u".txt");
  EXPECT_EQ(out[1], std::u16string(124, u'\u00E9') + u"_1.txt");
  // Unit 127 would be the first half of a pair, so the cut steps back to 126; those 63 pairs take
  // 252 bytes.
  EXPECT_EQ(out[2].size(), 126u);  // 63 whole pairs: never half of one
  // Here the limit of 254 units applies before the one of 255 bytes.
  EXPECT_EQ(out[3], std::u16string(254, u'a'));
}

TEST(ImageNames, LocalNamesFitALinuxFileName) {
  const std::string longName = plat::utf16ToUtf8(std::u16string(200, u'\u65E5')) + ".mpeg";
  const std::string cut = localName(longName, false, 0);
  // ".mpeg" leaves 250 bytes, so 83 three-byte characters fit; "_12" lowers that to 247 bytes and
  // 82 characters.
  EXPECT_EQ(cut, plat::utf16ToUtf8(std::u16string(83, u'\u65E5')) + ".mpeg");
  EXPECT_EQ(localName(longName, false, 12),
            plat::utf16ToUtf8(std::u16string(82, u'\u65E5')) + "_12.mpeg");
  EXPECT_EQ(localName("short.txt", false, 2), "short_2.txt");
  // A base shorter than its extension: with room for just the 5 units of the name, the half rule
  // in compose would cut "TXT" to one letter, hence the doubled extension length in localName.
  EXPECT_EQ(localName("A.TXT", false, 1), "A_1.TXT");
  EXPECT_EQ(localName("dir.name", true, 1), "dir.name_1");
}

TEST(ImageDates, LocalTimeWithTheZoneOffsetInEveryEncoding) {
  ::setenv("TZ", "<+0530>-5:30", 1);
  ::tzset();
  // POSIX zone strings count west as positive, so "-5:30" lies east of UTC.
  const VolumeTime t = VolumeTime::fromEpoch(86400 * 365);  // 1971-01-01 05:30 local
  EXPECT_EQ(t.offsetMinutes, 330);
  EXPECT_EQ(t.hour, 5);
  EXPECT_EQ(t.minute, 30);
  // ISO 9660 stores the offset in quarter hours: 330 / 15 = 22, the 0x16 of the record date below.
  EXPECT_EQ(isoVolumeDate(t), std::string("1971010105300000") + char(22));
  // The explicit length keeps the zero seconds byte from ending the string; the year is counted
  // from 1900, so 0x47 is 71.
  EXPECT_EQ(isoRecordDate(t), std::string("\x47\x01\x01\x05\x1e\x00\x16", 7));
  const std::string udf = udfTimestamp(t);
  // UDF keeps the offset in minutes in the low 12 bits, little-endian, below the type 1 for local
  // time.
  EXPECT_EQ(static_cast<unsigned char>(udf[0]) | (static_cast<unsigned char>(udf[1]) << 8),
            0x1000 | 330);
  ::setenv("TZ", "<-03>3", 1);
  ::tzset();
  const VolumeTime west = VolumeTime::fromEpoch(0);
  EXPECT_EQ(west.offsetMinutes, -180);
  EXPECT_EQ(static_cast<signed char>(isoVolumeDate(west)[16]), -12);
  // The mask gives the 12-bit two's complement of -180, 0xF4C, so the sign does not spill into the
  // type bits.
  EXPECT_EQ(static_cast<unsigned char>(udfTimestamp(west)[0]) |
                (static_cast<unsigned char>(udfTimestamp(west)[1]) << 8),
            0x1000 | (-180 & 0xFFF));
}
