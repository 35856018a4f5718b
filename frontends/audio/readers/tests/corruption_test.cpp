// The readers over damaged files: every size and count field of each format
// set to values a broken or hostile file may hold, truncation at every early
// boundary, and random byte damage. No crash, no hang, no text longer than
// its room, and no negative length.
#include <random>

#include "frontends/audio/readers/tag_readers.h"
#include "frontends/audio/readers/track_probe.h"
#include "frontends/audio/readers/tests/reader_files.h"
#include "tests/support/wav_fixture.h"

using namespace audioreaders;
using namespace readertest;

namespace {

void expectSound(const std::string& bytes, const std::string& what) {
  const fs::path path = fileOf("damaged.mp3", bytes);
  for (auto reader : {ReadId3v2Info, ReadId3v1Info, ReadWmaInfo, ReadApeInfo, ReadMp3Info}) {
    AudioFileInfo info;
    reader(path, info);
    EXPECT_LE(info.szTitle.size(), 63u) << what;
    EXPECT_LE(info.szArtist.size(), 63u) << what;
    EXPECT_GE(info.nSeconds, 0) << what;
  }
  AudioFileInfo wave;
  ReadWavInfo(path, wave);
  const ProbedTrack track = probeTrack(path);
  EXPECT_EQ(track.accepted, track.refusal.empty()) << what;
  EXPECT_LE(track.title.size(), 63u) << what;
}

const std::uint32_t kFieldValues[] = {0,    1,    23,          24,          0x7F,
                                     0xFF, 1000000, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFF0u};

void putLe32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4 && at + i < bytes.size(); ++i)
    bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One file of each format, its interesting fields first.
std::vector<std::string> samples() {
  const std::string mp3 = frames(Mpeg{}, 30);
  const std::string big(300, 'b');
  std::string wav = "RIFF";
  std::string body = "WAVE" + testenv::riffChunk("LIST", "odd") +
                     testenv::formatChunk({}) + testenv::riffChunk("data", std::string(4000, 1));
  putLe(wav, body.size(), 4);
  return {
      id3v2(3, {{"TIT2", text(1, "\xFF\xFE" + utf16(u"Title"))}, {"TPE1", text(0, big)}}) + mp3,
      id3v2(4, {{"TIT2", text(3, "T")}, {"TPE1", text(2, utf16(u"A", true))}}, 20) + mp3,
      id3v2(2, {{"TT2", text(0, "T")}, {"TP1", text(0, "A")}}) + mp3 + id3v1("T", "A"),
      asfHeader({asfFileProperties(90000000), asfContentDescription(utf16(u"T"), utf16(u"A"))}),
      mp3 + apeTag({{"TITLE", "T"}, {"ARTIST", big}}),
      xingFrame(Mpeg{}, 500) + mp3,
      wav + body,
  };
}

}  // namespace

TEST(ReaderCorruption, EveryFieldFlipped) {
  for (const std::string& sample : samples()) {
    std::vector<std::size_t> fields;
    // Every byte of the headers, every other one after them, and the end
    // (where ID3v1, APE and a RIFF's last chunk keep their fields).
    for (std::size_t at = 0; at < std::min<std::size_t>(sample.size(), 140); at += at < 40 ? 1 : 3)
      fields.push_back(at);
    for (std::size_t back = 4; back <= 40 && back <= sample.size(); back += 4)
      fields.push_back(sample.size() - back);
    for (const std::size_t field : fields) {
      for (const std::uint32_t value : kFieldValues) {
        std::string bytes = sample;
        putLe32(bytes, field, value);
        expectSound(bytes, "field " + std::to_string(field) + " = " + std::to_string(value));
      }
    }
  }
}

TEST(ReaderCorruption, TruncatedAtEveryEarlyBoundaryAndDamagedAtRandom) {
  std::mt19937 random(24);
  for (const std::string& sample : samples()) {
    for (std::size_t cut = 0; cut < std::min<std::size_t>(sample.size(), 200); ++cut)
      expectSound(sample.substr(0, cut), "cut at " + std::to_string(cut));
    for (int round = 0; round < 100; ++round) {
      std::string bytes = sample;
      for (int k = 0; k < 8; ++k)
        bytes[random() % bytes.size()] = static_cast<char>(random() & 0xFF);
      expectSound(bytes, "damage round " + std::to_string(round));
    }
  }
}
