// A program a test keeps running (see running_program.h).
#include "tests/support/running_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/test_env.h"

// Runs one child process and keeps track of it through two shared fields: pid_, which is -1 when
// there is no process, and code_, which is set once the process has been reaped. Signals are sent
// only while code_ is empty, since the system may reuse the id of a reaped process. exitCode() is
// the usual place of reaping, and wait(), stop() and resume() go through it; pause() and kill()
// can also collect the end themselves. Destruction and move assignment stop a program that still
// runs.
extern char** environ;

namespace fs = std::filesystem;

namespace testenv {
namespace {

// This process's environment with VELMORA_SHOW=hidden.
std::vector<std::string> hiddenEnvironment() {
  // An inherited VELMORA_SHOW is left out, so the variable is there once and a lookup cannot find
  // the old value.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "VELMORA_SHOW=", 13) != 0) env.emplace_back(*e);
  env.emplace_back("VELMORA_SHOW=hidden");
  return env;
}

// The result points into `texts`, which must stay alive and unchanged while it is used.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

RunningProgram::RunningProgram(const fs::path& program, const std::vector<std::string>& args,
                               const fs::path& output) {
  // A bare name such as "Harnel" is looked up with testenv::program(); a path with a folder is
  // taken as it is.
  const fs::path path = program.has_parent_path() ? program : testenv::program(program.string());
  std::vector<std::string> argStore{path.string()};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<std::string> envStore = hiddenEnvironment();
  auto argv = pointers(argStore);
  auto envp = pointers(envStore);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Only standard output is redirected; standard error stays the test's own.
  if (!output.empty())
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  // Nothing of the test's own (mailbox locks and sockets) lives on in the
  // program, and it starts with the usual signal handling.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Blocked and ignored signals are inherited across exec. The empty mask and the default actions
  // undo what the test process has set, so that SIGTERM from stop() is not blocked from the start.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int rc = posix_spawn(&pid_, path.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so the text is made from rc and not from errno.
  if (rc != 0) {
    pid_ = -1;
    error_ = "cannot start " + path.string() + ": " + std::strerror(rc);
  }
}

bool RunningProgram::holdsOpen(const fs::path& file) const {
  if (pid_ <= 0) return false;
  std::error_code ec;
  // The links under /proc show resolved absolute paths, so the wanted path is resolved too; it
  // need not exist in full.
  const fs::path wanted = fs::weakly_canonical(file, ec);
  // The descriptors come and go while they are listed: no error ends the
  // look with an exception.
  fs::directory_iterator fd("/proc/" + std::to_string(pid_) + "/fd", ec);
  for (; !ec && fd != fs::directory_iterator(); fd.increment(ec)) {
    std::error_code readEc;
    if (fs::read_symlink(fd->path(), readEc) == wanted) return true;
  }
  return false;
}

std::size_t RunningProgram::peakMemoryKb() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  // From "VmHWM:    5120 kB" the text after the six characters of the name is parsed: stoul skips
  // the blanks, stops at " kB" and gives 5120.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6));
  return 0;
}

RunningProgram::RunningProgram(RunningProgram&& other) noexcept
    : pid_(other.pid_), code_(other.code_), error_(std::move(other.error_)) {
  // Without this the moved-from object's destructor would stop the program that now belongs to
  // this one.
  other.pid_ = -1;
}

RunningProgram& RunningProgram::operator=(RunningProgram&& other) noexcept {
  if (this != &other) {
    // The program held so far is stopped before its id is overwritten, which can take the whole
    // grace period.
    reset();
    pid_ = other.pid_;
    code_ = other.code_;
    error_ = std::move(other.error_);
    other.pid_ = -1;
  }
  return *this;
}

RunningProgram::~RunningProgram() { reset(); }

void RunningProgram::reset() noexcept {
  if (pid_ > 0 && !code_) stop({}, std::chrono::seconds(10));
  pid_ = -1;
  code_.reset();
}

std::optional<int> RunningProgram::exitCode() {
  if (!code_ && pid_ > 0) {
    int status = 0;
    // Reaping works only once, so the result is kept: an exit with 3 gives 3, an end by a signal
    // gives -1.
    if (::waitpid(pid_, &status, WNOHANG) == pid_)
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return code_;
}

std::optional<int> RunningProgram::wait(std::chrono::milliseconds timeout) {
  // The outcome of the wait is not needed: exitCode() is empty if the time ran out.
  waitFor([&] { return exitCode().has_value(); }, timeout);
  return exitCode();
}

std::optional<int> RunningProgram::stop(const std::function<void()>& ask,
                                        std::chrono::milliseconds grace) {
  // Makes a repeated stop harmless: the code already known is returned and `ask` is not called.
  if (pid_ <= 0 || exitCode()) return code_;
  if (ask)
    ask();
  else
    ::kill(pid_, SIGTERM);
  // A paused program does not act on SIGTERM until it is resumed, so it uses up the grace period
  // and is then killed.
  if (wait(grace)) return code_;
  kill();
  return code_;
}

bool RunningProgram::pause(std::chrono::milliseconds timeout) {
  if (pid_ <= 0 || exitCode() || ::kill(pid_, SIGSTOP) != 0) return false;
  // The stop is reported once the last of the program's threads has stopped;
  // until then a thread of it may still be answering.
  return waitFor(
             [&] {
               int status = 0;
               // The program may have ended, and been reaped in an earlier round; code_ then ends
               // the wait, and pause() returns false.
               if (code_ || ::waitpid(pid_, &status, WUNTRACED | WNOHANG) != pid_)
                 return code_.has_value();
               if (WIFSTOPPED(status)) return true;
               code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;  // it ended instead
               return true;
             },
             timeout) &&
         !code_;
}

void RunningProgram::resume() {
  if (pid_ > 0 && !exitCode()) ::kill(pid_, SIGCONT);
}

void RunningProgram::kill() {
  if (pid_ <= 0 || exitCode()) return;
  ::kill(pid_, SIGKILL);
  // If the program ended by itself just before the signal, this still collects its real exit code.
  int status = 0;
  ::waitpid(pid_, &status, 0);
  code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testenv
