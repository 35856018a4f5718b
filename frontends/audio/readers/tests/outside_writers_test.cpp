// The readers over files made by outside writers: ffmpeg's MP3 (CBR and VBR
// from libmp3lame, ID3v2.3 and 2.4), MPEG-2 Layer II at 24 kHz named .mp3
// and WMA; TagLib's APEv2 tags and ID3v2.4 texts in UTF-16BE and UTF-8. The
// texts are those TagLib reads back (the list's own rules aside: none of
// these texts needs them), the lengths within a second of ffprobe's (a WMA
// file's play duration holds its preroll).
#include <taglib/apetag.h>
#include <taglib/fileref.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <cmath>

#include "frontends/audio/readers/tests/reader_files.h"
#include "frontends/audio/readers/track_probe.h"
#include "tests/support/audio_fixtures.h"

using namespace audioreaders;
using namespace readertest;

namespace {

struct Made {
  const char* what;
  fs::path file;
  double extraSeconds = 0;  // a WMA file's preroll
};

// What TagLib reads of a file's title and artist, as UTF-8.
std::pair<std::string, std::string> tagLibTexts(const fs::path& file) {
  const TagLib::FileRef ref(file.c_str());
  if (ref.isNull() || !ref.tag()) return {};
  return {ref.tag()->title().to8Bit(true), ref.tag()->artist().to8Bit(true)};
}

void expectReadAsOthersRead(const Made& m) {
  SCOPED_TRACE(m.what);
  const ProbedTrack probed = probeTrack(m.file);
  ASSERT_TRUE(probed.accepted) << probed.refusal;
  const auto [title, artist] = tagLibTexts(m.file);
  EXPECT_EQ(utf8(probed.title), title);
  EXPECT_EQ(utf8(probed.artist), artist);
  const double ffprobe = testenv::ffprobeSeconds(m.file) + m.extraSeconds;
  ASSERT_GT(ffprobe, 0);
  EXPECT_LT(std::abs(probed.seconds - ffprobe), 1.0) << "ffprobe " << ffprobe;
}

// An MP3 without tags, then tagged by TagLib: `apply` sets the texts, and
// the file is saved with `tags` only.
fs::path tagLibTagged(const std::string& name, int tags, TagLib::ID3v2::Version version,
                      const std::function<void(TagLib::MPEG::File&)>& apply) {
  const fs::path file = testenv::mp3Cbr(testenv::root() / name, testenv::Tone(3.2), 0);
  TagLib::MPEG::File mpeg(file.c_str());
  apply(mpeg);
  EXPECT_TRUE(mpeg.save(tags, TagLib::File::StripOthers, version));
  return file;
}

}  // namespace

TEST(OutsideWriters, FfmpegsFilesReadAsTagLibAndFfprobeReadThem) {
  const fs::path root = testenv::root();
  const testenv::Tone tagged = testenv::Tone(4.6).tagged("Café au lait", "Zoë Ångström");
  const fs::path wma = testenv::wma(root / "song.wma", tagged);
  const Made made[] = {
      {"CBR, ID3v2.3", testenv::mp3Cbr(root / "cbr.mp3", tagged, 3)},
      {"VBR, ID3v2.4", testenv::mp3Vbr(root / "vbr.mp3", tagged, 4)},
      {"MPEG-2 Layer II at 24 kHz as .mp3",
       testenv::mp2At24k(root / "mp2.mp3", testenv::Tone(5.5, 2, 24000).tagged("Two", "Layer"))},
      {"WMA", wma, testenv::asfPrerollSeconds(wma)},
  };
  for (const Made& m : made) expectReadAsOthersRead(m);
}

TEST(OutsideWriters, TagLibsApeAndId3v24TextsReadAsTagLibReadsThem) {
  using TagLib::String;
  const auto texts = [](TagLib::Tag* tag) {
    tag->setTitle(String("Crème brûlée – 日本語", String::UTF8));
    tag->setArtist(String("Ünïcödé Ärtist", String::UTF8));
  };
  TagLib::ID3v2::FrameFactory& frames = *TagLib::ID3v2::FrameFactory::instance();
  Made made[] = {
      {"APEv2", tagLibTagged("ape.mp3", TagLib::MPEG::File::APE, TagLib::ID3v2::v4,
                             [&](TagLib::MPEG::File& f) { texts(f.APETag(true)); })},
      {"ID3v2.4 UTF-16BE", {}},
      {"ID3v2.4 UTF-8", {}},
  };
  frames.setDefaultTextEncoding(String::UTF16BE);
  made[1].file = tagLibTagged("utf16be.mp3", TagLib::MPEG::File::ID3v2, TagLib::ID3v2::v4,
                              [&](TagLib::MPEG::File& f) { texts(f.ID3v2Tag(true)); });
  frames.setDefaultTextEncoding(String::UTF8);
  made[2].file = tagLibTagged("utf8.mp3", TagLib::MPEG::File::ID3v2, TagLib::ID3v2::v4,
                              [&](TagLib::MPEG::File& f) { texts(f.ID3v2Tag(true)); });
  frames.setDefaultTextEncoding(String::Latin1);
  for (const Made& m : made) {
    expectReadAsOthersRead(m);
    EXPECT_EQ(tagLibTexts(m.file).first, "Crème brûlée – 日本語") << m.what;
  }
}

// MP3 files every player plays: less than a second of sound (with its
// ID3v2 tag and without any), and sound behind 2 KB of zero padding.
TEST(OutsideWriters, AShortMp3AndOnePaddedWithZerosAreTaken) {
  const fs::path root = testenv::root();
  const testenv::Tone shortTone(0.63);
  const fs::path tagged = testenv::mp3Cbr(root / "short.mp3", shortTone);
  const fs::path bare = testenv::ffmpegTone(root / "bare.mp3", shortTone,
                                            {"-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version",
                                             "0", "-write_xing", "0", "-f", "mp3"});
  for (const fs::path& file : {tagged, bare}) {
    const ProbedTrack probed = probeTrack(file);
    EXPECT_TRUE(probed.accepted) << file << ": " << probed.refusal;
    EXPECT_EQ(probed.seconds, 0);
  }
  const fs::path song = testenv::mp3Cbr(root / "song.mp3", testenv::Tone(3), 3);
  for (const fs::path& source : {song, bare}) {
    const fs::path padded = root / ("padded-" + source.filename().string());
    {
      std::ifstream in(source, std::ios::binary);
      std::ofstream out(padded, std::ios::binary);
      out << std::string(2048, '\0') << in.rdbuf();
    }
    const ProbedTrack probed = probeTrack(padded);
    EXPECT_TRUE(probed.accepted) << padded << ": " << probed.refusal;
    EXPECT_EQ(probed.seconds, probeTrack(source).seconds);
  }
}
