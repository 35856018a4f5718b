// A private CUPS scheduler for the tests.
#include "devices/printlib/tests/private_cups.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "platform/core/files.h"
#include "tests/support/test_env.h"

// Runs cupsd as a child process with its files under one folder, so that tests print through a
// real scheduler and read back what arrived. The constructor writes the scripts, driver
// descriptions and configuration, points the CUPS library at the socket, spawns the scheduler and
// waits until it accepts a connection; when a step fails, whyNot_ holds the reason. The steps
// share pid_: above zero it is a child still to be reaped, and -1 means there is none. Jobs pass
// through a filter script that leaves copies in the out folder, where jobs() collects them by
// queue name and number.
extern char** environ;

namespace plibtest {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";

// A disc printer's driver description: it takes PNG images through `filter`
// and offers the input slots given.
std::string ppd(const std::string& filter, bool discTray) {
  // The page is given in points: 120 mm / 25.4 * 72 = 340.16. The text ends inside the InputSlot
  // group, so that a further slot can be appended before the group is closed.
  std::string text =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
      "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"DISC.PPD\"\n"
      "*Manufacturer: \"Test\"\n*Product: \"(Disc Printer)\"\n*ModelName: \"Disc Printer\"\n"
      "*ShortNickName: \"Disc Printer\"\n*NickName: \"Disc Printer\"\n"
      "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
      "*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n"
      "*cupsFilter: \"image/png 0 " +
      filter +
      "\"\n"
      "*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: Disc120\n"
      "*PageSize Disc120/Disc 120mm: \"\"\n*CloseUI: *PageSize\n"
      "*DefaultImageableArea: Disc120\n*ImageableArea Disc120/Disc 120mm: \"0 0 340.16 340.16\"\n"
      "*DefaultPaperDimension: Disc120\n*PaperDimension Disc120/Disc 120mm: \"340.16 340.16\"\n"
      "*OpenUI *InputSlot/Media Source: PickOne\n*DefaultInputSlot: Tray1\n"
      "*InputSlot Tray1/Paper Tray: \"\"\n";
  // Tray1 stays the default slot even with a disc tray, so a job has to ask for Disc by name.
  if (discTray) text += "*InputSlot Disc/Disc Tray: \"\"\n";
  return text + "*CloseUI: *InputSlot\n";
}

// A queue that prints into a file, or, when it jams, through a backend that
// fails every job (which the queue then aborts).
std::string queue(const std::string& name, const fs::path& out, bool jams) {
  // The scheme of a device URI names the backend, so discjam: runs the script bin/backend/discjam.
  // The file URI is the path that output() returns for the same queue.
  const std::string device = jams ? "discjam:/jam" : "file://" + (out / (name + ".out")).string();
  return "<Printer " + name + ">\nInfo " + name + "\nDeviceURI " + device +
         "\nState Idle\nAccepting Yes\nShared No\n" + (jams ? "ErrorPolicy abort-job\n" : "") +
         "</Printer>\n";
}

}  // namespace

PrivateCups::PrivateCups() : folder_(testenv::root() / "cups") {
  if (access(kCupsd, X_OK) != 0) {
    whyNot_ = std::string(kCupsd) + " is not installed (./orvane setup installs cups-daemon)";
    return;
  }
  if (!writeConfiguration()) {
    whyNot_ = "cannot write the scheduler's configuration in " + folder_.string();
    return;
  }
  // Threads started from now on read the variable; this one has its server
  // cached by the CUPS library, so it is told as well.
  setenv("CUPS_SERVER", (folder_ / "cups.sock").c_str(), 1);
  cupsSetServer((folder_ / "cups.sock").c_str());
  if (!start()) return;
  // The wait also ends when answers() finds that the child has stopped, so a cupsd that rejects
  // its configuration doesn't cost the full 15 seconds. That is why pid_ is tested again
  // afterwards.
  if (!testenv::waitFor([&] { return answers() || pid_ <= 0; }, std::chrono::seconds(15)) ||
      pid_ <= 0) {
    whyNot_ = "cupsd did not come up on " + (folder_ / "cups.sock").string() + "; see " +
              (folder_ / "log").string();
    // Still above zero here means the child is alive but didn't answer in time. A child that
    // stopped was already reaped by answers().
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
}

PrivateCups::~PrivateCups() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Gives the scheduler 200 * 25 ms, about 5 seconds, to stop in order before it is killed. The
  // waitpid in the loop also reaps it, so no zombie stays behind.
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    testenv::sleepMs(25);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

fs::path PrivateCups::output(const std::string& queue) const {
  return folder_ / "out" / (queue + ".out");
}
fs::path PrivateCups::options(const std::string& queue) const {
  return folder_ / "out" / (queue + ".options");
}

// Rebuilds the list from the file names the discpass filter wrote. A folder that can't be opened
// gives an empty list.
std::vector<PrivateCups::Job> PrivateCups::jobs(const std::string& queue) const {
  std::map<int, Job> found;
  std::error_code ec;
  const std::string prefix = queue + "-";
  for (const auto& entry : fs::directory_iterator(folder_ / "out", ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".job" || name.rfind(prefix, 0) != 0) continue;
    // For the queue DiscPrinter, "DiscPrinter-12.job" has 18 characters: less 12 for the prefix
    // and 4 for ".job", 2 remain, "12". The prefix ends in a dash and ".job" has none, so the two
    // can't overlap and the length can't go below zero.
    const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    // Leaves out queues whose longer name begins with the same prefix: for a queue "A", the file
    // "A-B-3.job" yields "B-3" and is skipped.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
    fs::path options = entry.path();
    options.replace_extension(".options");
    // The map's integer key gives the numeric order: job 10 comes after job 9, which neither
    // directory order nor sorting by name would ensure.
    found[std::stoi(number)] = Job{entry.path(), options};
  }
  std::vector<Job> jobs;
  for (auto& [number, job] : found) jobs.push_back(job);
  return jobs;
}

bool PrivateCups::writeConfiguration() {
  std::error_code ec;
  for (const char* sub :
       {"conf/ppd", "spool", "cache", "state", "log", "out", "bin/filter", "bin/backend"})
    fs::create_directories(folder_ / sub, ec);
  // Run as root, cupsd runs filters as the user lp: it must reach them and
  // the spool, and write the options file.
  fs::permissions(testenv::root(), fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, ec);
  fs::permissions(folder_ / "out", fs::perms::all, fs::perm_options::replace, ec);
  // ServerBin below points at this bin folder, so cupsd looks there for its own helpers too; the
  // link lends it the installed ones, while filters and backends are the scripts written here.
  fs::create_symlink("/usr/lib/cups/daemon", folder_ / "bin/daemon", ec);

  const fs::path out = folder_ / "out";
  // Writes one shell script with mode 0755, since cupsd may run it as another user. False when
  // writing or setting the mode fails.
  const auto script = [&](const std::string& name, const std::string& body) {
    const fs::path file = folder_ / "bin" / name;
    if (!plat::atomicReplace(file, "#!/bin/sh\n" + body)) return false;
    fs::permissions(file,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
    return !ec;
  };
  const std::string conf = folder_.string() + "/conf";
  // Each job's options and document, kept apart too ($1 is the job's number).
  const std::string keep = "'" + out.string() + "'/\"$PRINTER\"";
  // The chain stops at the first file that can't be written. In discpass, $5 holds the job's
  // options and $6 the document, which comes on standard input when $6 is absent; tee keeps a copy
  // and passes the data on to the device. CUPS calls a backend without arguments to list devices,
  // so discjam succeeds then and fails only for a job. FileDevice Yes is what permits the file:
  // queues.
  return script("filter/discpass", "printf '%s\\n' \"$5\" > " + keep + ".options\n" +
                                       "printf '%s\\n' \"$5\" > " + keep + "-\"$1\".options\n" +
                                       "exec tee " + keep + "-\"$1\".job < \"${6:-/dev/stdin}\"\n") &&
         script("backend/discjam",
                "[ $# -eq 0 ] && exit 0\necho 'ERROR: the disc printer jammed' >&2\nexit 1\n") &&
         script("filter/discslow", "sleep 60\nexec cat \"${6:-/dev/stdin}\"\n") &&
         plat::atomicReplace(folder_ / "conf/ppd/DiscPrinter.ppd", ppd("discpass", true)) &&
         plat::atomicReplace(folder_ / "conf/ppd/PaperPrinter.ppd", ppd("discpass", false)) &&
         plat::atomicReplace(folder_ / "conf/ppd/FailingPrinter.ppd", ppd("discpass", true)) &&
         plat::atomicReplace(folder_ / "conf/ppd/SlowPrinter.ppd", ppd("discslow", true)) &&
         plat::atomicReplace(folder_ / "conf/printers.conf",
                             queue("DiscPrinter", out, false) + queue("PaperPrinter", out, false) +
                                 queue("FailingPrinter", out, true) +
                                 queue("SlowPrinter", out, false)) &&
         plat::atomicReplace(folder_ / "conf/cupsd.conf",
                             "Listen " + (folder_ / "cups.sock").string() +
                                 "\nLogLevel info\nBrowsing No\nWebInterface No\n"
                                 "DefaultAuthType None\n<Location />\nOrder allow,deny\n"
                                 "Allow all\n</Location>\n") &&
         plat::atomicReplace(
             folder_ / "conf/cups-files.conf",
             "ServerRoot " + conf + "\nRequestRoot " + (folder_ / "spool").string() +
                 "\nCacheDir " + (folder_ / "cache").string() + "\nStateDir " +
                 (folder_ / "state").string() + "\nTempDir " + (folder_ / "spool").string() +
                 "\nServerBin " + (folder_ / "bin").string() +
                 "\nDataDir /usr/share/cups\nAccessLog " + (folder_ / "log/access_log").string() +
                 "\nErrorLog " + (folder_ / "log/error_log").string() + "\nPageLog " +
                 (folder_ / "log/page_log").string() + "\nPrintcap " +
                 (folder_ / "state/printcap").string() + "\nFileDevice Yes\n");
}

bool PrivateCups::start() {
  const std::string conf = (folder_ / "conf/cupsd.conf").string();
  const std::string files = (folder_ / "conf/cups-files.conf").string();
  // With -f cupsd stays in the foreground, so pid_ is the scheduler itself and not a parent that
  // exits at once.
  std::vector<std::string> args = {kCupsd, "-f", "-c", conf, "-s", files};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change or go before the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = (folder_ / "log/cupsd.out").string();
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must follow the open above: it sends standard error to the log that descriptor 1 now refers
  // to.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int rc = posix_spawn(&pid_, kCupsd, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    whyNot_ = std::string("cannot start ") + kCupsd;
    // After a failed spawn the value of pid_ isn't specified, and running() and the destructor
    // rely on it.
    pid_ = -1;
    return false;
  }
  return true;
}

bool PrivateCups::answers() {
  // Without this check waitpid(-1) would wait for any child of the test process and could reap a
  // foreign one.
  if (pid_ <= 0) return false;
  if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
    pid_ = -1;  // it stopped: its log says why
    return false;
  }
  // An accepted connection is proof enough, so no request is sent. The one-second limit keeps a
  // single try from using up the constructor's wait.
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                              1000, nullptr);
  if (!http) return false;
  httpClose(http);
  return true;
}

}  // namespace plibtest
