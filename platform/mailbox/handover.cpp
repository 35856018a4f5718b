// Claim or hand over (see handover.h).
#include "platform/mailbox/handover.h"

#include <thread>

namespace plat::mailbox {

ClaimOrHandOver claimOrHandOver(std::string_view caption, std::uint32_t kind,
                                std::string_view record, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  using Outcome = ClaimOrHandOver::Outcome;
  const auto deadline = Clock::now() + timeout;
  ClaimOrHandOver result;
  for (;;) {
    ClaimError claimError;
    if (auto claimed = claim(caption, &claimError)) {
      result.outcome = Outcome::Claimed;
      result.claim = std::move(claimed);
      return result;
    }
    if (claimError.reason != ClaimError::Taken) {
      result.outcome = Outcome::ClaimFailed;
      result.error = claimError.message;
      return result;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    std::string why;
    const SendResult sent =
        left.count() > 0 ? send(caption, kind, record, left, &why) : SendResult::Failed;
    if (sent == SendResult::Delivered) {
      result.outcome = Outcome::HandedOver;
      return result;
    }
    if (Clock::now() >= deadline) {
      result.outcome = Outcome::HandOverFailed;
      result.error = std::string(toString(sent)) + (why.empty() ? "" : ": " + why);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace plat::mailbox
