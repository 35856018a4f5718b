// Starting programs and passing command lines.
//
// Programs are started with an argument vector through posix_spawn: no
// shell, no word splitting, and always a full path (never looked up on
// PATH). The show state reaches the child as VELMORA_SHOW=normal|hidden.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class Show { Normal, Hidden };

// The show state this program was started with (VELMORA_SHOW); Normal when unset.
Show startedShow();

struct StartResult {
  bool started = false;
  pid_t pid = -1;
  std::string error;  // why the start failed
};

// What to do about the child's end.
//  - Detached: nobody waits; the child is reaped in the background so it never
//    lingers as a zombie.
//  - Watched: the caller waits with waitForExit().
enum class ExitWatch { Detached, Watched };

// `workingFolder`: the child's current folder (a program that finds files
// named relative to it); empty keeps this process's own. A folder that
// cannot be entered fails the start.
StartResult startProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         Show show = Show::Normal, ExitWatch watch = ExitWatch::Detached,
                         const std::filesystem::path& workingFolder = {});

// Detached start that calls `onExit(exitCode)` from a background thread when
// the child ends (exitCode -1 when it did not exit normally).
StartResult startProgramWatched(const std::filesystem::path& program,
                                const std::vector<std::string>& args, Show show,
                                std::function<void(int exitCode)> onExit);

// One way to start programs, held by whoever starts them so that tests can
// watch or replace every start: `onExit`, when given, is called with the exit
// code (-1 after a signal) from a background thread when the program ends;
// without it the child is detached.
struct ProgramStart {
  std::filesystem::path program;
  std::vector<std::string> args;
  Show show = Show::Hidden;
};
using ProgramStarter =
    std::function<StartResult(const ProgramStart& start, std::function<void(int)> onExit)>;

// The real starts: startProgram, or startProgramWatched with `onExit`.
ProgramStarter systemStarter();

// Ends a program this process started: for a child that must not go on (a
// worker given up on). It is asked first (SIGTERM, and SIGCONT for a stopped
// one); a child reaped in the background (Detached, startProgramWatched)
// that has not ended after `grace` is killed (SIGKILL). Returns at once. Ids
// of 0 or below are ignored. The child's end is seen by whoever watches it.
inline constexpr std::chrono::milliseconds kStopGrace{5000};
void stopProgram(pid_t pid, std::chrono::milliseconds grace = kStopGrace);

// Whether a process with this id runs (any process, not only a child).
bool programRuns(pid_t pid);

// Whether a process with this id runs and is this very program (the name the
// system keeps for it is this process's own): an id taken again by another
// program after the process of this one ended is not.
bool thisProgramRuns(pid_t pid);

// For a Watched child: its exit code (-1 when killed by a signal), or nothing
// when it is still running after `timeout`.
std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds timeout);

// Command lines that travel as text: arguments joined with blanks; an argument
// that is empty or holds a blank, tab or double quote is put in double quotes,
// with a backslash before each inner quote (and before backslashes that end
// up in front of a quote). splitCommandLine reverses joinCommandLine exactly,
// and splits a plain blank-separated text the same way.
std::string joinCommandLine(const std::vector<std::string>& args);
std::vector<std::string> splitCommandLine(std::string_view text);

}  // namespace plat
