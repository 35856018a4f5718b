// Claim or hand over (see handover.h).
#include "robots/harnel/handover.h"

#include <cstdio>

#include "platform/core/process.h"
#include "platform/core/text.h"

namespace robots {

std::string argumentTextOf(const std::vector<std::string>& args) {
  return std::string(plat::cutUtf8(plat::joinCommandLine(args), 2047));
}

ClaimOrExit claimOrHandOver(const std::string& argumentText) {
  plat::mailbox::ClaimError error;
  auto claim = plat::mailbox::claim("ZR Robot Manager:", &error);
  if (claim) return ClaimOrExit(std::move(*claim));
  if (error.reason != plat::mailbox::ClaimError::Taken) {
    std::fprintf(stderr, "Harnel: cannot claim its mailbox: %s\n", error.message.c_str());
    return ClaimOrExit(1);
  }
  // The running instance gets the text with its terminating zero.
  std::string record = argumentText;
  record.push_back('\0');
  const auto sent = plat::mailbox::send("ZR Robot Manager:", 0, record);
  if (sent != plat::mailbox::SendResult::Delivered) {
    std::fprintf(stderr, "Harnel: hand-over failed: %s\n", plat::mailbox::toString(sent));
  }
  return ClaimOrExit(0);
}

}  // namespace robots
