// The adding run of the track list: a file FFmpeg would hang on is refused
// with the reason, and closing the program ends a probe under way.
#include "frontends/audio/track_adding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

#include "frontends/audio/readers/tests/audio_bytes.h"
#include "tests/support/listener.h"
#include "tests/support/test_env.h"

namespace tracklist {
namespace {

namespace fs = std::filesystem;
using namespace audiobytes;

// A live playlist named ".mp3" that every reader of the list takes for an
// MP3 with an ID3v1 tag (its comment line carries MPEG frame headers); as
// a playlist FFmpeg would wait for new segments for ever.
TEST(TrackAdding, ALivePlaylistNamedMp3IsRefusedAsWhatItIs) {
  const fs::path file = testenv::root() / "live.mp3";
  testenv::writeBytes(file, "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\nsegment0.ts\n#" +
                                frames(Mpeg{}, 200) + "\n" + id3v1("Live", "Nobody"));
  auto probed = std::make_shared<std::promise<Probed>>();
  auto result = probed->get_future();
  std::thread([probed, path = QString::fromStdString(file.string())] {
    probed->set_value(probeFile(path));
  }).detach();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready)
      << "the probe never ended";
  const Probed p = result.get();
  EXPECT_FALSE(p.accepted);
  EXPECT_TRUE(p.refusal.contains(QStringLiteral("no MP3, WMA or WAV file")))
      << p.refusal.toStdString();
}

// Closing the window ends the run: the probe under way is told to stop, and
// the run's end waits only for that.
TEST(TrackAdding, EndingTheRunStopsTheProbeUnderWay) {
  testenv::qtApp();
  std::atomic<bool> probing{false}, toldToStop{false};
  const Prober slow = [&](const QString&, const std::function<bool()>& keepGoing) {
    probing = true;
    toldToStop = testenv::waitFor([&] { return !keepGoing(); }, std::chrono::seconds(60));
    return Probed{};
  };
  {
    AddingRun run({{QStringLiteral("/music/a.mp3"), {}}, {QStringLiteral("/music/b.mp3"), {}}}, 99,
                  slow);
    run.start();
    ASSERT_TRUE(testenv::waitFor([&] { return probing.load(); }, std::chrono::seconds(60)));
  }
  EXPECT_TRUE(toldToStop);
}

}  // namespace
}  // namespace tracklist
