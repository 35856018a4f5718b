// Job state files (".jif"), as the queue manager reloads them at its start.
#include "queue/model/job_state_file.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kestrin::JobStateFile::decode(fuzzinput::bytes(data, size));
  return 0;
}
