// What the audio-CD program runs to add tracks, over a folder, for
// run_bench.sh:
//   probe_folder make FOLDER [COUNT]   writes COUNT (1,000) audio files made
//                                      from real sound (ffmpeg encodes a 30 s
//                                      tone once): MP3 with ID3v2 (some with a
//                                      500 KB picture), ID3v1 and APE tags,
//                                      bare MP3, WMA and CD audio WAV files
//   probe_folder read FOLDER           adds every file as the track list's
//                                      adding run does (the readers, then the
//                                      FFmpeg probe), in runs of 99, the most
//                                      one list takes; prints how many it took
//   probe_folder sparse FOLDER         a 2 GiB sparse file starting with "ID3"
//                                      and a 3 s MP3 followed by 3 GiB of
//                                      sparse zeros, each added; prints the
//                                      seconds, fails past one
#include <spawn.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/common/peak_memory.h"
#include "frontends/audio/readers/tests/audio_bytes.h"
#include "frontends/audio/track_adding.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace audiobytes;

namespace {

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ffmpeg with an argument vector; true when it made its file.
bool ffmpeg(std::vector<std::string> args) {
  args.insert(args.begin(), {"ffmpeg", "-v", "error", "-y"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "probe_folder: ffmpeg cannot be started (./orvane setup installs it)\n");
    return false;
  }
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `seconds` of a stereo tone encoded by ffmpeg with `codec` into `path`.
bool tone(const fs::path& path, double seconds, const std::vector<std::string>& codec) {
  const std::string s = std::to_string(seconds);
  std::vector<std::string> args{
      "-f",  "lavfi", "-i",  "sine=frequency=440:sample_rate=44100:duration=" + s,
      "-ac", "2",     "-ar", "44100"};
  args.insert(args.end(), codec.begin(), codec.end());
  args.push_back(path.string());
  return ffmpeg(args);
}

const std::vector<std::string> kBareMp3{"-c:a",           "libmp3lame", "-b:a", "128k",
                                        "-id3v2_version", "0",          "-f",   "mp3"};

int make(const fs::path& folder, int count) {
  fs::create_directories(folder);
  const fs::path seeds = folder.string() + ".seeds";
  fs::create_directories(seeds);
  if (!tone(seeds / "sound.mp3", 30, kBareMp3) ||
      !tone(seeds / "sound.wma", 30, {"-c:a", "wmav2", "-b:a", "128k", "-f", "asf"}) ||
      !tone(seeds / "sound.wav", 30, {"-c:a", "pcm_s16le", "-f", "wav"}))
    return 1;
  const std::string sound = bytesOf(seeds / "sound.mp3");
  const std::string wma = bytesOf(seeds / "sound.wma");
  const std::string wav = bytesOf(seeds / "sound.wav");
  fs::remove_all(seeds);
  const std::string picture(500 * 1024, '\x7F');
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    const std::string title = "Title " + n, artist = "Artist " + n;
    switch (i % 8) {
      case 0:
        write(folder / (n + ".mp3"),
              id3v2(3, {{"TIT2", text(0, title)},
                        {"TPE1", text(0, artist)},
                        {"APIC", text(0, std::string("image/jpeg\0\3\0", 13) + picture)}}) +
                  sound);
        break;
      case 1:
      case 2:
        write(folder / (n + ".mp3"),
              id3v2(4, {{"TIT2", text(3, title)}, {"TPE1", text(3, artist)}}, 1024) + sound);
        break;
      case 3:
        write(folder / (n + ".mp3"), sound + id3v1(title, artist));
        break;
      case 4:
        write(folder / (n + ".mp3"), sound + apeTag({{"Title", title}, {"Artist", artist}}));
        break;
      case 5:
        write(folder / (n + ".mp3"), sound);
        break;
      case 6:
        write(folder / (n + ".wma"), wma);
        break;
      default:
        write(folder / (n + ".wav"), wav);
        break;
    }
  }
  return 0;
}

// The files added as the track list adds them: one adding run (a worker
// thread, the readers, then the FFmpeg probe) per 99 files.
struct Added {
  std::size_t taken = 0;
  std::vector<tracklist::LeftOut> leftOut;
};

Added add(const std::vector<fs::path>& files) {
  Added added;
  for (std::size_t from = 0; from < files.size(); from += 99) {
    std::vector<tracklist::FileToAdd> run;
    for (std::size_t i = from; i < std::min(files.size(), from + 99); ++i)
      run.push_back({QString::fromStdString(files[i].string()), {}});
    tracklist::AddingRun adding(std::move(run), 99, &tracklist::probeFile);
    QEventLoop loop;
    QObject::connect(&adding, &tracklist::AddingRun::finished, &loop, &QEventLoop::quit);
    adding.start();
    loop.exec();
    added.taken += adding.accepted().size();
    added.leftOut.insert(added.leftOut.end(), adding.leftOut().begin(), adding.leftOut().end());
  }
  return added;
}

int read(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  const Added added = add(files);
  std::printf("%zu of %zu files taken\n", added.taken, files.size());
  for (const auto& left : added.leftOut)
    std::printf("  left out: %s: %s\n", left.file.toStdString().c_str(),
                left.why.toStdString().c_str());
  bench::printPeakMemory();
  return added.taken == files.size() ? 0 : 1;
}

// Each file added on its own, timed.
int sparse(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path huge = folder / "x.mp3", padded = folder / "padded.mp3";
  write(huge, id3v2(3, {{"TIT2", text(0, "Huge")}}));
  fs::resize_file(huge, std::uint64_t(2) << 30);
  if (!tone(padded, 3, kBareMp3)) return 1;
  fs::resize_file(padded, fs::file_size(padded) + (std::uint64_t(3) << 30));
  int result = 0;
  for (const auto& [file, what] : {std::pair{huge, "a 2 GiB sparse file starting with ID3"},
                                   std::pair{padded, "a 3 s MP3 and 3 GiB of sparse zeros"}}) {
    const auto start = std::chrono::steady_clock::now();
    const Added added = add({file});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "%s: %s in %.3f s\n", what,
        added.taken ? "taken" : ("left out: " + added.leftOut.at(0).why.toStdString()).c_str(),
        seconds);
    if (seconds >= 1.0) result = 1;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string usage = "usage: probe_folder make FOLDER [COUNT] | read FOLDER | sparse FOLDER";
  if (argc < 3) {
    std::fprintf(stderr, "%s\n", usage.c_str());
    return 2;
  }
  const std::string what = argv[1];
  if (what == "make") return make(argv[2], argc > 3 ? std::atoi(argv[3]) : 1000);
  if (what == "read") return read(argv[2]);
  if (what == "sparse") return sparse(argv[2]);
  std::fprintf(stderr, "%s\n", usage.c_str());
  return 2;
}
