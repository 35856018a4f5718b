// The image burner's action of a job; see burner_options.h.
#include "queue/engine/burner_options.h"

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

}  // namespace kestrin
