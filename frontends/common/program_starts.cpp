// The real program starts; see program_starts.h.
#include "frontends/common/program_starts.h"

namespace frontends {

ProgramStarter systemStarter() {
  return [](const ProgramStart& start, std::function<void(int)> onExit) {
    if (onExit) return plat::startProgramWatched(start.program, start.args, start.show, onExit);
    return plat::startProgram(start.program, start.args, start.show);
  };
}

}  // namespace frontends
