/*
 * Holds the running test's root folder and gives tests small helpers for paths, times, files and
 * child programs. The root is a plain global without a lock: setRoot stores it, and root() is an
 * empty path until then. run() does the most work: it spawns the program with both outputs on
 * pipes, drains them until both close or the time is up, then reaps the child and returns what was
 * gathered.
 */
#include "tests/support/test_env.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace testenv {

namespace {
fs::path g_root;
}

void setRoot(const fs::path& root) { g_root = root; }

fs::path root() { return g_root; }
fs::path binDir() { return VELMORA_BIN_DIR; }
fs::path sourceDir() { return VELMORA_SOURCE_DIR; }
fs::path program(const std::string& name) { return binDir() / name; }

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2. The
// weekday is taken as given, not worked out from the date, and the fields not set here stay 0.
std::tm calendarTime(const Calendar& when) {
  std::tm t{};
  t.tm_year = when.year - 1900;
  t.tm_mon = when.month - 1;
  t.tm_mday = when.day;
  t.tm_hour = when.hour;
  t.tm_min = when.minute;
  t.tm_sec = when.second;
  t.tm_wday = when.weekday;
  return t;
}

void writeBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<fs::path> entriesUnder(const fs::path& top) {
  std::vector<fs::path> found;
  // Folders still to be read wait on this stack, so the result is in no sorted order. `top` itself
  // is not part of it.
  std::vector<fs::path> folders{top};
  while (!folders.empty()) {
    const fs::path folder = std::move(folders.back());
    folders.pop_back();
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      found.push_back(it->path());
      std::error_code kind;
      // is_directory follows links, so the second check is what keeps a link to a parent folder
      // from sending the walk round in circles.
      if (it->is_directory(kind) && !it->is_symlink(kind)) folders.push_back(it->path());
    }
  }
  return found;
}

RunResult run(const fs::path& program, const std::vector<std::string>& args,
              std::chrono::milliseconds timeout) {
  RunResult result;
  int outPipe[2], errPipe[2];
  // Close-on-exec keeps these descriptors out of the child; its copies on 1 and 2, made by dup2,
  // do not carry the flag and stay open.
  if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

  std::vector<std::string> argvStore{program.string()};
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of argvStore, which must therefore be complete by now and
  // outlive the spawn.
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent kept a write end open, read would never report the end of the output.
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    result.err = "spawn failed";
    return result;
  }

  const auto end = std::chrono::steady_clock::now() + timeout;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  char buf[65536];
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    // Both pipes are watched together: draining one to its end first could leave the child blocked
    // on the other, once full.
    const int n = poll(fds, 2, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips negative descriptors, so a finished pipe drops out and the other keeps its
        // index.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  // Output closed or time-out: the child ends by itself or was killed.
  while (true) {
    // A child can close its outputs and run on, so the wait does not block until a kill has been
    // sent and the extra five seconds are over.
    const pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (std::chrono::steady_clock::now() > end + std::chrono::seconds(5)) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    if (std::chrono::steady_clock::now() > end) {
      result.timedOut = true;
      kill(pid, SIGKILL);
    }
    sleepMs(2);
  }
  // A child ended by a signal has no exit status, and exitCode keeps its -1.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace testenv
