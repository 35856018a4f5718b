// Command lines from outside: the worker tools' pairs (both flavours), the
// label renderer's tokens, the render helper's pairs with its hole diameter,
// and a command line handed over as text. Arguments are the input's lines.
#include <string>
#include <vector>

#include "labels/render/dravin/disc_shape.h"
#include "labels/render/dravin/helper_arguments.h"
#include "labels/render/engine/render_arguments.h"
#include "tests/fuzz/fuzz_input.h"
#include "tools/common/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string current;
  for (char c : fuzzinput::bytes(data, size)) {
    if (c == '\n') {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  args.push_back(current);
  tools::parseToolCommandLine(args);
  tools::parseToolCommandLine(args, tools::CommandLineFlavor::DataBurner);
  ulvic::parseRenderArguments(args);
  const auto helper = dravin::parseHelperArguments(args);
  const double hole = dravin::holeDiameter(helper.action, 1417);
  if (!(hole >= 0 && hole <= 1417)) __builtin_trap();
  return 0;
}
