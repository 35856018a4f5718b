// A picture file that asks Qt's image plug-ins to open a FIFO: an SVG whose
// <image> names one. A reader that hands any bytes to every plug-in blocks in
// the FIFO's open() until a writer comes; the label readers must refuse it
// by its first bytes instead. FifoRelease lets a reader that did open the
// FIFO go on at the end of the test (an end of file at once), so a test of a
// fault fails instead of hanging its process.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace testenv {

struct FifoPicture {
  std::filesystem::path fifo, picture;
};

// `picture` is written (under whatever name it is given: ".svg", ".bmp", ...)
// beside a new FIFO "pipe.png" in its folder.
inline FifoPicture svgNamingFifo(const std::filesystem::path& picture) {
  FifoPicture made{picture.parent_path() / "pipe.png", picture};
  std::filesystem::create_directories(picture.parent_path());
  std::filesystem::remove(made.fifo);
  ::mkfifo(made.fifo.c_str(), 0600);
  std::ofstream(picture, std::ios::binary | std::ios::trunc)
      << "<?xml version=\"1.0\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"64\" height=\"64\">\n"
         "<image x=\"0\" y=\"0\" width=\"64\" height=\"64\" xlink:href=\""
      << made.fifo.string() << "\" href=\"" << made.fifo.string()
      << "\"/>\n<rect width=\"64\" height=\"64\" fill=\"red\"/>\n</svg>\n";
  return made;
}

class FifoRelease {
 public:
  explicit FifoRelease(std::filesystem::path fifo) : fifo_(std::move(fifo)) {}
  FifoRelease(const FifoRelease&) = delete;
  FifoRelease& operator=(const FifoRelease&) = delete;
  ~FifoRelease() { release(); }
  // Opens the FIFO for writing without waiting (it fails when nobody reads)
  // and closes it: a reader held in open() returns and reads an end of file.
  // True when a reader had the FIFO open.
  bool release() const {
    const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }

 private:
  std::filesystem::path fifo_;
};

// For a reader that must run on the test's own thread: past `bound`, a
// thread of the watch releases the FIFO until the watch ends, and the watch
// says it had to.
class FifoWatch {
 public:
  explicit FifoWatch(std::filesystem::path fifo,
                     std::chrono::seconds bound = std::chrono::seconds(30))
      : release_(std::move(fifo)), thread_([this, bound] {
          std::unique_lock lock(mutex_);
          if (changed_.wait_for(lock, bound, [this] { return ended_; })) return;
          while (!changed_.wait_for(lock, std::chrono::milliseconds(20), [this] { return ended_; }))
            if (release_.release()) released_ = true;
        }) {}
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;
  ~FifoWatch() { end(); }
  // Ends the watch; true when a reader was held past the bound.
  bool end() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    return released_;
  }

 private:
  FifoRelease release_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  std::atomic<bool> released_{false};
  std::thread thread_;
};

// Runs `read` on a thread of its own and waits for it, at most `bound`. A
// read still held then (in the FIFO's open) is released until it ends.
// True when it ended within the bound without that help.
template <typename Read>
bool endsUnaided(const std::filesystem::path& fifo, Read read,
                 std::chrono::seconds bound = std::chrono::seconds(30)) {
  auto done = std::async(std::launch::async, std::move(read));
  if (done.wait_for(bound) == std::future_status::ready) return true;
  const FifoRelease release(fifo);
  while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
    release.release();
  return false;
}

}  // namespace testenv
