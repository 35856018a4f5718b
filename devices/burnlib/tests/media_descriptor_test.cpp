// Media descriptors: a descriptor laid out field by field at the documented
// offsets is read as it should be, what we write sits at those offsets and
// reads back, and descriptors that lie about their files are refused.
#include "devices/burnlib/media_descriptor.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace burn;

namespace {

// Writes the low bytes of v in little-endian order and grows the buffer with zeros when needed, so
// fields may be set in any order and gaps read as 0. For example, 0xFFFFFF6A in 4 bytes is stored
// as 6A FF FF FF.
void put(std::string& b, std::size_t at, std::uint64_t v, int bytes) {
  if (b.size() < at + bytes) b.resize(at + bytes, '\0');
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Overwrites in place and adds no terminator; a caller that needs one has to put it there.
void putText(std::string& b, std::size_t at, std::string_view text) {
  if (b.size() < at + text.size()) b.resize(at + text.size(), '\0');
  b.replace(at, text.size(), text);
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A raw (2352-byte) mode 1 sector whose user data is 2048 bytes of `fill`.
std::string rawSector(char fill) {
  // The user data fills bytes 16 to 2063 and leaves 288 bytes behind it. A reader that takes the
  // wrong offset picks up 0x5A bytes and fails the comparison.
  std::string s(2352, '\x5A');  // sync, header and error codes: anything but user data
  s.replace(16, 2048, std::string(2048, fill));
  return s;
}

// A CD descriptor built from the documented offsets: one session, the three
// lead-in entries, then track 1 (mode 1, raw sectors) with its extra block,
// and a footer naming "*.mdf".
std::string cdDescriptor(std::uint32_t sectors) {
  std::string b;
  putText(b, 0, "MEDIA DESCRIPTOR");
  put(b, 16, 1, 1);
  put(b, 17, 5, 1);
  put(b, 18, kDescriptorCdR, 2);
  put(b, 20, 1, 2);
  put(b, 80, 88, 4);          // session blocks
  // This is -150 as a 32-bit two's complement number: 0x100000000 - 0x96.
  put(b, 88, 0xFFFFFF6A, 4);  // session start -150
  put(b, 92, sectors, 4);     // session end
  put(b, 96, 1, 2);           // session number
  // Four blocks in all are the three lead-in entries and the one track.
  put(b, 98, 4, 1);           // all blocks
  put(b, 99, 3, 1);           // lead-in blocks
  put(b, 100, 1, 2);          // first track
  put(b, 102, 1, 2);          // last track
  put(b, 108, 112, 4);        // track blocks
  // Blocks are 80 bytes long with the point at byte 4, so 0xA0, 0xA1 and 0xA2 land at 116, 196 and
  // 276.
  for (int i = 0; i < 3; ++i) put(b, 112 + 80 * i + 4, 0xA0 + i, 1);
  // The track block starts at 352 and ends at 432, where the extra block begins. Its 8 bytes lead
  // to the footer at 440, and the footer's 16 bytes to the name at 456.
  const std::size_t track = 112 + 3 * 80;
  put(b, track, 0xAA, 1);  // mode 1
  put(b, track + 2, 0x14, 1);
  put(b, track + 4, 1, 1);      // point: track 1
  put(b, track + 12, 432, 4);   // extra block
  put(b, track + 16, 2352, 2);  // bytes a sector
  put(b, track + 36, 0, 4);     // start sector
  put(b, track + 40, 0, 8);     // offset in the data file
  put(b, track + 52, 440, 4);   // footer
  put(b, 432, 150, 4);          // pregap
  put(b, 436, sectors, 4);      // length
  put(b, 440, 456, 4);          // the data file's name
  putText(b, 456, "*.mdf");
  put(b, 461, 0, 1);
  return b;
}

// Reads in pieces of at most 5000 bytes, which is no multiple of 2048, so a piece can end inside a
// sector: 6144 bytes come as 5000 and 1144 if each read is filled. A read that yields nothing ends
// the loop, and the shortened result then fails the caller's comparison.
std::string sourceBytes(ImageSource& source) {
  std::string out(source.size(), '\0');
  std::size_t done = 0;
  while (done < out.size()) {
    std::size_t got = 0;
    EXPECT_TRUE(
        source.read(out.data() + done, std::min<std::size_t>(5000, out.size() - done), got));
    if (got == 0) break;
    done += got;
  }
  out.resize(done);
  return out;
}

}  // namespace

TEST(MediaDescriptor, ADescriptorLaidOutAsDocumentedIsReadWithItsUserData) {
  const fs::path mds = testenv::root() / "Disc One.mds";
  writeFile(mds, cdDescriptor(3));
  writeFile(testenv::root() / "Disc One.mdf", rawSector('a') + rawSector('b') + rawSector('c'));
  MediaDescriptor d;
  const Result r = readMediaDescriptor(mds, d);
  ASSERT_TRUE(r) << r.message();
  EXPECT_TRUE(d.cdMedium());
  // The '*' in the stored name stands for the descriptor's own base name, here with a space in it.
  EXPECT_EQ(d.dataFile, testenv::root() / "Disc One.mdf");
  ASSERT_EQ(d.tracks.size(), 1u);
  EXPECT_EQ(d.tracks[0].sectors, 3u);
  EXPECT_EQ(d.tracks[0].pregap, 150u);
  EXPECT_EQ(d.tracks[0].sectorBytes, 2352);
  // User data counts 2048 bytes a sector, 6144 in all, although the raw file holds 7056.
  EXPECT_EQ(d.userBytes(), 3u * 2048);
  DescriptorTrackSource source(d.dataFile, d.tracks[0]);
  EXPECT_EQ(sourceBytes(source),
            std::string(2048, 'a') + std::string(2048, 'b') + std::string(2048, 'c'));
}

TEST(MediaDescriptor, WhatIsWrittenSitsAtTheDocumentedOffsetsAndReadsBack) {
  struct Case {
    int medium;
    std::vector<DescriptorTrack> tracks;
  };
  DescriptorTrack one{1, 1, TrackKind::Mode1, 0, 40, 150, 2048, 0};
  // Track two starts at sector 40, where track one ends, and so at byte 81920 of the data file.
  DescriptorTrack two{2, 1, TrackKind::Mode1, 40, 10, 0, 2048, 40 * 2048};
  DescriptorTrack dvd{1, 1, TrackKind::Mode1, 0, 64, 0, 2048, 0};
  const Case cases[] = {{kDescriptorCdR, {one, two}}, {kDescriptorDvdRom, {dvd}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.medium);
    const fs::path mds = testenv::root() / "grab.MDS";
    MediaDescriptor d;
    d.mediumType = c.medium;
    d.tracks = c.tracks;
    // The descriptor can be written before its data file exists, but reading it back needs that
    // file at full length: 102400 bytes for the CD case and 131072 for the DVD.
    ASSERT_TRUE(writeMediaDescriptor(mds, d));
    writeFile(testenv::root() / "grab.mdf", std::string(d.userBytes(), 'x'));
    const std::string b = readFile(mds);
    EXPECT_EQ(b.substr(0, 16), "MEDIA DESCRIPTOR");
    EXPECT_EQ(static_cast<unsigned char>(b[18]), c.medium);
    // One byte is enough for each of these offsets as long as they stay below 256. The session
    // block gives its lead-in count at byte 11 and the offset of the track blocks at byte 20.
    const std::size_t sessions = static_cast<unsigned char>(b[80]);
    const std::size_t leadIn = static_cast<unsigned char>(b[sessions + 11]);
    const std::size_t tracksAt = static_cast<unsigned char>(b[sessions + 20]);
    // Lead-in entries belong to CDs; a DVD descriptor starts with its track block, so the track is
    // looked for after 80 * leadIn bytes.
    EXPECT_EQ(leadIn, c.medium == kDescriptorCdR ? 3u : 0u);
    EXPECT_EQ(static_cast<unsigned char>(b[tracksAt + 80 * leadIn + 4]), 1);  // point
    EXPECT_EQ(static_cast<unsigned char>(b[tracksAt + 80 * leadIn]), 0xAA);   // mode 1
    EXPECT_NE(b.find(std::string("*.mdf") + '\0'), std::string::npos);

    MediaDescriptor back;
    const Result r = readMediaDescriptor(mds, back);
    ASSERT_TRUE(r) << r.message();
    EXPECT_EQ(back.mediumType, c.medium);
    EXPECT_EQ(back.dataFile, testenv::root() / "grab.mdf");
    ASSERT_EQ(back.tracks.size(), c.tracks.size());
    for (std::size_t i = 0; i < c.tracks.size(); ++i) {
      EXPECT_EQ(back.tracks[i].number, c.tracks[i].number);
      EXPECT_EQ(back.tracks[i].start, c.tracks[i].start);
      EXPECT_EQ(back.tracks[i].sectors, c.tracks[i].sectors);
      EXPECT_EQ(back.tracks[i].fileOffset, c.tracks[i].fileOffset);
    }
  }
}

TEST(MediaDescriptor, DescriptorsThatDoNotFitTheirFilesAreRefused) {
  const std::string good = cdDescriptor(3);
  const std::string data = rawSector('a') + rawSector('b') + rawSector('c');
  struct Case {
    const char* name;
    std::string descriptor;
    std::string data;
  };
  // Each variant changes one thing in a descriptor that is otherwise accepted, so a refusal can be
  // traced to that change.
  std::string badSignature = good;
  badSignature[0] = 'X';
  std::string unknownMode = good;
  unknownMode[112 + 240] = static_cast<char>(0xA3);
  std::string odd = good;
  put(odd, 112 + 240 + 16, 2000, 2);
  std::string slash = good;
  // The longer name runs over the terminator at 461 and to the end of the buffer, 464 bytes.
  putText(slash, 456, "../x.mdf");
  std::string farSessions = good;
  put(farSessions, 80, 100000, 4);
  const Case cases[] = {
      {"no signature", badSignature, data},
      {"cut inside the track blocks", good.substr(0, 300), data},
      {"session blocks beyond the file", farSessions, data},
      {"unknown track mode", unknownMode, data},
      {"sector size of no layout", odd, data},
      {"data file outside its folder", slash, data},
      {"data file shorter than the track", good, data.substr(0, 5000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path mds = testenv::root() / "bad.mds";
    writeFile(mds, c.descriptor);
    writeFile(testenv::root() / "bad.mdf", c.data);
    MediaDescriptor d;
    EXPECT_FALSE(readMediaDescriptor(mds, d));
  }
  // The last case left a data file behind; it has to go so that the good descriptor is refused for
  // the missing file alone.
  fs::remove(testenv::root() / "bad.mdf");
  writeFile(testenv::root() / "bad.mds", good);
  MediaDescriptor d;
  EXPECT_FALSE(readMediaDescriptor(testenv::root() / "bad.mds", d)) << "no data file";
  EXPECT_TRUE(isMediaDescriptorPath("/img/disc.mds"));
  // The extension is matched without regard to case, and it has to be the last one in the name.
  EXPECT_TRUE(isMediaDescriptorPath("/img/DISC.MdS"));
  EXPECT_FALSE(isMediaDescriptorPath("/img/disc.mds.iso"));
}

TEST(MediaDescriptor, ADataFileCutShortWhileItIsReadFailsTheRead) {
  const fs::path mds = testenv::root() / "cut.mds";
  writeFile(mds, cdDescriptor(3));
  writeFile(testenv::root() / "cut.mdf", rawSector('a') + rawSector('b') + rawSector('c'));
  MediaDescriptor d;
  ASSERT_TRUE(readMediaDescriptor(mds, d));
  DescriptorTrackSource source(d.dataFile, d.tracks[0]);
  char buffer[2048];
  std::size_t got = 0;
  ASSERT_TRUE(source.read(buffer, sizeof buffer, got));
  // The length was checked when the descriptor was read, so the cut comes after that check. One
  // raw sector remains, while the next user data would start at byte 2368; the read has to fail
  // rather than return short data.
  fs::resize_file(d.dataFile, 2352);
  EXPECT_FALSE(source.read(buffer, sizeof buffer, got));
  EXPECT_TRUE(source.rewind());
}
