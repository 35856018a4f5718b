// Starting a program that a benchmark times, so that the peak memory read
// at its end is its own. posix_spawn (and so plat::startProgram) makes a
// child that shares the starter's memory until its exec, and the kernel
// keeps the starter's peak as the child's (ru_maxrss): /usr/bin/true read
// 3 MB when the paired runner started it, 1 MB alone. A forked child owns
// only the pages it copied from its starter, so a small starter (the
// paired runner) reads the program's peak from its exec on, and a large one
// (a Qt benchmark) a few MB at most instead of all of its own.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// The file that starts program `name`: `name` itself when it holds a slash,
// else the first executable file of that name in PATH; empty when none.
inline std::string programPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t from = 0; from <= folders.size();) {
    std::size_t end = folders.find(':', from);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > from ? folders.substr(from, end - from) : ".";
    const std::string file = folder + "/" + name;
    if (::access(file.c_str(), X_OK) == 0) return file;
    from = end + 1;
  }
  return {};
}

// Forks and executes `args` (args[0] found as programPath says) with `env`
// as its environment (this program's when null), its input from /dev/null
// and its output and errors into the file `output` (made anew; this
// program's own when null). Its process id, or -1 when it could not start
// (`why` then says why).
inline pid_t startMeasured(const std::vector<std::string>& args,
                           const std::vector<std::string>* env = nullptr,
                           const char* output = "/dev/null", std::string* why = nullptr) {
  const auto fail = [why](const std::string& reason) {
    if (why) *why = reason;
    return pid_t(-1);
  };
  if (args.empty()) return fail("no program");
  const std::string program = programPath(args[0]);
  if (program.empty()) return fail(args[0] + ": no such program in PATH");
  // Everything the child needs is made before the fork: between fork and
  // exec it only opens, duplicates and executes.
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (env) {
    for (const auto& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  char* const* environment = env ? envp.data() : environ;
  // The exec's failure comes back through a pipe the exec closes.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return fail("no pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    const int in = ::open("/dev/null", O_RDONLY);
    if (in >= 0) ::dup2(in, 0);
    if (output) {
      const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
    }
    ::execve(program.c_str(), argv.data(), environment);
    const int error = errno;
    [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return fail("cannot fork");
  }
  int error = 0;
  ssize_t n;
  while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n <= 0) return pid;
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return fail(program + ": cannot be started (errno " + std::to_string(error) + ")");
}

// How a started program ended: its exit code (128 + the signal when a
// signal ended it) and its peak resident memory in KB (with the largest of
// the programs it waited for).
struct Ended {
  int exitCode = -1;
  long peakKb = 0;
};

inline Ended waitMeasured(pid_t pid) {
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return {};
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss};
}

}  // namespace bench
