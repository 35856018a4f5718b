// Claim or hand over (see handover.h).
#include "robots/harnel/handover.h"

#include <cstdio>

#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/mailbox/handover.h"
#include "robots/engine/close_wait.h"
#include "suite/programs.h"

namespace robots {

std::string argumentTextOf(const std::vector<std::string>& args) {
  return std::string(plat::cutUtf8(plat::joinCommandLine(args), 2047));
}

std::optional<plat::mailbox::Claim> claimOrHandOver(const std::string& argumentText,
                                                    int& exitCode) {
  using Outcome = plat::mailbox::ClaimOrHandOver::Outcome;
  // The running instance gets the text with its terminating zero; it ignores
  // the kind.
  std::string record = argumentText;
  record.push_back('\0');
  // An instance that is closing refuses the text: this start then waits for
  // it to end and runs as the next instance, so the command is not lost.
  auto result =
      plat::mailbox::claimOrHandOver(suite::kRobotManagerCaption, 0, record,
                                     plat::mailbox::defaultSendTimeout(), kClosingInstanceWait);
  exitCode = 0;
  switch (result.outcome) {
    case Outcome::Claimed:
      return std::move(result.claim);
    case Outcome::HandedOver:
      break;
    case Outcome::HandOverFailed:
      std::fprintf(stderr, "Harnel: hand-over failed: %s\n", result.error.c_str());
      break;
    case Outcome::ClaimFailed:
      std::fprintf(stderr, "Harnel: cannot claim its mailbox: %s\n", result.error.c_str());
      exitCode = 1;
      break;
  }
  return std::nullopt;
}

}  // namespace robots
