// The installation run (see installation_run.h).
#include "launcher/owner/installation_run.h"

#include <chrono>
#include <system_error>

#include "platform/core/process.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"

namespace launcher {

// Starts a fixed table of programs one after another without waiting in between, then waits for
// them against a single deadline and last writes the launcher's path to the registry. A program
// that is absent, fails to start or runs too long is logged and does not stop the run. The
// outcomes come back in table order, one for each entry.
const std::vector<InstallStart>& installationStarts() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::vector<InstallStart> starts = {
      {"Dravin", {}},         {"Sorvik", {"-INIT"}},  {"Tandrel", {"-INIT"}},
      {"Pellara", {"-INIT"}}, {"Nollis", {"-INIT"}},  {"Vantrel", {"-INIT"}},
      {"Morvet", {"-INIT"}},  {"Brenlo", {"-INIT"}},  {"Halvek", {"-INIT"}},
      {"Wendra", {"-INIT"}},  {"Raskel", {"-INIT"}},  {"Galdra", {"-INIT"}},
      {"Fennic", {"-INIT"}},  {"Kestrin", {"-INIT"}}, {"Harnel", {"INSTALL"}},
      {"Sundral", {}},        {"Trimbel", {}},        {"Grevik", {}},
      {"Testrel", {}},        {"Lumerra", {}},        {"Eraser", {}},
      {"Corvath", {}},
  };
  return starts;
}

std::vector<InstallOutcome> runInstallation(
    const std::filesystem::path& folder, const std::filesystem::path& launcher,
    std::chrono::milliseconds wait,
    const std::function<void(InstallLine, const std::string&)>& log) {
  std::vector<InstallOutcome> outcomes;
  // Runs parallel to outcomes: pids[i] belongs to outcomes[i], so each path through the loop must
  // add to both, with 0 for an absent program.
  std::vector<pid_t> pids;
  for (const InstallStart& start : installationStarts()) {
    InstallOutcome outcome;
    outcome.program = start.program;
    std::error_code ec;
    if (!std::filesystem::exists(folder / start.program, ec)) {
      // An outside program the suite calls but does not build.
      outcome.error = "not part of this build";
      log(InstallLine::Note, start.program + " is not part of this suite's build; not registered");
      outcomes.push_back(std::move(outcome));
      pids.push_back(0);
      continue;
    }
    const plat::StartResult result = plat::startProgram(
        folder / start.program, start.args, plat::Show::Hidden, plat::ExitWatch::Watched);
    outcome.started = result.started;
    outcome.error = result.error;
    if (!result.started) log(InstallLine::Problem, start.program + " not started: " + result.error);
    outcomes.push_back(std::move(outcome));
    pids.push_back(result.pid);
  }
  // The registry is complete once every program has ended.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (!outcomes[i].started) continue;
    // The deadline is shared: with a wait of 60 seconds, a first program that takes 45 leaves 15
    // for the rest. Past the deadline the difference is negative, so it is raised to 0 and the
    // remaining programs are still asked in turn.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    outcomes[i].exitCode = plat::waitForExit(pids[i], std::max(left, std::chrono::milliseconds(0)));
    if (!outcomes[i].exitCode) {
      log(InstallLine::Problem,
          outcomes[i].program + " did not end within " +
              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) +
              " seconds; its registration may be missing");
    }
  }
  // This step does not depend on the outcomes: the launcher is recorded even when programs failed.
  if (const auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kProductKey)) {
    key->setString({}, launcher.string());
  } else {
    log(InstallLine::Problem,
        "The product key could not be written: the suite's programs will not find the launcher");
  }
  return outcomes;
}

}  // namespace launcher
