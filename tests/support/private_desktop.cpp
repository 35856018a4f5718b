// An X server and a window manager of the test's own (see private_desktop.h).
#include "tests/support/private_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "tests/support/test_env.h"

// Brings up an X server and then a window manager as child processes, each step running only if
// the one before it worked. The steps share the test's folder, where the authority file and both
// logs lie, and this process's environment: XAUTHORITY and DISPLAY are set as soon as their values
// are known, because both the children and the probing connections read them. The first step that
// fails writes whyNot_, which is also what running() goes by. A process id of -1 means there is no
// process to wait for or end.
extern char** environ;

namespace testenv {

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::seconds kStartWait{30};
// The descriptor the X server writes its display number to.
constexpr int kDisplayFd = 3;

std::optional<fs::path> findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / name;
    // An empty entry in PATH, as in "/usr/bin::/bin", is skipped rather than taken as the current
    // folder.
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Starts `args` with its output into `log` and, when `passed` is given, that
// descriptor as kDisplayFd. The process id, or -1.
pid_t spawn(std::vector<std::string> args, const fs::path& log, int passed = -1) {
  // The pointers lead into the strings of `args`, which is taken by value and lives until
  // posix_spawn has returned.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The copy made by dup2 stays open across exec, though the pipe's own descriptor is
  // close-on-exec. It has to be made before the closing below, which shuts the original.
  if (passed >= 0) posix_spawn_file_actions_adddup2(&actions, passed, kDisplayFd);
  // With a passed descriptor closing starts at 4 and spares 3; without one it starts at 3.
  posix_spawn_file_actions_addclosefrom_np(&actions, passed >= 0 ? kDisplayFd + 1 : 3);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Reaps the process if it has ended and sets the id to -1, so that no later signal goes to a
// number the system may have given to another process. An id that is already -1 counts as ended.
bool ended(pid_t& pid) {
  if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) pid = -1;
  return pid <= 0;
}

// Asks the process to end, and kills it when it has not within a while.
void stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (!waitFor([&] { return ended(pid); }, std::chrono::seconds(10))) {
    // SIGKILL cannot be caught or ignored, so the wait after it needs no time limit.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

std::string lastLines(const fs::path& log) {
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Counted in bytes: of a log of 1000 bytes the text from byte 400 on is kept, which may begin
  // inside a line.
  return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

Connection connect(const std::string& display) {
  // xcb_connect gives a connection object even when it fails, and that too must be disconnected;
  // callers ask xcb_connection_has_error() whether it works.
  return Connection(xcb_connect(display.c_str(), nullptr), &xcb_disconnect);
}

// The error of a connection to `display` (0: it answers).
int connectionError(const std::string& display) {
  const Connection x = connect(display);
  return x ? xcb_connection_has_error(x.get()) : -1;
}

// Whether a window manager announced itself on the display's root window.
bool windowManagerAnnounced(const std::string& display) {
  const Connection x = connect(display);
  if (!x || xcb_connection_has_error(x.get())) return false;
  const char name[] = "_NET_SUPPORTING_WM_CHECK";
  // The 1 asks for the atom only if it exists already, so the probe does not create the name it
  // looks for. Replies are allocated by xcb and released with free.
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(x.get(), xcb_intern_atom(x.get(), 1, sizeof name - 1, name), nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data->root;
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
      xcb_get_property_reply(
          x.get(), xcb_get_property(x.get(), 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
      &std::free);
  // One window id is 32 bits, hence 4 bytes; a property that is not set has length 0.
  return property && xcb_get_property_value_length(property.get()) == 4;
}

}  // namespace

std::string PrivateDesktop::missing() {
  if (!findProgram("Xvfb")) return "Xvfb is not installed (./orvane setup installs xvfb)";
  if (!findProgram("openbox")) return "openbox is not installed (./orvane setup installs it)";
  return {};
}

PrivateDesktop::PrivateDesktop(int width, int height) : folder_(root() / "desktop") {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // The authority file comes first because the server is started with its path, and the server
  // before the window manager, which is its client.
  if (writeAuthority() && startServer(width, height)) startWindowManager();
}

PrivateDesktop::~PrivateDesktop() {
  // The window manager goes first, while the server it is connected to still runs.
  stop(windowManager_);
  stop(server_);
}

// One cookie of the test's own, for any display: the server takes no
// client without it.
bool PrivateDesktop::writeAuthority() {
  unsigned char cookie[16];
  if (getrandom(cookie, sizeof cookie, 0) != static_cast<ssize_t>(sizeof cookie)) {
    whyNot_ = "no random bytes for the X server's cookie";
    return false;
  }
  // Appends a length as two bytes, high byte first, then the bytes themselves: the 18 characters
  // of the method name are preceded by 0x00 0x12.
  const auto field = [](std::string& out, const void* bytes, std::size_t size) {
    out += static_cast<char>(size >> 8);
    out += static_cast<char>(size & 0xff);
    out.append(static_cast<const char*>(bytes), size);
  };
  std::string entry = "\xff\xff";  // any address
  field(entry, "", 0);             // any display number
  const char method[] = "MIT-MAGIC-COOKIE-1";
  field(entry, method, sizeof method - 1);
  field(entry, cookie, sizeof cookie);
  const fs::path file = folder_ / "authority";
  writeBytes(file, entry);
  setenv("XAUTHORITY", file.c_str(), 1);
  return true;
}

bool PrivateDesktop::startServer(int width, int height) {
  const auto program = findProgram("Xvfb");
  if (!program) {
    whyNot_ = missing();
    return false;
  }
  int pipeFds[2];
  // Close-on-exec keeps both ends out of other programs started meanwhile; spawn() hands the
  // server its own copy of the write end.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    whyNot_ = "no pipe for the X server's display number";
    return false;
  }
  const fs::path log = folder_ / "xvfb.log";
  // With -displayfd the server picks a free display number and reports it. -noreset keeps it from
  // resetting when its last client leaves, as happens after each probing connection below.
  server_ = spawn({program->string(), "-displayfd", std::to_string(kDisplayFd), "-screen", "0",
                   std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp",
                   "-noreset", "-auth", (folder_ / "authority").string()},
                  log, pipeFds[1]);
  // With this copy closed the server holds the write end, so its death shows as end of file in the
  // loop below instead of a wait for the whole limit.
  close(pipeFds[1]);
  std::string number;
  const auto end = std::chrono::steady_clock::now() + kStartWait;
  // The number may come in pieces and is complete only with its newline. The loop is skipped when
  // the spawn failed.
  while (server_ > 0 && number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd ready{pipeFds[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char bytes[16];
    const ssize_t got = read(pipeFds[0], bytes, sizeof bytes);
    if (got <= 0) break;
    number.append(bytes, static_cast<std::size_t>(got));
  }
  close(pipeFds[0]);
  if (number.find('\n') == std::string::npos) {
    whyNot_ = "Xvfb did not start: " + lastLines(log);
    stop(server_);
    return false;
  }
  // "99\n" becomes ":99".
  display_ = ":" + number.substr(0, number.find('\n'));
  setenv("DISPLAY", display_.c_str(), 1);
  int error = -1;
  // The wait ends on the server's death as well as on success; ended() has then set server_ to -1,
  // which the last condition tells apart.
  if (!waitFor([&] { return ended(server_) || (error = connectionError(display_)) == 0; },
               kStartWait) ||
      server_ <= 0) {
    whyNot_ = "Xvfb on " + display_ + " takes no connection (error " + std::to_string(error) +
              "): " + lastLines(log);
    stop(server_);
    return false;
  }
  return true;
}

bool PrivateDesktop::startWindowManager() {
  const auto program = findProgram("openbox");
  if (!program) {
    whyNot_ = missing();
    return false;
  }
  const fs::path log = folder_ / "openbox.log";
  windowManager_ = spawn({program->string(), "--sm-disable"}, log);
  // A started process is not enough: programs shown before the window manager has announced itself
  // would be unmanaged. As above, its death ends the wait early and is checked for afterwards.
  if (!waitFor([&] { return ended(windowManager_) || windowManagerAnnounced(display_); },
               kStartWait) ||
      ended(windowManager_)) {
    whyNot_ = "openbox did not start on " + display_ + ": " + lastLines(log) +
              "\nXvfb: " + lastLines(folder_ / "xvfb.log");
    stop(windowManager_);
    return false;
  }
  return true;
}

}  // namespace testenv
