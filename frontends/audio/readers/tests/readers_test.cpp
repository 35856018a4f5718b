// The six readers over files built byte by byte: each format's fields, its
// encodings, and the sizes a damaged file gets wrong.
#include <sys/stat.h>

#include <functional>

#include "frontends/audio/readers/tag_readers.h"
#include "frontends/audio/readers/tests/reader_files.h"
#include "tests/support/wav_fixture.h"

using namespace audioreaders;
using namespace readertest;

namespace {

using Reader = bool (*)(const fs::path&, AudioFileInfo&);
// ReadWavInfo has a third parameter with a default value, and a function pointer type carries no
// defaults, so it cannot be a Reader itself. This wrapper drops `why` and lets the WAV rows share
// the one case table.
bool readWav(const fs::path& path, AudioFileInfo& info) { return ReadWavInfo(path, info); }

// One row of a table: the whole file as bytes and everything the reader must answer for it. Rows
// are filled by position, so a new field belongs at the end with a default, as `name` has.
struct ReaderCase {
  const char* what;
  Reader reader;
  std::string bytes;
  // For the ID3, ASF and APE rows, true means the format was recognised, not that anything was
  // found in it: a tag without frames behind it expects true with 0 seconds.
  bool answer;
  int seconds;
  std::string title, artist;  // UTF-8
  // Matters to the WAV rows alone, whose title is taken from the file name up to its first dot;
  // the other rows share one name, which fileOf truncates and rewrites each time.
  std::string name = "case.bin";
};

// Length and texts are checked for refused files too: each row with a false answer expects 0
// seconds and empty texts, so a reader must not leave half an answer in `info`.
void expectCase(const ReaderCase& c) {
  SCOPED_TRACE(c.what);
  AudioFileInfo info;
  EXPECT_EQ(c.reader(fileOf(c.name, c.bytes), info), c.answer);
  EXPECT_EQ(info.nSeconds, c.seconds);
  EXPECT_EQ(utf8(info.szTitle), c.title);
  EXPECT_EQ(utf8(info.szArtist), c.artist);
}

// An ID3v2.3 tag of exactly `size` bytes after its header (padded).
std::string id3v23Sized(const std::vector<std::pair<std::string, std::string>>& frames,
                        std::size_t size) {
  // Counts 10 header bytes and the data for each frame; the rest of `size` becomes zero padding.
  // For the 257-byte tag below, the frames take 10 + 5 and 10 + 11 bytes, 36 in all, which leaves
  // 221 of padding. `size` must not be below that sum, or the unsigned subtraction wraps.
  std::size_t body = 0;
  for (const auto& f : frames) body += 10 + f.second.size();
  return id3v2(3, frames, size - body);
}

// Overwrites exactly as many bytes as `size` holds, so the file keeps its length and later offsets
// stay valid. `at` counts from the start of the tag; the rows also use it for the version byte (3)
// and the flags byte (5).
std::string withSize(std::string tag, std::size_t at, const std::string& size) {
  return tag.replace(at, size.size(), size);
}

}  // namespace

TEST(Id3v2Reader, ReadsTitleAndArtistByTheirEncodingInEveryVersion) {
  // 39 frames are just enough: 38 would play 0.99 s and count as 0, so a reader that loses the
  // first frame behind the tag fails the row.
  const std::string mp3 = oneSecondOfMp3();
  // 257 is 2 x 128 + 1, stored as 00 00 02 01. Read as a plain big-endian number the same bytes
  // give 513, so the two readings can be told apart.
  const std::string sized = id3v23Sized(
      {{"TIT2", text(0, "Caf\xE9")}, {"TPE1", text(1, "\xFF\xFE" + utf16(u"Ann"))}}, 257);
  ASSERT_EQ(sized.substr(6, 4), std::string("\x00\x00\x02\x01", 4)) << "a syncsafe 257";
  const std::string big(70000, 'x');
  // How the damaged rows are laid out: the first frame, "Kept", takes 10 + 5 bytes. A tag size of
  // 27 therefore ends 2 bytes into the second frame's 5 bytes of data. Offset 10 + 15 + 4 is the
  // tag header, that frame and the second frame's id, which is where its size stands. In the
  // extended header row, the 12 bytes of the XXXX frame are turned into the extended header: its
  // size goes over the id, and flag 0x40 announces it.
  const ReaderCase cases[] = {
      {"2.3: ISO-8859-1 title, UTF-16 artist with FF FE", ReadId3v2Info, sized + mp3, true, 1,
       "Café", "Ann"},
      {"2.4: UTF-8 title, UTF-16BE artist", ReadId3v2Info,
       id3v2(4, {{"TIT2", text(3, "Crème brûlée")}, {"TPE1", text(2, utf16(u"Zo\u00eb", true))}}) +
           mp3,
       true, 1, "Crème brûlée", "Zoë"},
      {"2.4: UTF-16 with the big-endian mark FE FF", ReadId3v2Info,
       id3v2(4, {{"TIT2", text(1, "\xFE\xFF" + utf16(u"Abc", true))}}) + mp3, true, 1, "Abc", ""},
      {"2.2: TT2 and TP1, encoding 0", ReadId3v2Info,
       id3v2(2, {{"TT2", text(0, "Old")}, {"TP1", text(0, "Band")}}) + mp3, true, 1, "Old", "Band"},
      {"major version 5: the length alone", ReadId3v2Info,
       withSize(id3v2(3, {{"TIT2", text(0, "No")}}), 3, "\x05") + mp3, true, 1, "", ""},
      {"Windows-1252 letters of 0x80 to 0x9F", ReadId3v2Info,
       id3v2(3, {{"TIT2", text(0, "\x80 \x93x\x94")}}) + mp3, true, 1, "€ “x”", ""},
      {"'|' becomes '/', control characters blanks", ReadId3v2Info,
       id3v2(3, {{"TIT2", text(0, "A|B\tC\x01")}}) + mp3, true, 1, "A/B C ", ""},
      {"a title frame over 64 KiB keeps 63 letters; the walk goes on", ReadId3v2Info,
       id3v2(3, {{"TIT2", text(0, big)}, {"TPE1", text(0, "After")}}) + mp3, true, 1,
       std::string(63, 'x'), "After"},
      {"a later frame replaces an earlier one", ReadId3v2Info,
       id3v2(3, {{"TIT2", text(0, "One")}, {"TIT2", text(0, "Two")}}) + mp3, true, 1, "Two", ""},
      {"an encoding no version defines is not read", ReadId3v2Info,
       id3v2(4, {{"TIT2", text(7, "Odd")}, {"TPE1", text(0, "Ann")}}) + mp3, true, 1, "", "Ann"},
      {"a frame that runs past the tag ends the walk", ReadId3v2Info,
       withSize(id3v2(3, {{"TIT2", text(0, "Kept")}, {"TPE1", text(0, "Lost")}}), 6,
                syncsafe(10 + 5 + 10 + 2)) +
           mp3,
       true, 1, "Kept", ""},
      {"a 2.3 frame size of 0xFFFFFFFF ends the walk", ReadId3v2Info,
       withSize(id3v2(3, {{"TIT2", text(0, "Kept")}, {"TPE1", text(0, "Lost")}}), 10 + 15 + 4,
                "\xFF\xFF\xFF\xFF") +
           mp3,
       true, 1, "Kept", ""},
      {"a 2.4 extended header is passed over", ReadId3v2Info,
       withSize(id3v2(4, {{"XXXX", std::string(2, '\0')}, {"TIT2", text(0, "Ext")}}), 5, "\x40")
               .replace(10, 6, syncsafe(12) + std::string(2, '\0')) +
           mp3,
       true, 1, "Ext", ""},
      {"a tag before no frames: length 0", ReadId3v2Info,
       id3v2(3, {{"TIT2", text(0, "Silent")}}) + std::string(5000, '\0'), true, 0, "Silent", ""},
      {"no ID3 at the start", ReadId3v2Info, mp3, false, 0, "", ""},
  };
  for (const auto& c : cases) expectCase(c);
}

TEST(Id3v1Reader, ReadsItsThirtyByteFieldsInWindows1252) {
  const std::string mp3 = oneSecondOfMp3();
  // The blank rows belong together: blanks that fill a field to its 30 bytes are dropped, a field
  // of nothing else keeps one, and a blank ahead of a zero byte is part of the text. The short
  // file has 103 bytes, fewer than the 128 of a tag, though it begins with "TAG".
  const ReaderCase cases[] = {
      {"five letters and 25 blanks", ReadId3v1Info, mp3 + id3v1("Hello", "Band", ' '), true, 1,
       "Hello", "Band"},
      {"30 blanks keep one", ReadId3v1Info, mp3 + id3v1("", "", ' '), true, 1, " ", " "},
      {"a blank before the first zero stays", ReadId3v1Info, mp3 + id3v1("Abc ", "D"), true, 1,
       "Abc ", "D"},
      {"Windows-1252", ReadId3v1Info, mp3 + id3v1("Caf\xE9 \x80", "\x8A"), true, 1, "Café €", "Š"},
      {"a tag after no frames: length 0", ReadId3v1Info, std::string(600, '\0') + id3v1("T", "A"),
       true, 0, "T", "A"},
      {"a file shorter than a tag", ReadId3v1Info, "TAG" + std::string(100, 'x'), false, 0, "", ""},
      {"no TAG at the end", ReadId3v1Info, mp3, false, 0, "", ""},
  };
  for (const auto& c : cases) expectCase(c);
}

TEST(AsfReader, ReadsThePlayDurationAndTheContentDescription) {
  // Durations count 100 ns units: 9,000,000,000 are 900 s, while their low 32 bits alone would
  // give 41 s. An object of size 0 would hold the walk in place for ever, so it must end it, and
  // the 5 s object behind it stays unread. The file cut to 60 bytes holds 6 of the 80 data bytes
  // its object announces. The overlong title claims 0x7FFF bytes where 2 are left.
  const ReaderCase cases[] = {
      {"a play duration past 2^32 units", ReadWmaInfo,
       asfHeader({asfFileProperties(9000000000ull)}), true, 900, "", ""},
      {"title and author", ReadWmaInfo,
       asfHeader({asfFileProperties(30000000), asfContentDescription(utf16(u"Caf\u00e9"),
                                                                      utf16(u"Ann"))}),
       true, 3, "Café", "Ann"},
      {"a title of length 0 and an author", ReadWmaInfo,
       asfHeader({asfContentDescription("", utf16(u"Bob"))}), true, 0, "", "Bob"},
      {"an object of size 0 ends the walk", ReadWmaInfo,
       asfHeader({kAsfFileProperties + std::string(8, '\0'), asfFileProperties(50000000)}), true,
       0, "", ""},
      {"an object past the header's end ends the walk", ReadWmaInfo,
       asfHeader({asfFileProperties(50000000)}).substr(0, 60), true, 0, "", ""},
      {"a count past the objects present", ReadWmaInfo,
       asfHeader({asfFileProperties(20000000)}, 0xFFFFFFFFu), true, 2, "", ""},
      {"strings longer than their object", ReadWmaInfo,
       asfHeader({asfObject(kAsfContentDescription, std::string("\xFF\x7F\x00\x00", 4) +
                                                        std::string(6, '\0') + "ab")}),
       true, 0, "", ""},
      {"no ASF header object", ReadWmaInfo, std::string(100, 'x'), false, 0, "", ""},
  };
  for (const auto& c : cases) expectCase(c);
}

TEST(ApeReader, ReadsTitleAndArtistItemsOfATagThatEndsTheFile) {
  const std::string mp3 = oneSecondOfMp3();
  const std::string tag = apeTag({{"Title", "Caf\xC3\xA9"}, {"ARTIST", "Ann"}});
  // The TITLE item behind the long key is well formed, so an empty title shows that the walk
  // stopped and did not skip the key.
  std::string longKey = apeTag({{std::string(300, 'k'), "v"}, {"TITLE", "Lost"}});
  std::string pastEnd = apeTag({{"ARTIST", "Kept"}, {"TITLE", "Lost"}});
  // The first item takes 8 bytes of size and flags, 7 for "ARTIST" and its zero, and 4 for "Kept";
  // the second begins at 19 with its value size.
  pastEnd.replace(8 + 7 + 4, 4, "\xFF\xFF\xFF\x7F");  // the second item's value size
  std::string tooBig = tag;
  // The footer is the last 32 bytes, and its tag size follows the 8-byte signature and the 4-byte
  // version. The value is far larger than the file, so the items' start cannot be found, yet the
  // row still expects the length.
  tooBig.replace(tooBig.size() - 32 + 12, 4, "\xFF\xFF\xFF\x0F");
  const ReaderCase cases[] = {
      {"keys without regard to case, UTF-8 values", ReadApeInfo, mp3 + tag, true, 1, "Café", "Ann"},
      {"a tag followed by an ID3v1 tag is not found", ReadApeInfo, mp3 + tag + id3v1("T", "A"),
       false, 0, "", ""},
      {"a key over 255 bytes ends the items", ReadApeInfo, mp3 + longKey, true, 1, "", ""},
      {"a value past the tag ends the items", ReadApeInfo, mp3 + pastEnd, true, 1, "", "Kept"},
      {"a tag size past the file's start", ReadApeInfo, mp3 + tooBig, true, 1, "", ""},
  };
  for (const auto& c : cases) expectCase(c);
}

TEST(WavReader, TakesCdRateSixteenBitFilesAndCountsTheirSoundData) {
  using testenv::formatChunk;
  using testenv::riffChunk;
  using testenv::WavShape;
  // The RIFF size counts "WAVE" and the chunks but not the 8 bytes in front of them.
  const auto riff = [](const std::vector<std::string>& chunks) {
    std::string body = "WAVE";
    for (const auto& c : chunks) body += c;
    std::string file = "RIFF";
    putLe(file, body.size(), 4);
    return file + body;
  };
  const WavShape cd;
  // 44100 samples of 4 bytes, which is one second only for two channels of 16 bits; the rows using
  // it with `cd` rely on WavShape's defaults being that.
  const std::string second = std::string(44100 * 4, '\x11');
  WavShape mono;
  mono.channels = 1;
  // With 0 channels a second of sound has 0 bytes, so a length worked out from it would divide by
  // zero; the row expects a refusal.
  WavShape noChannels;
  noChannels.channels = 0;
  WavShape rate48;
  rate48.sampleRate = 48000;
  // The junk chunk is bigger than two seconds of sound: counting up to the file's end would give 3
  // s, not 1. The mono row has 2 bytes a sample, so a fixed 4 would give 0 s.
  const ReaderCase cases[] = {
      {"60 s of CD audio", readWav,
       riff({formatChunk(cd), riffChunk("data", std::string(10584000, '\0'))}), true, 60, "track",
       "", "track.wav"},
      {"a name with two dots is titled up to the first", readWav,
       riff({formatChunk(cd), riffChunk("data", second)}), true, 1, "my", "", "my.song.wav"},
      {"44100 Hz 16-bit mono", readWav,
       riff({formatChunk(mono), riffChunk("data", std::string(44100 * 2, '\0'))}), true, 1, "m",
       "", "m.wav"},
      {"an odd chunk and its pad byte before the format", readWav,
       riff({riffChunk("LIST", "odd"), formatChunk(cd), riffChunk("data", second)}), true, 1, "p",
       "", "p.wav"},
      {"a chunk after the sound is no sound", readWav,
       riff({formatChunk(cd), riffChunk("data", second), riffChunk("junk", std::string(400000, 'j'))}),
       true, 1, "j", "", "j.wav"},
      {"48000 Hz", readWav, riff({formatChunk(rate48), riffChunk("data", second)}), false, 0, "",
       ""},
      {"0 channels", readWav, riff({formatChunk(noChannels), riffChunk("data", second)}), false, 0,
       "", ""},
  };
  for (const auto& c : cases) expectCase(c);

  // bNotWave: false once the format was read, true for anything else.
  AudioFileInfo info;
  EXPECT_FALSE(ReadWavInfo(fileOf("f.wav", riff({formatChunk(rate48), riffChunk("data", second)})),
                           info));
  EXPECT_FALSE(info.bNotWave);
  EXPECT_FALSE(ReadWavInfo(fileOf("n.wav", oneSecondOfMp3()), info));
  EXPECT_TRUE(info.bNotWave);
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
  // reader that opened it that way would hang the test. mkfifo fails on an existing name, so the
  // folder must not already hold one.
  const fs::path fifo = testenv::root() / "fifo.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadWavInfo(fifo, info));
  EXPECT_TRUE(info.bNotWave);
}

TEST(MpegReader, WantsAFrameHeaderInTheFirst256BytesAndASecondOfSound) {
  // The 300 bytes in front are 'x' because zeros would pass as padding and not count towards the
  // 256. In the reserved version and bitrate 15 rows good frames start at byte 4, well within the
  // 256, and the answer is still false: a bad header in front is not passed over. 20 frames play
  // 0.52 s.
  const ReaderCase cases[] = {
      {"frames from the start", ReadMp3Info, oneSecondOfMp3(), true, 1, "", ""},
      {"frames after 300 bytes", ReadMp3Info, std::string(300, 'x') + oneSecondOfMp3(), false, 0,
       "", ""},
      {"a reserved version", ReadMp3Info, std::string("\xFF\xEB\x90\x00", 4) + oneSecondOfMp3(),
       false, 0, "", ""},
      {"bitrate index 15", ReadMp3Info,
       std::string("\xFF\xFB\xF0\x00", 4) + oneSecondOfMp3(), false, 0, "", ""},
      {"less than a second", ReadMp3Info, frames(Mpeg{}, 20), false, 0, "", ""},
  };
  for (const auto& c : cases) expectCase(c);
}
