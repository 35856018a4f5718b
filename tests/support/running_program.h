// A program a test keeps running while it works with it. Started hidden
// (VELMORA_SHOW=hidden) with an argument vector, standard input from
// /dev/null and standard output into a file when one is given; stopped, and
// killed when it does not stop, at the latest when the object goes: no test
// leaves a program running, whatever assertion ends it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testenv {

class RunningProgram {
 public:
  RunningProgram() = default;
  // `program` is a full path, or the name of a program in the program
  // folder ("Harnel").
  RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& args = {},
                 const std::filesystem::path& output = {});
  RunningProgram(RunningProgram&& other) noexcept;
  RunningProgram& operator=(RunningProgram&& other) noexcept;
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  const std::string& error() const { return error_; }

  // The exit code once the program has ended (-1 after a signal), else
  // nothing.
  std::optional<int> exitCode();
  // Waits at most `timeout` for the program to end by itself.
  std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Asks the program to end (`ask`, such as a shutdown command; SIGTERM when
  // none is given), waits at most `grace`, then kills it. Its exit code.
  std::optional<int> stop(const std::function<void()>& ask = {},
                          std::chrono::milliseconds grace = std::chrono::seconds(20));
  // Whether the program (any of its threads) has `file` open now: it is
  // reading it.
  bool holdsOpen(const std::filesystem::path& file) const;
  // The most memory the program has held so far (VmHWM), in KiB; 0 when
  // unknown.
  std::size_t peakMemoryKb() const;
  // Kills the program at once and waits for its end.
  void kill();
  // Stops the program (SIGSTOP) and waits, at most `timeout`, until every
  // one of its threads has stopped; true once they have. A stopped program
  // is alive but answers nothing until resume().
  bool pause(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void resume();

 private:
  void reset() noexcept;

  pid_t pid_ = -1;
  std::optional<int> code_;
  std::string error_;
};

}  // namespace testenv
