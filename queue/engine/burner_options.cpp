// The image burner's action of a job; see burner_options.h.
#include "queue/engine/burner_options.h"

#include <system_error>

#include "suite/jobfile.h"

namespace kestrin {

std::string imageBurnerAction(const JobRecord& record) {
  bool emulate = record.bEmulate, emulateBurn = false, verify = record.bVerify;
  if (const auto lines = jobfile::load(record.szJobFile)) {
    for (const auto& line : *lines) {
      if (line.key != "OPTION") continue;
      emulate = emulate || line.value == "EMULATE";
      emulateBurn = emulateBurn || line.value == "EMULATEBURN";
      verify = verify || line.value == "VERIFY";
    }
  }
  std::string action = emulate ? "EMULATE" : emulateBurn ? "EMULATEBURN" : "burn";
  if (verify) action += "/VERIFY";
  return action;
}

std::string videoSourceProblem(const std::filesystem::path& jobFile) {
  const auto lines = jobfile::load(jobFile);
  if (!lines) return "the job file [" + jobFile.string() + "] cannot be read";
  std::string source;
  for (const auto& line : *lines)
    if (line.key == "VIDEO SOURCE PATH") source = line.value;
  std::error_code ec;
  const std::filesystem::path ifo = std::filesystem::path(source) / "VIDEO_TS" / "VIDEO_TS.IFO";
  if (source.empty() || !std::filesystem::is_regular_file(ifo, ec))
    return "the DVD-Video folder [" + source + "] holds no VIDEO_TS with its VIDEO_TS.IFO";
  return {};
}

}  // namespace kestrin
