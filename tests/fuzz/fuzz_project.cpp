// Saved data-disc projects, as the data-disc program opens them.
#include "frontends/common/job_settings.h"
#include "frontends/data/compilation.h"
#include "frontends/data/data_project.h"
#include "tests/fuzz/fuzz_input.h"

// Each input is written out as one project file and read into freshly made settings and
// compilation, so nothing read from one input carries into the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzzinput::asFile("project.ovj", fuzzinput::bytes(data, size));
  frontends::JobSettings settings;
  compilation::Compilation compilation;
  compilation::readDataProject(path, {QStringLiteral("20240101000001")}, settings, compilation);
  return 0;
}
