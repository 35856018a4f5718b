// The MPEG stream length over frames built in the test: each counting rule,
// the samples per frame of every layer and version, the frame search's
// agreement test, and 64-bit sizes.
#include <fstream>

#include "frontends/audio/readers/mp3_stream.h"
#include "frontends/audio/readers/tests/reader_files.h"

using namespace audioreaders;
using namespace readertest;

namespace {

struct LengthCase {
  const char* what;
  std::string bytes;
  int seconds;
};

std::string withTagSize(std::string tag, std::uint32_t size) {
  return tag.replace(6, 4, syncsafe(size));
}

int lengthOf(const std::string& bytes) { return mp3PlayLength(fileOf("len.mp3", bytes)); }

// A sparse file of `size` bytes holding `head` at its start and `tail` at
// its end.
fs::path sparseFile(const std::string& name, std::uint64_t size, const std::string& head,
                    const std::string& tail = {}) {
  const fs::path path = fileOf(name, head);
  fs::resize_file(path, size);
  if (!tail.empty()) {
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(size - tail.size()));
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
  }
  return path;
}

}  // namespace

TEST(Mp3Length, CountsByXingHeaderVbrAverageOrConstantFrameSize) {
  Mpeg layer1;
  layer1.layer = 1;
  layer1.bitrateIndex = 4;  // 128 kbit/s: frames of 136 bytes
  Mpeg mpeg2Layer2;
  mpeg2Layer2.version = 2;
  mpeg2Layer2.layer = 2;
  mpeg2Layer2.bitrateIndex = 8;  // 64 kbit/s at 24000 Hz: 384 bytes
  mpeg2Layer2.rateIndex = 1;
  Mpeg mpeg2Layer3 = mpeg2Layer2;
  mpeg2Layer3.layer = 3;  // 192 bytes
  Mpeg fast;
  fast.bitrateIndex = 11;  // 192 kbit/s
  std::string vbr;
  for (int i = 0; i < 200; ++i) vbr += frame(i % 2 ? fast : Mpeg{});
  const std::string cbr = frames(Mpeg{}, 10023) + std::string(409, '\0');
  ASSERT_EQ(cbr.size(), 4180000u);

  const LengthCase cases[] = {
      {"constant bitrate: 4,180,000 bytes / 417 x 1152 / 44100", cbr, 261},
      {"a Xing frame count of 9000 whatever the size", xingFrame(Mpeg{}, 9000) + frames(Mpeg{}, 3),
       235},
      {"a Xing header without a frame count counts the bytes",
       xingFrame(Mpeg{}, 9000, 2) + frames(Mpeg{}, 400), 10},
      {"VBR without Xing: bytes over the average of 21 frames", vbr, 200 * 1152 / 44100},
      {"MPEG-2 Layer III: 576 samples a frame", frames(mpeg2Layer3, 1000), 1000 * 576 / 24000},
      {"Layer I: 384 samples a frame", frames(layer1, 1000), 1000 * 384 / 44100},
      {"MPEG-2 Layer II: 1152 samples a frame", frames(mpeg2Layer2, 1000), 1000 * 1152 / 24000},
      {"no header followed by one that agrees", frame(Mpeg{}) + frame(mpeg2Layer3) +
                                                    std::string(2000, '\0'),
       0},
      {"a free-format header is no frame", std::string("\xFF\xFB\x00\x00", 4) + std::string(900, 0),
       0},
  };
  for (const auto& c : cases) EXPECT_EQ(lengthOf(c.bytes), c.seconds) << c.what;
}

TEST(Mp3Length, AnId3v1TagIsNoAudioAndAnId3v2TagIsPassedOver) {
  WMp3 stream;
  ASSERT_TRUE(stream.OpenMp3File(fileOf("v1.mp3", frames(Mpeg{}, 100) + id3v1("T", "A")), 2000));
  ASSERT_TRUE(stream.facts());
  EXPECT_TRUE(stream.facts()->id3v1);
  EXPECT_EQ(stream.facts()->audioBytes, 100u * 417);
  stream.Close();
  EXPECT_EQ(stream.GetPlayLength(), 0);

  // A header inside the tag whose follower disagrees is not the first frame.
  const std::string tag = id3v2(3, {{"PRIV", std::string("\xFF\xFB\x90\x00xyz", 7)}}, 100);
  ASSERT_TRUE(stream.OpenMp3File(fileOf("v2.mp3", tag + frames(Mpeg{}, 100)), 2000));
  EXPECT_EQ(stream.facts()->firstFrameOffset, tag.size());
  stream.Close();
  // A tag size past the file's end: the frames are searched from the start.
  ASSERT_TRUE(stream.OpenMp3File(
      fileOf("big.mp3", withTagSize(id3v2(3, {}), 0x0FFFFFFF) + frames(Mpeg{}, 100)), 2000));
  EXPECT_EQ(stream.facts()->firstFrameOffset, 10u);
  stream.Close();

  EXPECT_FALSE(stream.OpenMp3File(fileOf("short.mp3", frames(Mpeg{}, 100)), 100));
  EXPECT_EQ(stream.GetPlayLength(), 2) << "a buffer below 200 ms keeps the length";
  EXPECT_FALSE(stream.OpenMp3File(fileOf("again.mp3", frames(Mpeg{}, 100)), 2000))
      << "a second open before Close";
}

TEST(Mp3Length, SizesPast4GiBAndHugeFrameCountsCountIn64Bits) {
  // Frames at the start of a 5 GiB sparse file, an ID3v1 tag at its end.
  const std::uint64_t size = 5ull << 30;
  const std::string head = frames(Mpeg{}, 30);
  WMp3 stream;
  ASSERT_TRUE(stream.OpenMp3File(sparseFile("huge.mp3", size, head, id3v1("T", "A")), 2000));
  EXPECT_TRUE(stream.facts()->id3v1);
  EXPECT_EQ(stream.facts()->audioBytes, size - 128);
  EXPECT_EQ(stream.GetPlayLength(), static_cast<int>((size - 128) / 417 * 1152 / 44100));
  stream.Close();

  EXPECT_EQ(lengthOf(xingFrame(Mpeg{}, 0xFFFFFFFFu) + frames(Mpeg{}, 3)),
            static_cast<int>(0xFFFFFFFFull * 1152 / 44100));
}

TEST(Mp3Length, AGigabyteFileWithoutFramesHasNoLength) {
  // "ID3" and a tag of 100 bytes, then 2 GiB of nothing: the search is
  // bounded, the answer 0.
  EXPECT_EQ(mp3PlayLength(sparseFile("x.mp3", 2ull << 30, id3v2(3, {}, 100))), 0);
}
