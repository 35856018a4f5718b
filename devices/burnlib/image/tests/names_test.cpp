// Names made legal and unique per file system, and the recorded dates.
#include "devices/burnlib/image/names.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "devices/burnlib/image/volume_time.h"

using namespace burn::image;

TEST(ImageNames, IsoLevel2NamesAreLegalAndUnique) {
  const std::vector<NameRequest> in{{u"Readme.txt", false},
                                    {u"readme.txt", false},
                                    {u"README-TXT", true},
                                    {u"README_TXT", false},
                                    {u"a.b.c.tar.gz", false},
                                    {u"Ünïcode name", false},
                                    {std::u16string(40, u'x') + u".extension", false},
                                    {u".hidden", false}};
  const std::vector<std::string> expected{"README.TXT",
                                          "README_1.TXT",
                                          "README_TXT",
                                          "README_TXT_1",
                                          "A_B_C_TAR.GZ",
                                          "_N_CODE_NAME",
                                          std::string(21, 'X') + ".EXTENSION",
                                          "_HIDDEN"};
  EXPECT_EQ(uniqueIsoNames(in), expected);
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
  EXPECT_EQ(out[2], u"FILE_1");
  EXPECT_EQ(out[3], std::u16string(60, u'n') + u".txt");
  EXPECT_EQ(out[4], std::u16string(58, u'n') + u"_1.txt");
  // A surrogate pair is never split.
  const std::u16string emoji = std::u16string(63, u'e') + u"\U0001F600";
  EXPECT_EQ(uniqueJolietNames({{emoji, false}})[0], std::u16string(63, u'e'));
}

TEST(ImageNames, UdfClashesAreExactAndWideNamesStopAt127) {
  const std::u16string wide(200, u'\u65E5');
  const auto out =
      uniqueUdfNames({{u"File", false}, {u"FILE", false}, {u"File", false}, {wide, true}});
  EXPECT_EQ(out[0], u"File");
  EXPECT_EQ(out[1], u"FILE");
  EXPECT_EQ(out[2], u"File_1");
  EXPECT_EQ(out[3], std::u16string(127, u'\u65E5'));
}

TEST(ImageDates, LocalTimeWithTheZoneOffsetInEveryEncoding) {
  ::setenv("TZ", "<+0530>-5:30", 1);
  ::tzset();
  const VolumeTime t = VolumeTime::fromEpoch(86400 * 365);  // 1971-01-01 05:30 local
  EXPECT_EQ(t.offsetMinutes, 330);
  EXPECT_EQ(t.hour, 5);
  EXPECT_EQ(t.minute, 30);
  EXPECT_EQ(isoVolumeDate(t), std::string("1971010105300000") + char(22));
  EXPECT_EQ(isoRecordDate(t), std::string("\x47\x01\x01\x05\x1e\x00\x16", 7));
  const std::string udf = udfTimestamp(t);
  EXPECT_EQ(static_cast<unsigned char>(udf[0]) | (static_cast<unsigned char>(udf[1]) << 8),
            0x1000 | 330);
  ::setenv("TZ", "<-03>3", 1);
  ::tzset();
  const VolumeTime west = VolumeTime::fromEpoch(0);
  EXPECT_EQ(west.offsetMinutes, -180);
  EXPECT_EQ(static_cast<signed char>(isoVolumeDate(west)[16]), -12);
  EXPECT_EQ(static_cast<unsigned char>(udfTimestamp(west)[0]) |
                (static_cast<unsigned char>(udfTimestamp(west)[1]) << 8),
            0x1000 | (-180 & 0xFFF));
}
