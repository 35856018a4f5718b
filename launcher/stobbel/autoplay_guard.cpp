// The autoplay guard's timers (see autoplay_guard.h).
#include "launcher/stobbel/autoplay_guard.h"

#include "platform/core/timescale.h"

namespace stobbel {

AutoplayGuard::AutoplayGuard(std::function<void(const std::string&)> log, QObject* parent)
    : QObject(parent), log_(std::move(log)) {
  tmrClose_.setSingleShot(true);
  // Never before its time: the guard stays at least as long as it says.
  tmrClose_.setTimerType(Qt::PreciseTimer);
  connect(&tmrClose_, &QTimer::timeout, this, [this] {
    log_("No medium for a while: the guard ends");
    emit finished();
  });
}

void AutoplayGuard::start() { closeIn(kFirstWaitMs, "Guarding the drives"); }

void AutoplayGuard::mediumArrived(quint32 unitMask) {
  std::string drives;
  for (int bit = 0; bit < 26; ++bit)
    if (unitMask & (1u << bit))
      drives += std::string(drives.empty() ? "" : " ") + char('A' + bit) + ':';
  closeIn(kArrivalWaitMs, "Medium arrived in " + drives);
}

void AutoplayGuard::handedOver() { closeIn(kFirstWaitMs, "Started again"); }

void AutoplayGuard::closeIn(int ms, const std::string& why) {
  tmrClose_.start(plat::scaled(ms));
  log_(why + ", closing in " + std::to_string(ms) + " ms");
}

}  // namespace stobbel
