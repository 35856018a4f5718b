// The image burner's action of a job; see burner_options.h.
#include "queue/engine/burner_options.h"

#include <system_error>

#include "suite/job.h"
#include "suite/jobfile.h"

namespace kestrin {

std::string imageBurnerAction(const JobRecord& record) {
  bool emulate = record.bEmulate, emulateBurn = false, verify = record.bVerify;
  if (const auto lines = jobfile::load(record.szJobFile)) {
    const jobfile::Job job = jobfile::readJob(*lines, jobfile::Payload::Skip).job;
    emulate = emulate || job.emulation == jobfile::Emulation::EmulateOnly;
    emulateBurn = job.emulation == jobfile::Emulation::EmulateBeforeBurning;
    verify = verify || job.verify;
  }
  std::string action = emulate ? "EMULATE" : emulateBurn ? "EMULATEBURN" : "burn";
  if (verify) action += "/VERIFY";
  return action;
}

std::string videoSourceProblem(const std::filesystem::path& jobFile) {
  const auto lines = jobfile::load(jobFile);
  if (!lines) return "the job file [" + jobFile.string() + "] cannot be read";
  const std::string source = jobfile::readJob(*lines, jobfile::Payload::Skip).videoSource;
  std::error_code ec;
  const std::filesystem::path ifo = std::filesystem::path(source) / "VIDEO_TS" / "VIDEO_TS.IFO";
  if (source.empty() || !std::filesystem::is_regular_file(ifo, ec))
    return "the DVD-Video folder [" + source + "] holds no VIDEO_TS with its VIDEO_TS.IFO";
  return {};
}

}  // namespace kestrin
