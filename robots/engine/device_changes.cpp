// Device changes and reconnects of the robots manager (see device_changes.h).
#include "robots/engine/device_changes.h"

#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "robots/engine/answers.h"
#include "robots/engine/targets.h"

namespace robots {
namespace {

constexpr unsigned kArrival = 0x8000;
constexpr unsigned kRemoveComplete = 0x8004;

std::string changeLine(unsigned event, std::uint32_t mask, const std::string& what) {
  return plat::format("OnDeviceChange wParam = 0x%X, lParam = 0x%X -- ", event,
                      static_cast<unsigned>(mask)) +
         what;
}

std::string rootPath(char letter) { return std::string("[") + letter + ":\\]"; }

}  // namespace

// The lowest set bit from 0 to 25 wins: a mask of 0x18 (bits 3 and 4) gives 'D'. A mask of 0, or
// one with higher bits only, gives 0, which callers test as false.
char firstLetter(std::uint32_t unitMask) {
  for (int bit = 0; bit < 26; ++bit) {
    if (unitMask & (1u << bit)) return static_cast<char>('A' + bit);
  }
  return 0;
}

DeviceChanges::DeviceChanges(RobotShared& shared, std::function<void()> wakeRobotThread,
                             LogSink log, QObject* parent)
    : QObject(parent), shared_(shared), wake_(std::move(wakeRobotThread)), log_(std::move(log)) {
  tmrConnect_.setInterval(plat::scaled(1000));
  // Single shot, so a countdown goes on only because tmrConnectTimer starts the timer again after
  // each tick.
  tmrConnect_.setSingleShot(true);
  connect(&tmrConnect_, &QTimer::timeout, this, &DeviceChanges::tmrConnectTimer);
}

// Unlike a removal, an arrival restarts the full countdown even when a reconnect is already
// pending.
void DeviceChanges::robotArrived() {
  shared_.bReconnectPending = true;
  nConnectCountdown_ = 10;
  nVolumeArrivals_ = 0;
  tmrConnect_.start();
  log_(changeLine(kArrival, 0, "Autoloader online"));
}

void DeviceChanges::robotRemoved() {
  // A pending reconnect keeps its own countdown, so a removal neither shortens nor restarts it,
  // and is not logged.
  if (shared_.bReconnectPending) return;
  shared_.bReconnectPending = true;
  nConnectCountdown_ = 1;
  nVolumeArrivals_ = 0;
  tmrConnect_.start();
  log_(changeLine(kRemoveComplete, 0, "Autoloader offline"));
}

void DeviceChanges::volumeArrived(std::uint32_t unitMask) {
  ++nVolumeArrivals_;
  // This changes only the countdown and starts no timer, so it matters while a reconnect is
  // pending. The first volume since the counter was reset leaves two counting ticks, and later
  // ones let the next tick try the connect.
  nConnectCountdown_ = nVolumeArrivals_ == 1 ? 2 : 0;
  if (const char letter = firstLetter(unitMask)) {
    log_(changeLine(kArrival, unitMask, rootPath(letter)));
  }
}

void DeviceChanges::volumeRemoved(std::uint32_t unitMask, bool stillOptical) {
  const char letter = firstLetter(unitMask);
  if (!letter) return;
  if (stillOptical) {
    log_(changeLine(kRemoveComplete, unitMask, rootPath(letter) + " ejected"));
    return;
  }
  bool ours = false;
  {
    // The lock covers only the table lookup and is released before logging.
    std::lock_guard lock(shared_.tablesMutex);
    ours = usesDriveLetter(shared_.tables, letter);
  }
  if (ours && !shared_.bReconnectPending) {
    shared_.bReconnectPending = true;
    tmrConnect_.start();
    log_("CDROM in autoloader offline");
  }
  log_(changeLine(kRemoveComplete, unitMask, rootPath(letter) + " offline"));
}

void DeviceChanges::tmrConnectTimer() {
  if (nConnectCountdown_ > 0) {
    --nConnectCountdown_;
    tmrConnect_.start();
    return;
  }
  int idle = kIdle;
  // The exchange claims the robot thread in one step: kConnect is stored only if the state is
  // still kIdle, so a running action's state is never overwritten. On failure the countdown stays
  // 0 and the claim is tried again at each tick.
  if (!shared_.nStateCode.compare_exchange_strong(idle, kConnect)) {
    tmrConnect_.start();  // an action runs: it answers first
    return;
  }
  log_("\n================================================\nStarting connect to robots ...");
  // Woken only after kConnect is stored, so the thread finds the new state.
  wake_();
}

void DeviceChanges::retryConnect() {
  if (stopped_ || shared_.bReconnectPending) return;
  shared_.bReconnectPending = true;
  nConnectCountdown_ = kRetryTicks;
  // Cleared so that the next volume counts as the first and sets the countdown to 2.
  nVolumeArrivals_ = 0;
  tmrConnect_.start();
  log_("Connect failed: the robots are looked for again in " + std::to_string(kRetryTicks) +
       " seconds");
}

void DeviceChanges::stop() {
  // The flag makes a later retryConnect return before it can start the timer again.
  stopped_ = true;
  tmrConnect_.stop();
}

}  // namespace robots
