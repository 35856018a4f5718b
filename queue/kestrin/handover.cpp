// Hand-over of a second start's arguments, and the tray test.
#include "queue/kestrin/handover.h"

#include <chrono>
#include <thread>

#include "devices/drives/drives.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/notify_message.h"

namespace kestrin {

// Offers a start's command line to a running instance as one mailbox message, and times the
// opening of a drive tray. The arguments are joined into one text, which ArgumentHandOver encodes
// as UTF-16 little-endian bytes and sends to the mailbox named by the caption.
std::string argumentsText(const std::vector<std::string>& args) {
  return plat::joinCommandLine(args);
}

// The limit counts UTF-16 units, so a character outside the basic plane uses two; a text of
// exactly kHandOverUnits - 1 units still fits.
std::optional<std::string> argumentsRecord(const std::string& text) {
  const std::u16string wide = plat::utf8ToUtf16(text);
  if (wide.size() > kHandOverUnits - 1) return std::nullopt;
  return plat::utf16ToLeBytes(wide);
}

HandOver ArgumentHandOver(const std::string& caption, const std::string& text, std::string* error) {
  const auto record = argumentsRecord(text);
  if (!record) {
    // Cutting a job path would queue the wrong file: refuse instead.
    if (plat::mailbox::exists(caption)) {
      if (error) *error = "arguments longer than 4,095 characters";
      return HandOver::Failed;
    }
    return HandOver::NoInstance;
  }
  const auto result = plat::mailbox::send(caption, plat::COPYDATA_ARGUMENTS, *record,
                                          plat::mailbox::defaultSendTimeout(), error);
  switch (result) {
    case plat::mailbox::SendResult::Delivered:
      return HandOver::Delivered;
    case plat::mailbox::SendResult::NoSuchMailbox:
      return HandOver::NoInstance;
    case plat::mailbox::SendResult::Failed:
      break;
  }
  return HandOver::Failed;
}

int TestDriveTray(char letter) {
  if (drives::mediaState(letter) == drives::MediaState::NoDevice) return -1;
  std::this_thread::sleep_for(plat::scaled(300));
  const auto start = std::chrono::steady_clock::now();
  if (drives::ejectTray(letter) == drives::EjectResult::Failed) return -1;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
  // Both bounds are exclusive: an eject that took 1,500 ms has its tray closed after the scaled
  // pause, while one of 10 or 20,000 ms is left alone. The result stays 1,500, since the time was
  // taken before the pause.
  if (elapsed > 10 && elapsed < 20000) {
    std::this_thread::sleep_for(plat::scaled(1000));
    drives::closeTray(letter);
  }
  return static_cast<int>(elapsed);
}

}  // namespace kestrin
