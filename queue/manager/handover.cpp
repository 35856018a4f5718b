// Hand-over of a second start's arguments, and the tray test.
#include "queue/manager/handover.h"

#include <chrono>
#include <thread>

#include "devices/drives/drives.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "platform/mailbox/handover.h"
#include "platform/mailbox/notify_message.h"

namespace kestrin {

// Packs a start's arguments into one mailbox record and settles whether this start becomes the
// queue manager or passes them on. The text is encoded before the mailbox is touched, because its
// size decides which route is taken. The tray test shares no state with that step.
std::string argumentsText(const std::vector<std::string>& args) {
  return plat::joinCommandLine(args);
}

std::optional<std::string> argumentsRecord(const std::string& text) {
  const std::u16string wide = plat::utf8ToUtf16(text);
  // One unit stays free for the terminator: 4,095 units pass, 4,096 are refused. A character
  // outside the BMP counts as two.
  if (wide.size() > kHandOverUnits - 1) return std::nullopt;
  return plat::utf16ToLeBytes(wide);
}

StartClaim claimOrHandOverArguments(const std::string& caption, const std::string& text) {
  namespace mb = plat::mailbox;
  StartClaim start;
  const auto record = argumentsRecord(text);
  if (!record) {
    // Without a record only a plain claim is possible; if it succeeds, the length no longer
    // matters, as nothing is handed over.
    mb::ClaimError why;
    start.claim = mb::claim(caption, &why);
    if (start.claim) return start;
    start.exitCode = 1;
    start.error = why.reason == mb::ClaimError::Taken ? "arguments longer than 4,095 characters"
                                                      : why.message;
    return start;
  }
  mb::ClaimOrHandOver outcome = mb::claimOrHandOver(caption, plat::COPYDATA_ARGUMENTS, *record);
  switch (outcome.outcome) {
    case mb::ClaimOrHandOver::Outcome::Claimed:
      start.claim = std::move(outcome.claim);
      break;
    case mb::ClaimOrHandOver::Outcome::HandedOver:
      // The claim stays empty and exitCode 0, which tells the caller to end successfully.
      break;
    case mb::ClaimOrHandOver::Outcome::HandOverFailed:
    case mb::ClaimOrHandOver::Outcome::ClaimFailed:
      start.exitCode = 1;
      start.error = outcome.error;
      break;
  }
  return start;
}

int TestDriveTray(char letter) {
  if (drives::mediaState(letter) == drives::MediaState::NoDevice) return -1;
  std::this_thread::sleep_for(plat::scaled(300));
  // Started after the pause, so the 300 ms do not count as tray motion.
  const auto start = std::chrono::steady_clock::now();
  if (drives::ejectTray(letter) == drives::EjectResult::Failed) return -1;
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  // Drops the fraction, while the test below uses the exact time: 10.4 ms at scale 1 passes the
  // lower bound yet returns 10.
  const auto elapsed = static_cast<int>(took.count());
  // The bounds of a plausible tray motion, at the time scale of the drives.
  const double scale = plat::timeScale();
  if (took.count() > 10 * scale && took.count() < 20000 * scale) {
    std::this_thread::sleep_for(plat::scaled(1000));
    drives::closeTray(letter);
  }
  return elapsed;
}

}  // namespace kestrin
