// Audio CDs on a simulated writer: a disc-at-once session written with its
// pauses and CD-Text, read back sector by sector, the discs a drive refuses
// before writing anything, a test write that changes nothing, and a source
// cut short mid-way that spoils the disc and says so.
#include <gtest/gtest.h>

#include "devices/burnlib/tests/device_fixture.h"
#include "devices/sim/audio_disc.h"

namespace {

// Samples held in memory; `cutAt` makes the source end early.
class Samples : public burn::ImageSource {
 public:
  // The cut is limited to the data's length, so the default means no cut. size() still reports the
  // full length, so a writer plans for more than it will get.
  explicit Samples(std::string bytes, std::size_t cutAt = std::string::npos)
      : bytes_(std::move(bytes)), cutAt_(std::min(cutAt, bytes_.size())) {}
  std::uint64_t size() const override { return bytes_.size(); }
  burn::Result read(char* buffer, std::size_t length, std::size_t& got) override {
    // At the cut this yields 0 bytes with a successful result, which is how a source ends early
    // without an error of its own.
    got = std::min(length, cutAt_ - pos_);
    std::copy_n(bytes_.data() + pos_, got, buffer);
    pos_ += got;
    return {};
  }
  burn::Result rewind() override {
    pos_ = 0;
    return {};
  }

 private:
  std::string bytes_;
  std::size_t cutAt_;
  std::size_t pos_ = 0;
};

// The values repeat every 256 bytes, but a 2352-byte sector is no multiple of that, so
// neighbouring sectors differ and a read from the wrong one shows. The seed keeps the tracks
// apart.
std::string pattern(std::size_t bytes, int seed) {
  std::string s(bytes, '\0');
  for (std::size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>((i * 13 + seed) & 0xFF);
  return s;
}

// The name must be a known disc type, because the result is dereferenced unchecked.
int cdCode(const char* name) { return *sim::discTypeByName(name); }

}  // namespace

TEST(SimAudioCd, WritesTracksWithPausesAndCdTextAndReadsThemBack) {
  Fixture f;
  f.insert(sim::Medium::blankDisc(cdCode("cd-r")));
  // 4 seconds (300 sectors) are the shortest track a drive writes.
  const std::string one = pattern(2352 * 303 + 100, 1), two = pattern(2352 * 300, 2);
  Samples s1(one), s2(two);
  burn::AudioSession session;
  session.cdText = true;
  session.artist = "The Band";
  session.title = "First Album";
  session.tracks = {{&s1, burn::kPauseSectors, "A", "One"}, {&s2, 75, "B", "Two"}};
  int lastPercent = 0;
  auto device = f.device([&](int event, std::uint64_t total, std::uint64_t done) {
    if (event == burn::kEventWriteProgress) lastPercent = static_cast<int>(done * 100 / total);
  });
  const auto result = device->writeAudioSession(session, false);
  ASSERT_TRUE(result) << result.message();
  EXPECT_EQ(lastPercent, 100);

  const sim::Medium m = f.medium();
  EXPECT_FALSE(m.blank);
  EXPECT_TRUE(m.closed);
  ASSERT_EQ(m.tracks.size(), 2u);
  EXPECT_EQ(m.tracks[0].mode, 0);
  EXPECT_EQ(m.tracks[0].start, 0u);
  EXPECT_EQ(m.tracks[0].end, 304u);  // the part sector counts whole
  // The second track's pause lies between the tracks, giving 304 + 75 = 379. The first track
  // starts at 0 although it has a pause too.
  EXPECT_EQ(m.tracks[1].start, 304u + 75u);
  EXPECT_EQ(m.tracks[1].end, 304u + 75u + 300u);
  const sim::CdText text = sim::cdTextOf(m);
  EXPECT_EQ(text.title, "First Album");
  ASSERT_EQ(text.tracks.size(), 2u);
  EXPECT_EQ(text.tracks[1], (std::pair<std::string, std::string>{"B", "Two"}));
  const auto shown = sim::describeAudio(m);
  ASSERT_EQ(shown.size(), 3u);
  // At 75 sectors a second, 300 sectors are 4 seconds and the pause of 75 is 1 second.
  EXPECT_EQ(shown[2], "Audio track 2: 00:04:00 long, pause before 00:01:00, \"Two\" by B");

  // Read back: the samples, the last sector padded with silence.
  std::string back(4 * 2352, 'x');
  // Sectors 300 to 303 are three full ones and one with 100 bytes, followed by 2252 zeros. The
  // buffer starts out full of 'x', so padding that was not written would show.
  ASSERT_TRUE(device->readTrackSectors(1, 300, 4, back.data()));
  EXPECT_EQ(back, one.substr(300 * 2352) + std::string(304 * 2352 - one.size(), '\0'));
  // Track 2 has sectors 0 to 299, so a second sector from 299 does not exist.
  EXPECT_FALSE(device->readTrackSectors(2, 299, 2, back.data()));  // past its end
  EXPECT_FALSE(device->readTrackSectors(3, 0, 1, back.data()));
  // The disc's facts as the probe reads them: audio tracks.
  burn::Toc toc;
  ASSERT_TRUE(device->tocInformation(toc));
  EXPECT_EQ(toc.tracks.at(0).mode, 0);
}

TEST(SimAudioCd, RefusesWhatADriveRefusesAndWritesNothing) {
  // The first two cases hold a single sector, which is also under the shortest length; their
  // expected statuses show that the disc is judged before the track's length.
  struct Case {
    const char* what;
    std::optional<sim::Medium> medium;
    std::size_t bytes;
    burn::Status status;
  } cases[] = {
      {"a DVD", sim::Medium::blankDisc(cdCode("dvd-r")), 2352, burn::Status::WrongKind},
      {"a recorded CD", sim::Medium::recordedDisc(cdCode("cd-r"), 100), 2352,
       burn::Status::NotBlank},
      {"too long", sim::Medium::blankDisc(cdCode("cd-r")), 2352ull * 360000,
       burn::Status::TooSmall},
      {"a track under 4 s", sim::Medium::blankDisc(cdCode("cd-r")), 2352 * 299,
       burn::Status::Failed},
      {"no disc", std::nullopt, 2352, burn::Status::NoDisc},
  };
  for (const Case& c : cases) {
    // A new world for each case, so no disc carries over to the next.
    Fixture f;
    if (c.medium) f.insert(*c.medium);
    Samples samples(std::string(c.bytes, 's'));
    burn::AudioSession session;
    session.tracks = {{&samples, burn::kPauseSectors, {}, {}}};
    const auto result = f.device()->writeAudioSession(session, false);
    EXPECT_EQ(result.status(), c.status) << c.what << ": " << result.message();
    // Without a disc there is no medium or folder to look at, and f.medium() would dereference
    // nothing.
    if (!c.medium) continue;
    EXPECT_EQ(f.medium().tracks.size(), c.medium->tracks.size()) << c.what;
    EXPECT_FALSE(fs::exists(f.discFolder() / "track01.bin.part")) << c.what;
  }
}

TEST(SimAudioCd, ATestWriteChangesNothingAndACutSourceSpoilsTheDisc) {
  Fixture f;
  f.insert(sim::Medium::blankDisc(cdCode("cd-rw")));
  const std::string bytes = pattern(2352 * 310, 3);
  Samples whole(bytes);
  burn::AudioSession session;
  session.tracks = {{&whole, burn::kPauseSectors, {}, {}}};
  auto device = f.device();
  ASSERT_TRUE(device->writeAudioSession(session, true));
  EXPECT_TRUE(f.medium().blank);
  EXPECT_FALSE(fs::exists(f.discFolder() / "track01.bin"));

  // The size still says 310 sectors, enough to pass the check for the shortest track, so the
  // failure comes only during the write, after 4 sectors.
  Samples cut(bytes, 2352 * 4);
  session.tracks = {{&cut, burn::kPauseSectors, {}, {}}};
  const auto result = device->writeAudioSession(session, false);
  EXPECT_EQ(result.status(), burn::Status::ReadFailed) << result.message();
  const sim::Medium m = f.medium();
  EXPECT_FALSE(m.blank);
  EXPECT_TRUE(m.closed);
  ASSERT_EQ(m.tracks.size(), 1u);
  // Only the sectors that arrived are recorded, not the 310 announced.
  EXPECT_EQ(m.tracks[0].length(), 4u);
  EXPECT_TRUE(sim::cdTextOf(m).empty());
}
