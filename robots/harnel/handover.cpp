// Claim or hand over (see handover.h).
#include "robots/harnel/handover.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/core/process.h"
#include "platform/core/text.h"

namespace robots {

std::string argumentTextOf(const std::vector<std::string>& args) {
  return std::string(plat::cutUtf8(plat::joinCommandLine(args), 2047));
}

ClaimOrExit claimOrHandOver(const std::string& argumentText) {
  // The running instance gets the text with its terminating zero.
  std::string record = argumentText;
  record.push_back('\0');
  // The owner passes its caption on once (the start becomes the window
  // program, which claims again): a hand-over that meets that moment is cut
  // off undelivered, so it is tried again, claim first, within one send
  // time-out. A send that timed out ends the tries, so nothing arrives twice.
  const auto deadline = std::chrono::steady_clock::now() + plat::mailbox::defaultSendTimeout();
  for (;;) {
    plat::mailbox::ClaimError error;
    auto claim = plat::mailbox::claim("ZR Robot Manager:", &error);
    if (claim) return ClaimOrExit(std::move(*claim));
    if (error.reason != plat::mailbox::ClaimError::Taken) {
      std::fprintf(stderr, "Harnel: cannot claim its mailbox: %s\n", error.message.c_str());
      return ClaimOrExit(1);
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    std::string why;
    const auto sent = left.count() > 0
                          ? plat::mailbox::send("ZR Robot Manager:", 0, record, left, &why)
                          : plat::mailbox::SendResult::Failed;
    if (sent == plat::mailbox::SendResult::Delivered) return ClaimOrExit(0);
    if (std::chrono::steady_clock::now() >= deadline) {
      std::fprintf(stderr, "Harnel: hand-over failed: %s %s\n", plat::mailbox::toString(sent),
                   why.c_str());
      return ClaimOrExit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace robots
