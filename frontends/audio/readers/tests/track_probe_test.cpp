// The readers in the track list's order: which one decides, what a RIFF/WAVE
// file is held to, and the files left out with their reasons.
#include <sys/stat.h>

#include "frontends/audio/readers/track_probe.h"
#include "frontends/audio/readers/tests/reader_files.h"
#include "tests/support/wav_fixture.h"

using namespace audioreaders;
using namespace readertest;

namespace {

// A WAV file lasting two seconds at whatever rate is asked for: at 44100 Hz it has 88200 frames.
// It is returned as bytes so that a case can append a tag before the file is written under its own
// name. The stream iterator copies each byte as it is, zeros and line ends included.
std::string wavBytes(std::uint32_t rate) {
  testenv::WavShape shape;
  shape.sampleRate = rate;
  shape.frames = rate * 2;
  const fs::path path = testenv::makeWav(testenv::root() / "shape.wav", shape);
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The texts are UTF-8, as the test converts the probe's UTF-16 before comparing. waveFormat comes
// last with a default, so that only a row refused for its WAVE format has to name it.
struct ProbeCase {
  const char* what;
  std::string name;
  std::string bytes;
  bool accepted;
  int seconds;
  std::string title, artist;
  bool waveFormat = false;
};

}  // namespace

// Each row puts sound and tags together so that two readers could answer, or none. The title
// "song" from "song.x.wav" shows that the name is cut at its first dot, not at its last.
TEST(TrackProbe, TheFirstReaderThatAnswersDecidesAndAWaveFileIsAlwaysChecked) {
  const std::string mp3 = oneSecondOfMp3();
  const ProbeCase cases[] = {
      {"an ID3v2 tag without title before an ID3v1 tag with one", "a.mp3",
       id3v2(3, {{"TALB", text(0, "Album")}}) + mp3 + id3v1("Title", "Artist"), true, 1, "", ""},
      {"an APE tag before an ID3v1 tag: the ID3v1 reader reads it", "b.mp3",
       mp3 + apeTag({{"TITLE", "Ape"}}) + id3v1("One", "Two"), true, 1, "One", "Two"},
      {"a WMA file", "c.wma", asfHeader({asfFileProperties(40000000),
                                         asfContentDescription(utf16(u"W"), utf16(u"A"))}),
       true, 4, "W", "A"},
      {"a CD rate WAV file: its name, its sound's length", "song.x.wav", wavBytes(44100), true, 2,
       "song", ""},
      {"a CD rate WAV file ending in an ID3v1 tag: the tag's texts, the sound's length", "t.wav",
       wavBytes(44100) + id3v1("Tagged", "Wave"), true, 2, "Tagged", "Wave"},
      {"a 48 kHz WAV file ending in an ID3v1 tag is held to the WAVE format", "u.wav",
       wavBytes(48000) + id3v1("Tagged", "Wave"), false, 0, "", "", true},
      {"bare MPEG audio named .mp3: the length alone", "bare.mp3", mp3, true, 1, "", ""},
      {"bare MPEG audio named otherwise", "bare.bin", mp3, false, 0, "", ""},
      {".mp3 only in a folder name", "music.mp3/notes.txt", std::string(500, 'x'), false, 0, "",
       ""},
      {"a tag before no sound", "silent.mp3", id3v2(3, {{"TIT2", text(0, "S")}}, 2000), false, 0,
       "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProbedTrack t = probeTrack(fileOf(c.name, c.bytes));
    EXPECT_EQ(t.accepted, c.accepted) << t.refusal;
    // A refusal must give a reason and an accepted file must have none, so the two fields have to
    // agree in each row.
    EXPECT_EQ(t.accepted, t.refusal.empty());
    EXPECT_EQ(t.seconds, c.seconds);
    EXPECT_EQ(utf8(t.title), c.title);
    EXPECT_EQ(utf8(t.artist), c.artist);
    EXPECT_EQ(t.waveFormat, c.waveFormat);
  }
}

// The FIFO has no writer, so a probe that opened it for reading would block and hang the test
// instead of failing it.
TEST(TrackProbe, PathsAJobLineCannotCarryAndFilesThatAreNoRegularFilesAreLeftOut) {
  const std::string mp3 = oneSecondOfMp3();
  const fs::path fifo = testenv::root() / "pipe.mp3";
  // mkfifo fails when the name already exists, so the test stops here if the pipe could not be
  // made fresh.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(testenv::root() / "folder.mp3");
  // The second text is a part of the expected refusal, not the whole sentence.
  const std::pair<fs::path, std::string> refused[] = {
      {fileOf("a|b.mp3", mp3), "'|'"},
      {fileOf("tab\there.mp3", mp3), "control character"},
      {fifo, "FIFO"},
      {testenv::root() / "folder.mp3", "folder"},
      {testenv::root() / "missing.mp3", "exist"},
  };
  for (const auto& [path, reason] : refused) {
    const ProbedTrack t = probeTrack(path);
    EXPECT_FALSE(t.accepted) << path;
    EXPECT_NE(t.refusal.find(reason), std::string::npos) << t.refusal;
  }
}
