// The single-instance start; see single_instance.h.
#include "frame/single_instance.h"

#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/mailbox/handover.h"
#include "platform/mailbox/notify_message.h"

namespace frame {

// Joins the arguments into one UTF-16 text, then claims the caption or passes the text to its
// owner; a claim in the result means this process carries on.
SingleStart claimOrHandOverStart(const std::string& caption, const std::vector<std::string>& args) {
  namespace mb = plat::mailbox;
  SingleStart start;
  const std::u16string text = plat::utf8ToUtf16(plat::joinCommandLine(args));
  // One unit is kept for the terminator: 4095 units can be handed over, 4096 cannot.
  if (text.size() > kHandOverUnits - 1) {
    mb::ClaimError why;
    start.claim = mb::claim(caption, &why);
    if (!start.claim) {
      start.exitCode = 1;
      start.error = why.reason == mb::ClaimError::Taken ? "arguments longer than 4,095 characters"
                                                        : why.message;
    }
    return start;
  }
  mb::ClaimOrHandOver outcome =
      mb::claimOrHandOver(caption, plat::COPYDATA_ARGUMENTS, plat::utf16ToLeBytes(text));
  // HandedOver enters neither branch, leaving no claim and exitCode 0.
  if (outcome.outcome == mb::ClaimOrHandOver::Outcome::Claimed) {
    start.claim = std::move(outcome.claim);
  } else if (outcome.outcome != mb::ClaimOrHandOver::Outcome::HandedOver) {
    start.exitCode = 1;
    start.error = outcome.error;
  }
  return start;
}

}  // namespace frame
