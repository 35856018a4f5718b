// How a front end starts the suite's other programs (the robots manager, the
// queue manager, the worker tools): one function the owner holds, so tests
// can watch or replace every start.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/process.h"

namespace frontends {

struct ProgramStart {
  std::filesystem::path program;
  std::vector<std::string> args;
  plat::Show show = plat::Show::Hidden;
};

// Starts `start`; `onExit`, when given, is called with the exit code (-1
// after a signal) from a background thread when the program ends.
using ProgramStarter =
    std::function<plat::StartResult(const ProgramStart& start, std::function<void(int)> onExit)>;

// The real starts: an argument vector, no shell, never waited for.
ProgramStarter systemStarter();

}  // namespace frontends
