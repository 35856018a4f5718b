// The track list without widgets: the moves of its buttons, its totals and
// the one length rule (whole sectors, the pauses between tracks), the job
// it writes (byte for byte) and the projects it reads back.
#include "frontends/audio/track_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "frontends/audio/audio_cd_job.h"
#include "frontends/audio/track_adding.h"
#include "suite/audio_job.h"
#include "suite/jobfile.h"
#include "tests/support/test_env.h"
#include "tests/support/wav_fixture.h"

// Test messages print texts as texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
// GoogleTest finds PrintTo through the namespace of its argument, so the function has to stand in
// QString's own, which these macros name when Qt is built inside one.
QT_END_NAMESPACE

namespace tracklist {
namespace {

namespace fs = std::filesystem;

// The title is the bare name, which order() reads back. At 44,100 frames a second and 588 to a
// sector, each second is exactly 75 sectors, so these tracks need no rounding up; the cast comes
// first to multiply in 64 bits.
Track track(const QString& name, int seconds) {
  return {QStringLiteral("/music/") + name, QString(), name, seconds,
          static_cast<std::uint64_t>(seconds) * 44100};
}

// Inserting at count() appends, so the rows follow the names.
TrackList listOf(const QStringList& names, int seconds = 60) {
  TrackList list;
  for (const QString& n : names) list.insert(list.count(), track(n, seconds));
  return list;
}

// Joins the titles into one text; with names of one letter, a whole order compares as a word such
// as "BACDE".
QString order(const TrackList& list) {
  QString out;
  for (const Track& t : list.tracks()) out += t.title;
  return out;
}

// The four moves share one signature, so a member pointer lets a single loop run them all.
struct MoveCase {
  const char* name;
  void (TrackList::*move)(const std::set<int>&);
  std::set<int> selected;
  const char* after;
};

// The selections are rows before the move. For "up one" with {2, 4}, row 2 swaps B and C, then row
// 4 swaps D and E: ACBED. With {0, 1}, row 0 has nothing above it, but row 1 still moves over it,
// although both are selected.
TEST(TrackList, MovesKeepTheOrderTheButtonsPromise) {
  const MoveCase cases[] = {
      {"up one, first two selected: they swap", &TrackList::upOne, {0, 1}, "BACDE"},
      {"up one, only the first: nothing", &TrackList::upOne, {0}, "ABCDE"},
      {"up one, two apart", &TrackList::upOne, {2, 4}, "ACBED"},
      {"down one, last two: they swap", &TrackList::downOne, {3, 4}, "ABCED"},
      {"down one, only the last: nothing", &TrackList::downOne, {4}, "ABCDE"},
      {"down one, two apart", &TrackList::downOne, {0, 2}, "BADCE"},
      {"to top keeps their order", &TrackList::toTop, {1, 3}, "BDACE"},
      {"to bottom keeps their order", &TrackList::toBottom, {0, 2}, "BDEAC"},
  };
  for (const MoveCase& c : cases) {
    // Each case starts from a fresh list, because the moves change it in place.
    TrackList list = listOf({"A", "B", "C", "D", "E"});
    (list.*c.move)(c.selected);
    EXPECT_EQ(order(list), c.after) << c.name;
  }
}

// Row 98 is the last of 99, so all three rows removed are valid and 96 remain. Captions count from
// 1, hence row 6 is Track07.
TEST(TrackList, HoldsNinetyNineTracksAndDeletesTheSelected) {
  TrackList list;
  for (int i = 0; i < kMaxTracks; ++i) ASSERT_TRUE(list.insert(i, track("t", 1)));
  EXPECT_FALSE(list.insert(0, track("one too many", 1)));
  EXPECT_EQ(list.count(), 99);
  list.remove({0, 5, 98});
  EXPECT_EQ(list.count(), 96);
  EXPECT_EQ(trackCaption(6), "Track07");
}

TEST(TrackList, TheTotalIsTheDurationsAndTheBurnLengthCountsThePauses) {
  TrackList list;
  list.insert(0, track("a", 239));
  list.insert(1, track("b", 270));
  EXPECT_EQ(durationText(list.totalSeconds()), "08:29");

  // Twenty tracks of 3:59 play 79:40, but with 19 pauses of 2 s they take
  // 80:18: the burner would refuse them, so Next does; gapless they fit.
  TrackList twenty;
  // In sectors: 20 tracks of 17,925 make 358,500, under the 360,000 of 80:00; 19 pauses of 150 add
  // 2,850 and bring it to 361,350.
  for (int i = 0; i < 20; ++i) twenty.insert(i, track("t", 239));
  EXPECT_EQ(durationText(twenty.totalSeconds()), "79:40");
  EXPECT_FALSE(twenty.burnable(false));
  EXPECT_TRUE(twenty.burnable(true));

  // One 80:00 track fits; one sample more does not.
  TrackList full;
  // 4800 s are 211,680,000 frames, exactly 360,000 sectors. The extra frame below begins another
  // sector, and that whole sector counts.
  full.insert(0, track("long", 4800));
  EXPECT_TRUE(full.burnable(false));
  Track over = track("longer", 4800);
  over.cdFrames += 1;
  // Goes in at row 0 and pushes the fitting track to row 1, which is then removed, so the longer
  // one is measured alone.
  full.insert(0, over);
  full.remove({1});
  EXPECT_FALSE(full.burnable(false));
  // An empty list takes up no room, yet has nothing to burn.
  EXPECT_FALSE(TrackList().burnable(false));
}

TEST(TrackList, TheBurnLengthIsMeasuredAgainstWhatAnEightyMinuteBlankHolds) {
  // 359,846 sectors (79:57) go on the blank; one sector more does not,
  // although up to 80:00 is an audio CD.
  Track atBlank = track("blank", 0);
  // Only cdFrames matters here, so the seconds stay 0. 588 frames fill one sector, which makes
  // this a whole number of sectors with nothing to round.
  atBlank.cdFrames = audiojob::kBlankCdSectors * 588;
  TrackList list;
  list.insert(0, atBlank);
  EXPECT_FALSE(list.longerThanBlank(false));
  atBlank.cdFrames += 1;
  // The list holds its own copy of the track, so the longer one has to be put in anew.
  list.clear();
  list.insert(0, atBlank);
  EXPECT_TRUE(list.longerThanBlank(false));
  // 359,847 sectors are past the blank but still within 360,000: the two limits are separate
  // questions, and both can be answered with true.
  EXPECT_TRUE(list.burnable(false));
}

TEST(TrackAdding, ATrackShorterThanFourSecondsIsRefusedWithTheReason) {
  const fs::path under = testenv::makeWav(testenv::root() / "under.wav", {.frames = 588 * 299});
  // 299 sectors at 75 a second last 3.986 s. The message cuts this to 3.98 instead of rounding it
  // to 3.99; 300 sectors are exactly 4 s and pass.
  const Probed refused = probeFile(QString::fromStdString(under.string()));
  EXPECT_FALSE(refused.accepted);
  EXPECT_EQ(refused.refusal, "it plays 3.98 s; a CD track lasts at least 4 seconds");
  const fs::path four = testenv::makeWav(testenv::root() / "four.wav", {.frames = 588 * 300});
  EXPECT_TRUE(probeFile(QString::fromStdString(four.string())).accepted);
}

TEST(TrackList, TextsKeepEveryLetterButNoSeparatorOrControlCharacter) {
  // Each character is replaced by one other, so the control character at the end leaves a space
  // that is not trimmed.
  EXPECT_EQ(trackText(QStringLiteral("AC|DC\tLive\x01")), "AC/DC Live ");
  EXPECT_EQ(trackText(QStringLiteral("Crème brûlée 日本語")), "Crème brûlée 日本語");
}

// ---------------------------------------------------------------- the job

frontends::JobSettings settings() {
  // The priority is not set here, yet the expected job below has PRIORITY=5. The erase option
  // becomes its OPTION=AUTOERASE line.
  frontends::JobSettings s;
  s.autoloader = QStringLiteral("20240101000001");
  s.jobTitle = QStringLiteral("Audio_20261217_101500");
  s.discType = QStringLiteral("CD");
  s.copies = 2;
  s.speed = QStringLiteral("24.0 X");
  s.options.erase = true;
  return s;
}

// Opened as binary so that the line ends are compared as they were written. A file that cannot be
// opened gives an empty text, which then fails the comparison.
std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Builds the expected bytes without the job writer: the byte order mark FF FE, then each UTF-16
// unit with its low byte first. "É" (U+00C9) becomes C9 00.
std::string utf16le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (const char16_t c : QString::fromStdString(utf8).toStdU16String()) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

TEST(AudioJob, TheJobIsWrittenByteForByte) {
  TrackList list;
  Track first = track("one.mp3", 100);
  first.artist = QStringLiteral("Édith");
  first.title = QStringLiteral("Café");
  list.insert(0, first);
  Track second = track("two.wav", 50);
  second.title = QStringLiteral("two");
  list.insert(1, second);  // no artist: two '|' in a row
  // The last two values are CD-Text and gapless; with only the second on, the job has
  // OPTION=CDGAPLESS and no OPTION=CDTEXT.
  const AlbumSettings album{QStringLiteral("Various"), QStringLiteral("Mix"), false, true};

  const auto lines = audioJobLines(settings(), list, album);
  ASSERT_TRUE(lines);
  const fs::path file = testenv::root() / "audio.ovj";
  ASSERT_TRUE(jobfile::save(file, *lines));
  // The client ID is taken from the lines themselves, as the test cannot know it beforehand; it is
  // only required to contain a "|".
  std::string clientId;
  for (const auto& line : *lines)
    if (line.key == "CLIENTID") clientId = line.value;
  ASSERT_NE(clientId.find('|'), std::string::npos);
  const std::string expected =
      "AUTOLOADER=20240101000001\r\n"
      "CLIENTID=" +
      clientId +
      "\r\n"
      "JOBTYPE=Burn Audio\r\n"
      "JOBTITLE=Audio_20261217_101500\r\n"
      "PRIORITY=5\r\n"
      "COPIES=2\r\n"
      "SPEED=24.0 X\r\n"
      "OPTION=AUTOERASE\r\n"
      "OPTION=CDGAPLESS\r\n"
      "AUDIOARTIST=Various\r\n"
      "AUDIOTITLE=Mix\r\n"
      "AUDIOPATH=/music/one.mp3|Édith|Café\r\n"
      "AUDIOPATH=/music/two.wav||two\r\n";
  EXPECT_EQ(fileBytes(file), utf16le(expected));
}

TEST(AudioJob, CdTextProblemsNameEachTextItCannotCarry) {
  TrackList list = listOf({"ok", "日本語"});
  const AlbumSettings album{QStringLiteral("Björk"), QStringLiteral("Ελλάδα"), true, false};
  // "Björk" passes, so accented Latin letters can be carried; the Greek and Japanese texts cannot.
  // The album comes before the tracks, and the empty track artists are no problem.
  EXPECT_EQ(cdTextProblems(list, album),
            (QStringList{"Album title: Ελλάδα", "Track02 title: 日本語"}));
}

// ---------------------------------------------------------------- reading projects

struct ProjectRead : ::testing::Test {
  fs::path folder = testenv::root() / "project";
  void SetUp() override { fs::create_directories(folder); }
  // Binary mode keeps each "\r\n" as given. The stream is a temporary that closes at the end of
  // its statement, so the file is complete when the path is returned.
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // The content is no real audio: reading a project asks only whether the file is there, and
  // decoding is left to the adding run.
  fs::path audioFile(const std::string& name) {
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << "sound";
    return path;
  }
};

TEST_F(ProjectRead, EveryTrackWhoseFileIsThereIsReadAndTheMissingAreNamed) {
  const fs::path a = audioFile("a.mp3"), c = audioFile("c.wav");
  const fs::path project =
      write("p.O3A",
            "JOBTYPE=Burn Audio\r\nCOPIES=3\r\nOPTION=CDTEXT\r\nAUDIOARTIST=Band\r\n"
            "AUDIOPATH=" +
                a.string() +
                "|Job Artist|Job Title\r\n"
                "AUDIOPATH=" +
                (folder / "gone.mp3").string() +
                "|x|y\r\n"
                "AUDIOPATH=" +
                c.string() + "||Third\r\n");
  frontends::JobSettings s;
  AudioProject read;
  const auto result = readAudioProject(project, {}, s, read);
  ASSERT_TRUE(result.applied);
  EXPECT_EQ(s.copies, 3);
  EXPECT_TRUE(read.album.cdText);
  EXPECT_FALSE(read.album.gapless);
  EXPECT_EQ(read.album.artist, "Band");
  // Asserted, not expected, because the lines below index the entries. The missing file between
  // the two leaves no gap, so c.wav is entry 1.
  ASSERT_EQ(read.files.size(), 2u);
  EXPECT_EQ(read.files[0].texts->first, "Job Artist");
  EXPECT_EQ(read.files[0].texts->second, "Job Title");
  EXPECT_EQ(read.files[1].path.toStdString(), c.string());
  // The missing file costs one message, not the project: the result above is still applied.
  ASSERT_EQ(result.messages.size(), 1u);
  EXPECT_EQ(result.messages[0].problem, frontends::LoadProblem::SourceFile);
  EXPECT_TRUE(result.messages[0].detail.contains("gone.mp3"));
}

TEST_F(ProjectRead, AnotherKindOfJobChangesNothing) {
  const fs::path project = write("data.O3D", "JOBTYPE=Burn Data\r\nCOPIES=9\r\nDATA=a<b\r\n");
  frontends::JobSettings s;
  AudioProject read;
  // Set beforehand to show that a refused project leaves the caller's album alone, just as
  // COPIES=9 must not replace the default of 1.
  read.album.artist = QStringLiteral("kept");
  const auto result = readAudioProject(project, {}, s, read);
  EXPECT_FALSE(result.applied);
  EXPECT_EQ(s.copies, 1);
  EXPECT_EQ(read.album.artist, "kept");
}

TEST_F(ProjectRead, AnEightBitJobWithoutByteOrderMarkReadsLikeTheUtf16One) {
  const fs::path a = audioFile("a.mp3");
  const std::string text =
      "JOBTYPE=Burn Audio\r\nOPTION=CDGAPLESS\r\nAUDIOPATH=" + a.string() + "|A|T\r\n";
  // Both forms go through the same file name, each overwriting the one before, and must give the
  // same project.
  for (const std::string& bytes : {text, utf16le(text)}) {
    frontends::JobSettings s;
    AudioProject read;
    ASSERT_TRUE(readAudioProject(write("j.ovj", bytes), {}, s, read).applied);
    EXPECT_TRUE(read.album.gapless);
    EXPECT_FALSE(read.album.cdText);
    ASSERT_EQ(read.files.size(), 1u);
  }
}

}  // namespace
}  // namespace tracklist
