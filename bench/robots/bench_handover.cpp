// How long a caller waits for the robots manager: the time from starting a
// second Harnel with a command ("--action Check") to the answer arriving in
// the caller's mailbox, beside the time to start and reap /bin/true, the
// floor of any program start. Runs in a private temporary world, registry
// and mailbox folder; Harnel is taken from the program folder of this
// benchmark (build/bin).
#include <benchmark/benchmark.h>
#include <signal.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <string>

#include "devices/sim/world.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/notify_message.h"
#include "suite/programs.h"
#include "tests/support/isolated_folders.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path harnel() { return plat::programFolder() / "Harnel"; }

void BM_StartTrue(benchmark::State& state) {
  for (auto _ : state) {
    const auto started =
        plat::startProgram("/bin/true", {}, plat::Show::Hidden, plat::ExitWatch::Watched);
    if (!started.started || !plat::waitForExit(started.pid, 10s)) {
      state.SkipWithError("cannot start /bin/true");
      return;
    }
  }
}
BENCHMARK(BM_StartTrue)->Unit(benchmark::kMillisecond);

void BM_SecondInstanceToAnswer(benchmark::State& state) {
  auto claim = plat::mailbox::claim("Bench Caller");
  if (!claim) {
    state.SkipWithError("cannot claim the caller mailbox");
    return;
  }
  plat::mailbox::Receiver receiver(std::move(*claim));
  int answers = 0;
  QObject::connect(&receiver, &plat::mailbox::Receiver::received, [&](quint32, QByteArray bytes) {
    const auto m = plat::unpackNotifyBounded(std::string_view(bytes.constData(), bytes.size()));
    if (plat::actionText(m) == "Check") ++answers;
  });
  for (auto _ : state) {
    const int before = answers;
    const auto started =
        plat::startProgram(harnel(), {"--caller", "Bench Caller", "--action", "Check"},
                           plat::Show::Hidden, plat::ExitWatch::Detached);
    if (!started.started) {
      state.SkipWithError("cannot start Harnel");
      return;
    }
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (answers == before && std::chrono::steady_clock::now() < end) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    if (answers == before) {
      state.SkipWithError("no answer");
      return;
    }
  }
}
BENCHMARK(BM_SecondInstanceToAnswer)->Unit(benchmark::kMillisecond);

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
  return result;
}
