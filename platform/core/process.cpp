// Starting programs by full path with an argument vector, reaping them, and
// the command-line text form that carries an argument vector as one string.
#include "platform/core/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/core/start_port.h"

extern char** environ;

namespace plat {
namespace {

int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// The children reaped in the background that have not been reaped yet. A
// child stays here until its reaper has taken the mutex: while it is here its
// id cannot have been given to another process, so stopProgram may still
// signal it.
struct LiveChildren {
  std::mutex mutex;
  std::condition_variable ended;
  std::set<pid_t> pids;
};
LiveChildren& liveChildren() {
  static LiveChildren* live = new LiveChildren;  // outlives detached reapers
  return *live;
}

// Waits for `pid` without reaping it, then reaps it under the mutex of the
// live children, so a stop never signals a reused id; its exit code.
int reapLiveChild(pid_t pid) {
  LiveChildren& live = liveChildren();
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  int status = 0;
  pid_t rc;
  {
    std::lock_guard lock(live.mutex);
    do {
      rc = ::waitpid(pid, &status, 0);
    } while (rc < 0 && errno == EINTR);
    live.pids.erase(pid);
  }
  live.ended.notify_all();
  return rc == pid ? exitCodeOf(status) : -1;
}

// The thread that waits for a child in the background and hands its exit
// code to `onExit`. It is made before the child, so that a child is never
// started without someone to reap it: it waits for the child's id, or for -1
// when the start failed.
struct Reaper {
  std::promise<pid_t> child;
  std::string error;  // the thread could not be made

  explicit Reaper(std::function<void(int)> onExit) {
    auto started = startThread(
        [id = child.get_future(), onExit = std::move(onExit)]() mutable {
          const pid_t pid = id.get();
          if (pid <= 0) return;
          const int code = reapLiveChild(pid);
          if (onExit) onExit(code);
        },
        "the wait for the program's end");
    if (started.started())
      started.thread.detach();
    else
      error = started.error;
  }
  bool ready() const { return error.empty(); }
  void startedAs(pid_t pid) {
    if (pid > 0) {
      std::lock_guard lock(liveChildren().mutex);
      liveChildren().pids.insert(pid);
    }
    child.set_value(pid);
  }
};

// The exit codes of Watched children already collected by waitForExit, so a
// second wait for the same child still gives its code.
std::mutex& exitedMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<pid_t, int>& exitedCodes() {
  static std::map<pid_t, int> codes;
  return codes;
}

StartResult spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                  Show show, const std::filesystem::path& workingFolder = {}) {
  StartResult result;
  if (program.empty() || !program.is_absolute()) {
    result.error = "not a full program path: \"" + program.string() + "\"";
    return result;
  }
  if (::access(program.c_str(), X_OK) != 0) {
    result.error = "cannot run " + program.string() + ": " + std::strerror(errno);
    return result;
  }

  std::vector<std::string> argvText;
  argvText.reserve(args.size() + 1);
  argvText.push_back(program.string());
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envText;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "VELMORA_SHOW=", 13) != 0) envText.emplace_back(*e);
  }
  envText.push_back(std::string("VELMORA_SHOW=") + (show == Show::Hidden ? "hidden" : "normal"));
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child gets standard input, output and error only: no sockets, lock
  // files or pipes of ours, so it never keeps a mailbox lock alive.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int rc = retryWhileRefused([&] {
    return startPort().spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
  });
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    result.error = "cannot start " + program.string() + ": " + std::strerror(rc);
    return result;
  }
  result.started = true;
  result.pid = pid;
  return result;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool needsQuotes(const std::string& arg) {
  if (arg.empty()) return true;
  for (const char c : arg) {
    if (c == ' ' || c == '\t' || c == '"') return true;
  }
  return false;
}

// A start whose child is reaped in the background (`onExit` may be empty).
StartResult spawnReaped(const std::filesystem::path& program, const std::vector<std::string>& args,
                        Show show, const std::filesystem::path& workingFolder,
                        std::function<void(int)> onExit) {
  Reaper reaper(std::move(onExit));
  if (!reaper.ready()) {
    StartResult result;
    result.error = "cannot start " + program.string() + ": " + reaper.error;
    reaper.startedAs(-1);
    return result;
  }
  StartResult result = spawn(program, args, show, workingFolder);
  reaper.startedAs(result.started ? result.pid : -1);
  return result;
}

}  // namespace

Show startedShow() {
  const char* value = std::getenv("VELMORA_SHOW");
  return (value && std::strcmp(value, "hidden") == 0) ? Show::Hidden : Show::Normal;
}

StartResult startProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         Show show, ExitWatch watch, const std::filesystem::path& workingFolder) {
  if (watch == ExitWatch::Watched) return spawn(program, args, show, workingFolder);
  return spawnReaped(program, args, show, workingFolder, nullptr);
}

void stopProgram(pid_t pid, std::chrono::milliseconds grace) {
  if (pid <= 0) return;
  LiveChildren& live = liveChildren();
  {
    std::lock_guard lock(live.mutex);
    if (!live.pids.count(pid)) {
      ::kill(pid, SIGTERM);  // not a child reaped here: asked only
      return;
    }
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);  // a stopped program takes the request too
  }
  // A program that does not end within the grace time (it ignores the
  // request, or hangs) is killed.
  auto killer = startThread(
      [pid, grace, &live] {
        std::unique_lock lock(live.mutex);
        if (!live.ended.wait_for(lock, grace, [&] { return !live.pids.count(pid); }))
          ::kill(pid, SIGKILL);
      },
      "the wait for a stopped program's end");
  if (killer.started()) killer.thread.detach();
}

bool programRuns(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

namespace {

// The name the system keeps for process `pid` (its program's file name, cut
// to 15 characters); empty when it has none (gone, or not to be read).
std::string processName(const std::string& pid) {
  std::string name;
  std::ifstream comm("/proc/" + pid + "/comm");
  std::getline(comm, name);
  return name;
}

}  // namespace

bool thisProgramRuns(pid_t pid) {
  if (!programRuns(pid)) return false;
  if (pid == ::getpid()) return true;
  const std::string name = processName(std::to_string(pid));
  return !name.empty() && name == processName("self");
}

StartResult startProgramWatched(const std::filesystem::path& program,
                                const std::vector<std::string>& args, Show show,
                                std::function<void(int exitCode)> onExit) {
  return spawnReaped(program, args, show, {}, std::move(onExit));
}

ProgramStarter systemStarter() {
  return [](const ProgramStart& start, std::function<void(int)> onExit) {
    if (onExit) return startProgramWatched(start.program, start.args, start.show, std::move(onExit));
    return startProgram(start.program, start.args, start.show);
  };
}

std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds timeout) {
  {
    std::lock_guard lock(exitedMutex());
    const auto it = exitedCodes().find(pid);
    if (it != exitedCodes().end()) return it->second;
  }
  const auto end = std::chrono::steady_clock::now() + timeout;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    const pid_t rc = ::waitpid(pid, &status, WNOHANG);
    if (rc == pid) {
      const int code = exitCodeOf(status);
      std::lock_guard lock(exitedMutex());
      exitedCodes()[pid] = code;
      return code;
    }
    if (rc < 0 && errno != EINTR) return -1;  // not our child, or already reaped elsewhere
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

std::string joinCommandLine(const std::vector<std::string>& args) {
  std::string text;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text.push_back(' ');
    const std::string& arg = args[i];
    if (!needsQuotes(arg)) {
      text += arg;
      continue;
    }
    text.push_back('"');
    std::size_t backslashes = 0;
    for (const char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      if (c == '"') {
        // Backslashes in front of a quote are doubled, and the quote escaped.
        text.append(backslashes * 2 + 1, '\\');
      } else {
        text.append(backslashes, '\\');
      }
      backslashes = 0;
      text.push_back(c);
    }
    // Backslashes in front of the closing quote are doubled.
    text.append(backslashes * 2, '\\');
    text.push_back('"');
  }
  return text;
}

std::vector<std::string> splitCommandLine(std::string_view text) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i >= text.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < text.size() && (quoted || !isBlank(text[i]))) {
      const char c = text[i];
      if (c == '\\') {
        std::size_t count = 0;
        while (i < text.size() && text[i] == '\\') {
          ++count;
          ++i;
        }
        if (i < text.size() && text[i] == '"') {
          arg.append(count / 2, '\\');
          if (count % 2 == 1) {
            arg.push_back('"');
            ++i;
          }
        } else {
          arg.append(count, '\\');
        }
        continue;
      }
      if (c == '"') {
        quoted = !quoted;
        ++i;
        continue;
      }
      arg.push_back(c);
      ++i;
    }
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace plat
