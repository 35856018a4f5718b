// How long a caller waits for the robots manager: the time from starting a
// second Harnel with a command ("--action Check") to the answer arriving in
// the caller's mailbox, beside the time to start and reap /bin/true, the
// floor of any program start. Two more figures split the hand-over: the
// second start alone (to its end) and the running instance alone (the
// command sent straight to its mailbox, to the answer). Runs in a private
// temporary world, registry and mailbox folder; Harnel is taken from the
// program folder of this benchmark (build/bin).
//
// The caller waits for its answer in its event loop, as a caller program
// does; it never spins, so it takes no processor from the programs it times.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/common/peak_memory.h"
#include "devices/sim/world.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/mailbox/notify_message.h"
#include "platform/mailbox/receiver.h"
#include "suite/programs.h"
#include "tests/support/isolated_folders.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path harnel() { return plat::programFolder() / "Harnel"; }

// Waits for a started child's end, at most `timeout`, and reaps it. The
// wait wakes the moment the child ends (a pidfd), so a start is timed to its
// end and not to the next tick of a poll.
bool reapedWithin(pid_t pid, std::chrono::milliseconds timeout) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return false;
  pollfd ready{fd, POLLIN, 0};
  const bool ended = ::poll(&ready, 1, static_cast<int>(timeout.count())) == 1;
  ::close(fd);
  int status = 0;
  return ended && ::waitpid(pid, &status, 0) == pid;
}

// Starts `program` and waits for its end; the reason when it fails.
std::string startAndReap(const fs::path& program, const std::vector<std::string>& args) {
  const auto started =
      plat::startProgram(program, args, plat::Show::Hidden, plat::ExitWatch::Watched);
  if (!started.started) return "cannot start " + program.string() + ": " + started.error;
  if (!reapedWithin(started.pid, 30s)) {
    kill(started.pid, SIGKILL);
    return program.string() + " did not end within 30 s";
  }
  return {};
}

// A caller's mailbox that counts the "Check" answers it gets.
class CheckAnswers {
 public:
  explicit CheckAnswers(const std::string& caption) {
    if (auto claim = plat::mailbox::claim(caption)) {
      receiver_ = std::make_unique<plat::mailbox::Receiver>(std::move(*claim));
      QObject::connect(
          receiver_.get(), &plat::mailbox::Receiver::received, [this](quint32, QByteArray bytes) {
            const auto m =
                plat::unpackNotifyBounded(std::string_view(bytes.constData(), bytes.size()));
            if (plat::actionText(m) == "Check") {
              ++count_;
              loop_.quit();
            }
          });
    }
  }
  bool ready() const { return receiver_ != nullptr; }

  // Runs `ask`, then waits in the event loop for its answer (at most 30 s).
  bool askAndWait(const std::function<bool()>& ask) {
    const int before = count_;
    if (!ask()) return false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop_, &QEventLoop::quit);
    guard.start(30s);
    while (count_ == before && guard.isActive()) loop_.exec();
    return count_ != before;
  }

 private:
  std::unique_ptr<plat::mailbox::Receiver> receiver_;
  QEventLoop loop_;
  int count_ = 0;
};

void BM_StartTrue(benchmark::State& state) {
  for (auto _ : state) {
    if (const std::string error = startAndReap("/bin/true", {}); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
}
BENCHMARK(BM_StartTrue)->Unit(benchmark::kMillisecond);

void BM_SecondInstanceToAnswer(benchmark::State& state) {
  CheckAnswers caller("Bench Caller");
  if (!caller.ready()) {
    state.SkipWithError("cannot claim the caller mailbox");
    return;
  }
  for (auto _ : state) {
    const bool answered = caller.askAndWait([] {
      return plat::startProgram(harnel(), {"--caller", "Bench Caller", "--action", "Check"},
                                plat::Show::Hidden, plat::ExitWatch::Detached)
          .started;
    });
    if (!answered) {
      state.SkipWithError("no answer");
      return;
    }
  }
}
BENCHMARK(BM_SecondInstanceToAnswer)->Unit(benchmark::kMillisecond);

void BM_RunningInstanceToAnswer(benchmark::State& state) {
  CheckAnswers caller("Bench Caller 2");
  if (!caller.ready()) {
    state.SkipWithError("cannot claim the caller mailbox");
    return;
  }
  const std::string command = std::string("--caller \"Bench Caller 2\" --action Check") + '\0';
  for (auto _ : state) {
    const bool answered = caller.askAndWait([&] {
      return plat::mailbox::send(suite::kRobotManagerCaption, 0, command) ==
             plat::mailbox::SendResult::Delivered;
    });
    if (!answered) {
      state.SkipWithError("no answer");
      return;
    }
  }
}
BENCHMARK(BM_RunningInstanceToAnswer)->Unit(benchmark::kMillisecond);

void BM_SecondInstanceToExit(benchmark::State& state) {
  for (auto _ : state) {
    if (const std::string error = startAndReap(harnel(), {"--action", "reportprint"});
        !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
}
BENCHMARK(BM_SecondInstanceToExit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const testenv::IsolatedFolders folders;
  if (folders.root().empty()) return 2;
  QCoreApplication app(argc, argv);

  int result = 1;
  if (sim::World::create(sim::worldFolder(), sim::defaultRobots(), true)) {
    const auto running =
        plat::startProgram(harnel(), {}, plat::Show::Hidden, plat::ExitWatch::Watched);
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!plat::mailbox::exists(suite::kRobotManagerCaption, 1s) &&
           std::chrono::steady_clock::now() < end) {
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
    if (running.started && !plat::waitForExit(running.pid, 30s)) kill(running.pid, SIGKILL);
    result = 0;
  }
  bench::printPeakMemory();
  return result;
}
