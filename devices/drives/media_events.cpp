// Turns changes of the drives' media into arrival and removal events by
// comparing each drive's state with the state last seen.
#include "devices/drives/media_events.h"

#include "devices/drives/backends.h"
#include "devices/drives/udev_watch.h"
#include "devices/sim/world.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"

namespace drives {
namespace {

// The slow re-scan, in unscaled milliseconds.
constexpr long long kRescanMs = 2000;

// Drives whose discs come and go: optical drives, and printers seen as drives.
bool reportsMedia(const DriveInfo& drive) {
  return drive.kind == DriveKind::Optical || drive.kind == DriveKind::Printer;
}

}  // namespace

quint32 MediaEvents::unitMask(char letter) {
  letter = plat::upperAscii(letter);
  if (letter < 'A' || letter > 'Z') return 0;
  return quint32{1} << (letter - 'A');
}

MediaEvents::MediaEvents(QObject* parent) : QObject(parent) {
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
    const std::filesystem::path changed = path.toStdString();
    for (const DriveInfo& drive : map_.drives()) {
      if (!drive.simulated()) continue;
      if (drive.folder.parent_path() == changed) {
        check(drive.letter);
        return;
      }
    }
    rescan();  // the world folder itself: world.ini was rewritten
  });
  connect(&rescanTimer_, &QTimer::timeout, this, &MediaEvents::rescan);
  rescanTimer_.start(plat::scaledMs(kRescanMs));
  // The first scan records the states present now: they are the starting
  // point, not events.
  rescan();
  udev_ = std::make_unique<UdevWatch>([this](const std::string& device) { checkDevice(device); });
}

MediaEvents::~MediaEvents() = default;

MediaEvents::Seen MediaEvents::observe(const DriveInfo& drive) const {
  Seen seen;
  if (drive.simulated()) {
    seen.state = detail::simMediaState(drive.letter);
    if (seen.state == MediaState::DiscPresent) {
      seen.identity = detail::simDiscIdentity(drive.letter);
    }
  } else {
    seen.state = detail::mediaStateOf(drive);
  }
  return seen;
}

void MediaEvents::rescan() {
  const bool first = seen_.empty() && map_.drives().empty();
  map_ = DriveMap::load();

  QStringList wanted;
  const std::filesystem::path world = sim::worldFolder();
  if (std::filesystem::is_directory(world)) wanted << QString::fromStdString(world.string());
  for (const DriveInfo& drive : map_.drives()) {
    // A simulated drive's view folder lies in drives/<L>/, the folder whose
    // entries "disc" and "tray-open" change.
    if (drive.simulated()) {
      wanted << QString::fromStdString(drive.folder.parent_path().string());
    }
  }
  const QStringList watched = watcher_.directories();
  for (const QString& path : wanted) {
    if (!watched.contains(path)) watcher_.addPath(path);
  }

  for (const DriveInfo& drive : map_.drives()) {
    if (!reportsMedia(drive)) continue;
    if (first || !seen_.count(drive.letter)) {
      seen_[drive.letter] = observe(drive);
    } else {
      check(drive.letter);
    }
  }
}

void MediaEvents::check(char letter) {
  const DriveInfo* drive = map_.find(letter);
  if (drive == nullptr || !reportsMedia(*drive)) return;
  const Seen now = observe(*drive);
  Seen& before = seen_[letter];
  const bool had = before.state == MediaState::DiscPresent;
  const bool has = now.state == MediaState::DiscPresent;
  const bool swapped = had && has && before.identity != now.identity;
  before = now;
  const quint32 mask = unitMask(letter);
  if ((had && !has) || swapped) {
    emit volumeRemoved(mask);
    emit deviceChange(kDeviceRemoveComplete, mask);
  }
  if ((!had && has) || swapped) {
    emit volumeArrived(mask);
    emit deviceChange(kDeviceArrival, mask);
  }
}

void MediaEvents::checkDevice(const std::string& device) {
  for (const DriveInfo& drive : map_.drives()) {
    if (drive.kind == DriveKind::Optical && !drive.simulated() && !drive.fileDrive() &&
        detail::sameDevice(drive.device, device))
      check(drive.letter);
  }
}

}  // namespace drives
