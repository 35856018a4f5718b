// Claim or hand over (see handover.h).
#include "platform/mailbox/handover.h"

#include <algorithm>
#include <thread>

namespace plat::mailbox {

// Loops over two steps: claim the caption, and only when the claim reports Taken, send the record
// to its owner. A successful claim, any other claim error or a delivered record returns at once.
// Every other send result is kept as the error text and the loop pauses briefly, then claims
// again, until the deadline passes.
ClaimOrHandOver claimOrHandOver(std::string_view caption, std::uint32_t kind,
                                std::string_view record, std::chrono::milliseconds timeout,
                                std::chrono::milliseconds closingWait) {
  using Clock = std::chrono::steady_clock;
  using Outcome = ClaimOrHandOver::Outcome;
  const auto start = Clock::now();
  auto deadline = start + timeout;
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
    if (left.count() > 0) {
      std::string why;
      const SendResult sent = send(caption, kind, record, left, &why);
      if (sent == SendResult::Delivered) {
        result.outcome = Outcome::HandedOver;
        return result;
      }
      // Counted from `start`, so repeated Closing answers don't add up: with 5000 ms and a
      // `closingWait` of 2000 ms the limit stays at 7000 ms.
      if (sent == SendResult::Closing) deadline = std::max(deadline, start + timeout + closingWait);
      result.error = std::string(toString(sent)) + (why.empty() ? "" : ": " + why);
    }
    // The send was given all the time left, so one that times out ends here instead of being
    // repeated.
    if (Clock::now() >= deadline) {
      result.outcome = Outcome::HandOverFailed;
      if (result.error.empty()) result.error = toString(SendResult::Failed);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace plat::mailbox
