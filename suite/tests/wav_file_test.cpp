// The WAV chunk walk against files built chunk by chunk and files sox wrote:
// where the samples lie, what the format is, the chunks in front of the
// format (pad bytes of odd chunks counted), and the damaged files refused.
#include "suite/wav_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/test_env.h"
#include "tests/support/wav_fixture.h"

namespace fs = std::filesystem;
using testenv::riffChunk;
using testenv::WavShape;

// Checks the layout in both directions: readLayout on a file sox made, then sox on a file built
// from canonicalHeader, so neither side is tested only against itself.
TEST(WavFile, ReadsWhatSoxWroteAndSoxReadsThePlainHeader) {
  const fs::path tone = testenv::soxTone(testenv::root() / "tone.wav", 0.5, 440);
  std::string error;
  const auto layout = wav::readLayout(tone, &error);
  ASSERT_TRUE(layout) << error;
  EXPECT_EQ(wav::cdAudioProblem(*layout), "");
  // Half a second at 44100 Hz is 22050 frames, and a 16-bit stereo frame takes 4 bytes, which
  // gives 88200.
  EXPECT_EQ(layout->dataBytes, 22050u * 4);
  // The sound runs to the last byte here, so a wrong offset or a wrong length breaks this sum.
  EXPECT_EQ(layout->dataOffset + layout->dataBytes, layout->fileSize);

  // The header Grevik writes, read by sox.
  const std::string samples = testenv::samplePattern({.frames = 1000});
  const fs::path plain = testenv::root() / "plain.wav";
  // The header takes the sound's length in bytes, not frames: 1000 frames of 4 bytes. The unnamed
  // stream closes at the end of this statement, so the file is complete before soxi opens it.
  std::ofstream(plain, std::ios::binary) << wav::canonicalHeader(4000) << samples;
  EXPECT_EQ(wav::canonicalHeader(4000).size(), wav::kCanonicalHeaderBytes);
  const auto info = testenv::run("/usr/bin/soxi", {plain.string()});
  EXPECT_NE(info.out.find("Sample Rate    : 44100"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Channels       : 2"), std::string::npos);
  EXPECT_NE(info.out.find("1000 samples"), std::string::npos);
  EXPECT_EQ(testenv::soxSamples(plain), samples);
}

// Each row lays out the same ten frames behind different chunks, so only the offsets may differ
// between the rows.
TEST(WavFile, ChunksBeforeTheFormatAreCountedWithTheirPadBytes) {
  const WavShape shape{.frames = 10};
  const std::string data = testenv::samplePattern(shape);
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    // Bytes taken by the chunks in front of the format, with their 8-byte headers and pad bytes: a
    // LIST of 36 gives 8 + 36 = 44. In the "data first" row the sound chunk lies in front of the
    // format and still counts 0.
    std::uint64_t leading;
    // Where the samples begin: 12 bytes of RIFF header, the leading chunks, 24 for the format
    // chunk and 8 for the data chunk's own header. For "odd list" the leading part is 44 + 12 =
    // 56, as "abc" is padded too: 8 + 3 + 1.
    std::uint64_t dataOffset;
  } cases[] = {
      {"plain", {testenv::formatChunk(shape), riffChunk("data", data)}, 0, 12 + 24 + 8},
      {"list of 36",
       {riffChunk("LIST", std::string(36, 'l')), testenv::formatChunk(shape),
        riffChunk("data", data)},
       44,
       12 + 44 + 24 + 8},
      // 35 bytes take 36 on disk: the chunk after it starts on an even offset.
      {"odd list",
       {riffChunk("LIST", std::string(35, 'l')), riffChunk("junk", "abc"),
        testenv::formatChunk(shape), riffChunk("data", data)},
       44 + 12,
       12 + 56 + 24 + 8},
      {"data first", {riffChunk("data", data), testenv::formatChunk(shape)}, 0, 12 + 8},
  };
  for (const Case& c : cases) {
    const fs::path file = testenv::root() / (std::string(c.name) + ".wav");
    testenv::writeRiff(file, c.chunks);
    std::string error;
    const auto layout = wav::readLayout(file, &error);
    ASSERT_TRUE(layout) << c.name << ": " << error;
    EXPECT_EQ(layout->leadingBytes, c.leading) << c.name;
    EXPECT_EQ(layout->dataOffset, c.dataOffset) << c.name;
    EXPECT_EQ(layout->dataBytes, data.size()) << c.name;
    EXPECT_EQ(wav::cdAudioProblem(*layout), "") << c.name;
  }
}

TEST(WavFile, FormatsAnAudioCdCannotTakeAndDamagedFilesAreNamed) {
  // A file can be well formed and still not fit an audio CD: readLayout accepts it, and
  // cdAudioProblem names the rate, the sample size and the channels together.
  const fs::path wide = testenv::makeWav(testenv::root() / "wide.wav",
                                         {.sampleRate = 48000, .channels = 1, .bits = 24});
  const auto layout = wav::readLayout(wide);
  ASSERT_TRUE(layout);
  EXPECT_EQ(wav::cdAudioProblem(*layout),
            "its sound is 48000 Hz, 24-bit, mono; an audio CD takes 44100 Hz, 16-bit stereo");
  const auto floats = wav::readLayout(
      testenv::makeWav(testenv::root() / "float.wav", {.bits = 32, .formatTag = 3}));
  ASSERT_TRUE(floats);
  EXPECT_NE(wav::cdAudioProblem(*floats).find("not plain PCM"), std::string::npos);

  const WavShape shape{.frames = 100};
  std::string data = testenv::samplePattern(shape);
  // Only the "text" row carries its bytes; the other files are built below, and the loop finds
  // each one by the row's name, so a name changed here must change there too.
  struct Bad {
    const char* name;
    std::string bytes;
    const char* says;
  } bad[] = {
      {"text", "just some text, no RIFF header", "no WAV file"},
      {"no format", "", "no format chunk"},
      {"no data", "", "no sound data"},
      {"cut", "", "ends before its sound data"},
  };
  testenv::writeRiff(testenv::root() / "no format.wav", {riffChunk("data", data)});
  testenv::writeRiff(testenv::root() / "no data.wav", {testenv::formatChunk(shape)});
  // Cut to 200 bytes, the data chunk keeps its 8-byte header, which still announces 400 bytes, but
  // only 192 bytes of samples follow.
  testenv::writeRiff(testenv::root() / "cut.wav",
                     {testenv::formatChunk(shape), riffChunk("data", data).substr(0, 200)});
  // Index 0 ties this line to the "text" row, which has to stay first in the table.
  std::ofstream(testenv::root() / "text.wav") << bad[0].bytes;
  for (const Bad& b : bad) {
    std::string error;
    EXPECT_FALSE(wav::readLayout(testenv::root() / (std::string(b.name) + ".wav"), &error))
        << b.name;
    EXPECT_NE(error.find(b.says), std::string::npos) << b.name << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(wav::readLayout(testenv::root() / "missing.wav", &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);

  // An ID3v1 tag appended after the sound is no chunk, and no damage.
  const auto tagged = testenv::root() / "tagged.wav";
  testenv::writeRiff(tagged, {testenv::formatChunk(shape), riffChunk("data", data)});
  // The tag is 128 bytes, 4 + 124. Its first four letters could pass for a chunk identifier and
  // the next four for a huge size, so the file reads well only if the walk does not go on past the
  // sound.
  std::ofstream(tagged, std::ios::binary | std::ios::app) << "TAGT" << std::string(124, 'x');
  const auto read = wav::readLayout(tagged, &error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->dataBytes, data.size());
}

// 13 s of sound followed by 256 MiB of zeros (a hole in the file): the walk
// ends with the sound, keeps its two chunks and asks its stop once per
// chunk, whatever follows.
TEST(WavFile, AWalkEndsWithTheSoundWhateverFollowsIt) {
  const WavShape shape{.frames = 13 * 44100};
  const fs::path padded = testenv::withZeroTail(
      testenv::makeWav(testenv::root() / "padded.wav", shape), std::uint64_t{256} << 20);
  int asked = 0;
  std::string error;
  // The callback returns true to let the walk go on. The count is at least 1 after the increment,
  // so this one never stops the walk and only counts how often it is asked.
  const auto layout = wav::readLayout(padded, &error, [&] { return ++asked > 0; });
  ASSERT_TRUE(layout) << error;
  EXPECT_EQ(layout->chunks.size(), 2u);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(layout->dataBytes, 13u * 44100 * 4);
  // The sound has an even number of bytes, so no pad byte lies between its end and the end of the
  // chunks.
  EXPECT_EQ(layout->chunksEnd, layout->dataOffset + layout->dataBytes);
  EXPECT_EQ(layout->fileSize, layout->chunksEnd + (std::uint64_t{256} << 20));
  EXPECT_EQ(wav::cdAudioProblem(*layout), "");

  // The same file that was just read is given up when the callback returns false, and the error is
  // that one word, with nothing about the file.
  EXPECT_FALSE(wav::readLayout(padded, &error, [] { return false; }));
  EXPECT_EQ(error, "stopped");
}

// Where no chunk can begin (zeros, bytes that are no identifier) the walk
// ends, also when a format would follow; it reads kMostChunks chunks at
// most before it has the format and the sound.
TEST(WavFile, AWalkEndsWhereNoChunkCanBeginAndAfterTheMostChunks) {
  const WavShape shape{.frames = 100};
  const std::string data = riffChunk("data", testenv::samplePattern(shape));
  const std::string format = testenv::formatChunk(shape);
  // An empty chunk is its 8-byte header alone, so many of them fill the chunk count while the file
  // stays small.
  const auto junk = [](std::size_t count) {
    std::string chunks;
    for (std::size_t i = 0; i < count; ++i) chunks += riffChunk("JUNK", "");
    return chunks;
  };
  // Here data is the whole chunk, header included: 8 + 400 bytes. After the 12-byte RIFF header
  // the walk therefore gives up at byte 420.
  const std::string noChunkAt =
      "(no chunk begins at byte " + std::to_string(12 + data.size()) + ")";
  // In the first two rows the bytes after the sound would read as chunks of size 0, and stepping
  // over them would reach the format; the identifier alone has to end the walk. The last two rows
  // stand on either side of the limit: 1022 empty chunks plus format and sound make 1024, while
  // with 1023 the sound would be chunk 1025.
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::string says;  // empty: read
  } cases[] = {
      {"zeros", {data, std::string(64, '\0'), format}, "has no format chunk " + noChunkAt},
      {"no identifier",
       {data, std::string("\x01\x02\x03\x04\0\0\0\0", 8), format},
       "has no format chunk " + noChunkAt},
      {"the most chunks", {junk(wav::kMostChunks - 2), format, data}, ""},
      {"one chunk more",
       {junk(wav::kMostChunks - 1), format, data},
       "has more than 1024 chunks before its format and sound"},
  };
  for (const Case& c : cases) {
    const fs::path file = testenv::root() / (std::string(c.name) + ".wav");
    testenv::writeRiff(file, c.chunks);
    std::string error;
    const auto layout = wav::readLayout(file, &error);
    if (c.says.empty()) {
      ASSERT_TRUE(layout) << c.name << ": " << error;
      EXPECT_EQ(layout->chunks.size(), wav::kMostChunks) << c.name;
      // The leading bytes are the empty chunks' headers alone: 8 * 1022 = 8176.
      EXPECT_EQ(layout->leadingBytes, 8 * (wav::kMostChunks - 2)) << c.name;
    } else {
      EXPECT_FALSE(layout) << c.name;
      EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
  }
}
