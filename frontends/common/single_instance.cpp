// The single-instance start; see single_instance.h.
#include "frontends/common/single_instance.h"

#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/mailbox/handover.h"
#include "platform/mailbox/notify_message.h"

namespace frontends {

// Joins the arguments into one command line, turns it into little-endian UTF-16 bytes and offers
// it to the owner of the caption. A won claim is moved into the result. After a hand-over the
// claim stays empty with exitCode 0; either failure gives exitCode 1 and the error text.
SingleStart claimOrHandOverStart(const std::string& caption, const std::vector<std::string>& args) {
  namespace mb = plat::mailbox;
  const std::string record = plat::utf16ToLeBytes(plat::utf8ToUtf16(plat::joinCommandLine(args)));
  mb::ClaimOrHandOver outcome = mb::claimOrHandOver(caption, plat::COPYDATA_ARGUMENTS, record);
  SingleStart start;
  switch (outcome.outcome) {
    case mb::ClaimOrHandOver::Outcome::Claimed:
      start.claim = std::move(outcome.claim);
      break;
    case mb::ClaimOrHandOver::Outcome::HandedOver:
      break;
    case mb::ClaimOrHandOver::Outcome::HandOverFailed:
    case mb::ClaimOrHandOver::Outcome::ClaimFailed:
      start.exitCode = 1;
      start.error = outcome.error;
      break;
  }
  return start;
}

}  // namespace frontends
