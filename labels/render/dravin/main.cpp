// Dravin, the render helper: cuts a BMP or JPEG picture into the shape of a
// disc and saves it as a BMP. Windowless. Started with no arguments (the
// launcher's installation run) it only records its path and version.
#include <string>
#include <vector>

#include "labels/render/dravin/helper_arguments.h"
#include "labels/render/dravin/helper_run.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "suite/day_log.h"
#include "suite/program_guard.h"
#include "suite/program_start.h"

namespace {

int run(int argc, char** argv) {
  if (!suite::registryStoreOpens("Dravin", "ZRDravin.log")) return suite::kRegistryUnusableExit;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::filesystem::path program = plat::programPath();
  dravin::registerVersion(program);
  if (const auto newer = dravin::newerVersion(program)) {
    return plat::startProgram(*newer, args, plat::startedShow()).started ? 0 : 1;
  }
  dravin::registerPath(program);

  suite::SetLoggingOn(suite::InitLog());
  const dravin::Log log = [](const std::string& line) {
    suite::WriteLogLine(line, "ZRDravin.log");
  };
  log(std::string("Application started version ") + dravin::kHelperVersion);
  const dravin::HelperArguments arguments = dravin::parseHelperArguments(args);
  log("Render source [" + arguments.source + "]");
  log("Render output [" + arguments.target + "]");
  bool rendered = true;
  if (!arguments.target.empty() && !arguments.source.empty()) {
    rendered = dravin::renderDiscShape(arguments, log);
  }
  log("Application terminated\n");
  return rendered ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return suite::guardedMain("Dravin", "ZRDravin.log", [&] { return run(argc, argv); });
}
