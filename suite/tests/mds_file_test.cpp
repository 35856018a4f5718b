// The media descriptor: the fixed fields readers look for, the lead-in
// entries of a CD, and what reads back from the bytes written.
#include "suite/mds_file.h"

#include <gtest/gtest.h>

namespace {

std::uint32_t le32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

}  // namespace

TEST(MdsFile, ACdDataTrackWithItsLeadInEntriesReadsBack) {
  mds::Descriptor d;
  d.medium = mds::Medium::CdR;
  d.tracks = {{1, mds::kModeData, 2048, 0, 1000, 0}};
  const std::string bytes = mds::encode(d);
  EXPECT_EQ(bytes.substr(0, 16), "MEDIA DESCRIPTOR");
  EXPECT_EQ(bytes[0x10], 1);
  EXPECT_EQ(bytes[0x11], 3);
  EXPECT_EQ(le32(bytes, 0x50), 0x58u);  // the session block follows the header
  EXPECT_EQ(bytes[0x58 + 10], 4);       // A0, A1, A2 and the track
  EXPECT_EQ(bytes[0x58 + 11], 3);
  const std::size_t track = 0x58 + 0x18 + 3 * 0x50;
  EXPECT_EQ(static_cast<unsigned char>(bytes[track]), mds::kModeData);
  EXPECT_EQ(bytes[track + 4], 1);
  // A2, the lead-out, lies after the last sector: 1000 + 150 = 00:15:25.
  const std::size_t a2 = 0x58 + 0x18 + 2 * 0x50;
  EXPECT_EQ(static_cast<unsigned char>(bytes[a2 + 4]), 0xA2);
  EXPECT_EQ(bytes.substr(a2 + 9, 3), std::string("\x00\x0f\x19", 3));
  EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("*.mdf\0", 6));

  std::string error;
  const auto back = mds::decode(bytes, &error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->tracks.size(), 1u);
  EXPECT_EQ(back->tracks[0].length, 1000u);
  EXPECT_EQ(back->tracks[0].sectorSize, 2048);
}

TEST(MdsFile, AudioTracksAndDvdsReadBackAndBrokenBytesAreRefused) {
  mds::Descriptor audio;
  audio.tracks = {{1, mds::kModeAudio, 2352, 0, 300, 0},
                  {2, mds::kModeAudio, 2352, 450, 75, 705600}};
  auto back = mds::decode(mds::encode(audio));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->tracks.size(), 2u);
  EXPECT_EQ(back->tracks[1].start, 450u);
  EXPECT_EQ(back->tracks[1].fileOffset, 705600u);
  EXPECT_EQ(back->tracks[1].mode, mds::kModeAudio);

  mds::Descriptor dvd;
  dvd.medium = mds::Medium::DvdR;
  dvd.tracks = {{1, mds::kModeDvd, 2048, 0, 5000, 0}};
  const std::string bytes = mds::encode(dvd);
  EXPECT_EQ(bytes[0x58 + 11], 0);  // no lead-in entries
  // No extra block: the track's length stands where a CD's block names it.
  EXPECT_EQ(le32(bytes, 0x58 + 0x18 + 0x0C), 5000u);
  EXPECT_EQ(le32(bytes, 0x58 + 0x18 + 0x34), 0x58u + 0x18 + 0x50);  // the footer follows
  back = mds::decode(bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isDvd());
  EXPECT_EQ(back->tracks.at(0).length, 5000u);

  for (const std::string& broken : {std::string("not a descriptor"), bytes.substr(0, 0x60),
                                    std::string(bytes).replace(0x50, 1, "\xff")}) {
    std::string error;
    EXPECT_FALSE(mds::decode(broken, &error));
    EXPECT_FALSE(error.empty());
  }
}
