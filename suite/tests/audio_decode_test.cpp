// The one decoding of audio files into CD audio, over files made by ffmpeg:
// the samples equal ffmpeg's own decode, a mono track lies unchanged on both
// channels, the counted length is never below the decoded one, and files
// that cannot be decoded are named with the reason.
#include "suite/audio_decode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <future>
#include <thread>

#include "suite/wav_file.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/test_env.h"
#include "tests/support/wav_fixture.h"

namespace fs = std::filesystem;
using namespace testenv;

namespace {

std::string soundOf(const fs::path& wav) {
  const auto layout = wav::readLayout(wav);
  if (!layout) return {};
  std::ifstream in(wav, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(layout->dataOffset));
  std::string data(layout->dataBytes, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  return data;
}

// Each 16-bit sample twice: a mono track on both channels.
std::string onBothChannels(const std::string& mono) {
  std::string out;
  for (std::size_t i = 0; i + 1 < mono.size(); i += 2) out += mono.substr(i, 2) + mono.substr(i, 2);
  return out;
}

// Signal to noise of `ours` against `reference` (16-bit samples), in dB,
// over the length both have.
double snrDb(const std::string& ours, const std::string& reference) {
  const auto* a = reinterpret_cast<const std::int16_t*>(ours.data());
  const auto* b = reinterpret_cast<const std::int16_t*>(reference.data());
  const std::size_t n = std::min(ours.size(), reference.size()) / 2;
  double signal = 0, noise = 0;
  for (std::size_t i = 0; i < n; ++i) {
    signal += double(b[i]) * b[i];
    noise += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  }
  return noise == 0 ? 200 : 10 * std::log10(signal / noise);
}

// `work` on a thread of its own, waited for at most `bound`: a reader that
// never ends fails the test instead of holding it (the work holds copies of
// what it needs: it may outlive the test).
template <typename Work>
auto within(std::chrono::seconds bound, Work work) -> std::optional<decltype(work())> {
  auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
  auto result = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (result.wait_for(bound) != std::future_status::ready) return std::nullopt;
  return result.get();
}

}  // namespace

// Files whose channel layout FFmpeg leaves unknown (a WAV file without a
// channel mask, WMA) at rates that need resampling: one resampler for the
// whole track, so the sound follows a reference resample without clicks
// and the track has exactly its length.
TEST(AudioDecode, UnknownLayoutsAtOtherRatesResampleAsOneStream) {
  const fs::path dir = root() / "rates";
  for (const int rate : {48000, 32000}) {
    const std::string r = std::to_string(rate);
    const fs::path files[] = {pcmWav(dir / ("plain" + r + ".wav"), Tone(3, 2, rate)),
                              ffmpegTone(dir / ("song" + r + ".wma"), Tone(3, 2, rate),
                                         {"-c:a", "wmav2", "-b:a", "128k", "-f", "asf"})};
    for (const fs::path& file : files) {
      SCOPED_TRACE(file.filename().string());
      const fs::path out = dir / (file.filename().string() + ".cd.wav");
      const audiodecode::Decoded decoded = audiodecode::decodeToCdWav(file, out);
      ASSERT_TRUE(decoded.ok) << decoded.error;
      const std::string sound = soundOf(out);
      const std::string reference = ffmpegCdSamples(file);
      ASSERT_FALSE(reference.empty());
      EXPECT_EQ(sound.size(), reference.size()) << "the track's length in CD samples";
      if (file.extension() == ".wav") {
        EXPECT_EQ(decoded.cdFrames, 3u * 44100);
      }
      EXPECT_GE(snrDb(sound, reference), 25.0);
    }
  }
}

TEST(AudioDecode, DecodesEachKindToCdAudioAsFfmpegDoesAndNeverCountsShort) {
  const fs::path dir = root() / "in";
  struct Case {
    const char* what;
    fs::path file;
    bool sameAsFfmpeg;  // no resampling: sample for sample
  } cases[] = {
      {"CBR MP3", mp3Cbr(dir / "cbr.mp3", Tone(2.5)), true},
      {"VBR MP3", mp3Vbr(dir / "vbr.mp3", Tone(2.5)), true},
      {"WMA", wma(dir / "song.wma", Tone(2.5)), true},
      {"MPEG-2 Layer II at 24 kHz", mp2At24k(dir / "low.mp3", Tone(2.5)), false},
      {"48 kHz 24-bit WAV", pcmWav(dir / "hi.wav", Tone(2.5, 2, 48000), "pcm_s24le"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const audiodecode::Probe probe = audiodecode::probe(c.file);
    ASSERT_TRUE(probe.decodable) << probe.problem;
    EXPECT_FALSE(audiodecode::isCdAudioWav(c.file));
    const fs::path out = root() / "out" / (c.file.filename().string() + ".wav");
    fs::create_directories(out.parent_path());
    const audiodecode::Decoded decoded = audiodecode::decodeToCdWav(c.file, out);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_TRUE(audiodecode::isCdAudioWav(out));
    const std::string sound = soundOf(out);
    EXPECT_EQ(sound.size(), decoded.cdFrames * 4);
    // The count is never short, and long by at most a few frames' worth.
    EXPECT_GE(probe.cdFrames, decoded.cdFrames);
    EXPECT_LE(probe.cdFrames, decoded.cdFrames + 3 * 2048 + 3 * 1152 * 44100 / 24000);
    const std::string ffmpeg = ffmpegCdSamples(c.file);
    if (c.sameAsFfmpeg)
      EXPECT_TRUE(sound == ffmpeg) << sound.size() << " bytes, ffmpeg " << ffmpeg.size();
    else
      EXPECT_NEAR(double(sound.size()), double(ffmpeg.size()), 4.0 * 64);
  }
}

TEST(AudioDecode, AMonoTrackLiesUnchangedOnBothChannels) {
  const fs::path mono = pcmWav(root() / "mono.wav", Tone(1.5, 1));
  const fs::path out = root() / "mono-cd.wav";
  ASSERT_FALSE(audiodecode::isCdAudioWav(mono));
  const audiodecode::Decoded decoded = audiodecode::decodeToCdWav(mono, out);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_TRUE(soundOf(out) == onBothChannels(soundOf(mono)));
  EXPECT_EQ(audiodecode::probe(mono).cdFrames, decoded.cdFrames) << "a PCM WAV's length is exact";
}

// A PCM WAV file's length comes from its header: the probe of one of hours
// does the work of one of seconds (the calls that ask whether to go on count
// that work; reading the sound would make a hundred thousand of them).
TEST(AudioDecode, AProbeOfAPcmWavCostsTheSameWhateverItsLength) {
  const fs::path brief = pcmWav(root() / "brief.wav", Tone(2));
  const fs::path hours = root() / "hours.wav";
  constexpr std::uint32_t kSoundBytes = 0xFFFF0000u;  // six and a half hours of CD audio
  {
    std::ofstream out(hours, std::ios::binary);
    out << wav::canonicalHeader(kSoundBytes);
  }
  fs::resize_file(hours, wav::kCanonicalHeaderBytes + kSoundBytes);  // silence, sparse
  const auto asked = [](const fs::path& file, audiodecode::Probe* probe) {
    int calls = 0;
    *probe = audiodecode::probe(file, [&calls] { return ++calls > 0; });
    return calls;
  };
  audiodecode::Probe briefProbe, longProbe;
  const int briefCalls = asked(brief, &briefProbe);
  const int longCalls = asked(hours, &longProbe);
  ASSERT_TRUE(longProbe.decodable) << longProbe.problem;
  EXPECT_EQ(longProbe.cdFrames, kSoundBytes / wav::kCdFrameBytes);
  EXPECT_LE(longCalls, 2 * briefCalls + 64) << "brief: " << briefCalls;
}

TEST(AudioDecode, FilesThatCannotBeDecodedAreNamedWithTheReason) {
  // A WAV file whose format no decoder knows, a file of no sound, a FIFO.
  WavShape unknown;
  unknown.formatTag = 0x1234;
  const fs::path odd = makeWav(root() / "odd.wav", unknown);
  std::ofstream(root() / "text.mp3") << "no sound in here, only words";
  const fs::path fifo = root() / "pipe.wma";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // An MP3 whose frames were overwritten after it was made.
  const fs::path damaged = mp3Cbr(root() / "damaged.mp3", Tone(2));
  {
    std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(200);
    const std::string junk(fs::file_size(damaged) - 200, '\x5A');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  const std::pair<fs::path, std::string> cases[] = {
      {odd, "no decoder"}, {root() / "text.mp3", "read"}, {fifo, "FIFO"}, {damaged, "audio"}};
  for (const auto& [file, reason] : cases) {
    const audiodecode::Probe probe = audiodecode::probe(file);
    EXPECT_FALSE(probe.decodable) << file;
    EXPECT_NE(probe.problem.find(reason), std::string::npos) << probe.problem;
    const fs::path out = root() / "never.wav";
    const audiodecode::Decoded decoded = audiodecode::decodeToCdWav(file, out);
    EXPECT_FALSE(decoded.ok) << file;
    EXPECT_FALSE(decoded.error.empty());
    EXPECT_FALSE(fs::exists(out)) << "nothing is left where the track was to go";
  }
}

// A file is read only as one of the suite's kinds: a live playlist named
// ".mp3" (which FFmpeg would otherwise wait on for new segments for ever)
// is refused as what it is, at once, and so is anything else that is no
// MP3, WMA or WAV; an MP3 with zeros in front of its first frame is read.
TEST(AudioDecode, OnlyTheSuitesKindsOfFileAreOpened) {
  const fs::path playlist = root() / "live.mp3";
  writeBytes(playlist,
             "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n"
             "#EXTINF:10.0,\nsegment0.ts\n");
  const fs::path flac =
      ffmpegTone(root() / "lossless.mp3", Tone(1), {"-c:a", "flac", "-f", "flac"});
  for (const fs::path& file : {playlist, flac}) {
    SCOPED_TRACE(file.filename().string());
    const auto probed =
        within(std::chrono::seconds(60), [file] { return audiodecode::probe(file); });
    ASSERT_TRUE(probed) << "the probe never ended";
    EXPECT_FALSE(probed->decodable);
    EXPECT_NE(probed->problem.find("no MP3, WMA or WAV file"), std::string::npos)
        << probed->problem;
    const fs::path out = root() / "never.wav";
    const auto decoded = within(std::chrono::seconds(60),
                                [file, out] { return audiodecode::decodeToCdWav(file, out); });
    ASSERT_TRUE(decoded) << "the decode never ended";
    EXPECT_FALSE(decoded->ok);
    EXPECT_FALSE(fs::exists(out));
  }

  const fs::path padded = root() / "padded.mp3";
  const fs::path plain = mp3Cbr(root() / "plain.mp3", Tone(2), 3);
  {
    std::ifstream in(plain, std::ios::binary);
    std::ofstream out(padded, std::ios::binary);
    out << std::string(2048, '\0') << in.rdbuf();
  }
  const audiodecode::Probe probe = audiodecode::probe(padded);
  EXPECT_TRUE(probe.decodable) << probe.problem;
  EXPECT_EQ(probe.cdFrames, audiodecode::probe(plain).cdFrames);
}

// The sound of a file ends where its frames end: an MP3 followed by a
// terabyte of zeros (a sparse file) is probed and decoded as the MP3 alone,
// without reading the zeros; and a caller's stop ends a probe or a decode.
TEST(AudioDecode, ReadingEndsPastTheLastFrameAndWhenStopped) {
  const fs::path plain = mp3Cbr(root() / "short.mp3", Tone(3), 3);
  const fs::path padded = root() / "padded.mp3";
  fs::copy_file(plain, padded);
  fs::resize_file(padded, fs::file_size(plain) + (std::uintmax_t(1) << 40));
  const auto probed =
      within(std::chrono::seconds(120), [padded] { return audiodecode::probe(padded); });
  ASSERT_TRUE(probed) << "the probe read the zeros";
  ASSERT_TRUE(probed->decodable) << probed->problem;
  EXPECT_EQ(probed->cdFrames, audiodecode::probe(plain).cdFrames);
  const fs::path out = root() / "padded.wav", reference = root() / "plain.wav";
  const auto decoded = within(std::chrono::seconds(120),
                              [padded, out] { return audiodecode::decodeToCdWav(padded, out); });
  ASSERT_TRUE(decoded) << "the decode read the zeros";
  ASSERT_TRUE(decoded->ok) << decoded->error;
  ASSERT_TRUE(audiodecode::decodeToCdWav(plain, reference).ok);
  // The MP3 alone, but for its encoder's padding at the end, which FFmpeg
  // trims only when the file's size agrees with the MP3's own header.
  const std::string sound = soundOf(out), alone = soundOf(reference);
  EXPECT_TRUE(sound.compare(0, alone.size(), alone) == 0);
  EXPECT_LE(sound.size(), alone.size() + 1152 * 4) << alone.size();

  const std::function<bool()> stop = [] { return false; };
  const audiodecode::Probe stopped = audiodecode::probe(plain, stop);
  EXPECT_FALSE(stopped.decodable);
  EXPECT_EQ(stopped.problem, "stopped");
  const audiodecode::Decoded ended = audiodecode::decodeToCdWav(plain, out, stop);
  EXPECT_FALSE(ended.ok);
  EXPECT_EQ(ended.error, "stopped");
  EXPECT_FALSE(fs::exists(out));
}
