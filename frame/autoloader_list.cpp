// The robots-manager "Check", the robot tree scan and the selection (see
// autoloader_list.h).
#include "frame/autoloader_list.h"

#include "frame/host.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "platform/registry/registry.h"
#include "suite/day_log.h"
#include "suite/registry_keys.h"

namespace frame {
namespace {

// Robot ids up to 39 bytes fit the records' 40-byte id fields (a robot whose
// memory cannot hold an id is named "<model> [E]", cut to 39); a longer
// subkey is not a robot of ours and is skipped.
constexpr std::size_t kMaxRobotId = 39;
// No robot has more writers or printers than there are drive letters; a
// larger count in the tree is read as 26.
constexpr std::uint32_t kMaxDevices = kDriveLetters;

std::string cut(std::optional<std::string> value, std::size_t room) {
  if (!value) return {};
  std::string text(plat::cutUtf8(*value, room - 1));
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

}  // namespace

AutoloaderList::AutoloaderList(FrameHost& host, QObject* parent) : QObject(parent), host_(host) {
  tmrCheckRobot.setSingleShot(true);
  tmrCheckRobot.setInterval(plat::scaledMs(10));
  connect(&tmrCheckRobot, &QTimer::timeout, this, &AutoloaderList::tmrCheckRobotTimer);
}

int AutoloaderList::letterIndex(char letter) {
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  return -1;
}

void AutoloaderList::armCheck(int ms) {
  tmrCheckRobot.setInterval(plat::scaledMs(ms));
  tmrCheckRobot.start();
}

void AutoloaderList::tmrCheckRobotTimer() {
  tmrCheckRobot.stop();
  tmrCheckRobot.setInterval(plat::scaledMs(10));
  szCheckTarget.clear();
  bCheckRequested = true;
  bool started = false;
  if (!harnelPath_.empty()) {
    const auto result = plat::startProgram(harnelPath_, {"--caller", caption_, "--action", "Check"},
                                           plat::Show::Hidden);
    started = result.started;
    if (!started) suite::ProgramLog("Start of robots manager failed: " + result.error);
  }
  emit checkStarted(started);
}

void AutoloaderList::ScanAutoloaders(bool /*show*/, int /*listMode*/) {
  // 1. Clear the list and the scan-owned marks.
  robots.clear();
  devices.clear();
  deviceIndex = -1;
  for (int i = 0; i < kDriveLetters; ++i) {
    WriterPresent[i] = false;
    DriveIsOurs[i] = false;
    printers[i].bUsed = false;
    writers[i].bPresent = false;
  }

  // 2. The robot tree; without it the host's list is left as it was.
  const auto tree = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  if (!tree) return;

  bool selectionFound = false;
  int selectionIndex = 0;
  for (const std::string& id : tree->subkeyNames()) {
    if (id.size() > kMaxRobotId) continue;
    const auto robot = tree->openSubkey(id);
    if (!robot || robot->getDword("Online").value_or(0) == 0) continue;

    RobotNode node;
    node.id = id;
    if (!szSelectedAutoloader.empty()) {
      if (szSelectedAutoloader == id) selectionFound = true;
      if (!selectionFound) ++selectionIndex;
    }
    node.callName = cut(robot->getString(), 256);
    node.model = cut(robot->getString("Model"), 256);
    node.style = cut(robot->getString("Style"), 64);
    const std::string robotPath = std::string(suite::kRobotTreeKey) + "\\" + id;
    bool haveDevice = false;

    const std::uint32_t writerCount = robot->getDword("Writers").value_or(0);
    int writerNumber = 0;
    for (std::uint32_t n = 1; n <= std::min(writerCount, kMaxDevices); ++n) {
      const std::string name = "Writer" + std::to_string(n);
      const auto writer = robot->openSubkey(name);
      if (!writer) continue;
      const std::string drive = cut(writer->getString(), 128);
      node.writers.emplace_back(name, drive);
      const int index = drive.empty() ? -1 : letterIndex(drive[0]);
      if (index >= 0 && drive[0] >= 'A' && drive[0] <= 'Z') {
        WriterSlot& slot = writers[index];
        plat::copyToField(slot.szRegistryPath, robotPath + "\\" + name);
        plat::copyToField(slot.szDrive, drive);
        slot.nWriterNumber = writerNumber;
        slot.bPresent = true;
        slot.bBluRay = writer->getDword("BluRay").value_or(0) != 0;
        plat::copyToField(slot.szAutoloaderKey, id);
        DriveIsOurs[index] = true;
        WriterPresent[index] = true;
      }
      ++writerNumber;
      if (!haveDevice) {
        devices.push_back(drive);
        haveDevice = true;
      }
    }

    const std::uint32_t printerCount = robot->getDword("Printers").value_or(0);
    for (std::uint32_t n = 1; n <= std::min(printerCount, kMaxDevices); ++n) {
      const std::string name = "Printer" + std::to_string(n);
      const auto printer = robot->openSubkey(name);
      if (!printer) continue;
      const std::string printerName = cut(printer->getString(), 128);
      node.printers.emplace_back(name, printerName);
      for (PrinterSlot& slot : printers) {
        if (slot.bUsed) continue;
        slot.bUsed = true;
        plat::copyToField(slot.szRegistryPath, robotPath + "\\" + name);
        plat::copyToField(slot.szPrinterName, printerName);
        plat::copyToField(slot.szAutoloaderKey, id);
        break;
      }
      if (printerName.size() >= 2 && printerName[1] == ':') {
        const int index = letterIndex(printerName[0]);
        if (index >= 0) {
          WriterPresent[index] = true;
          DriveIsOurs[index] = true;
        }
      }
      if (!haveDevice) {
        devices.push_back(printerName);
        haveDevice = true;
      }
    }

    plat::copyToField(node.info.szCallName, node.callName);
    plat::copyToField(node.info.szModel, node.model);
    plat::copyToField(node.info.szAutoloaderKey, id);
    plat::copyToField(node.info.szStyle, node.style);
    node.info.nWriters = static_cast<std::int32_t>(std::min<std::uint32_t>(writerCount, INT32_MAX));
    node.info.nPrinters =
        static_cast<std::int32_t>(std::min<std::uint32_t>(printerCount, INT32_MAX));
    robots.push_back(std::move(node));
  }
  if (!devices.empty()) deviceIndex = 0;

  // 4. The host's combo box.
  std::vector<std::string> names;
  for (const RobotNode& node : robots) {
    names.push_back(node.callName);
    suite::ProgramLog("Find autoloader [" + node.callName + "]");
  }
  host_.setAutoloaderNames(names);
  // 5.
  host_.startAutoloadersChange();
  // 6.
  if (selectionFound) {
    host_.selectAutoloaderIndex(selectionIndex);
  } else if (!szSelectedAutoloader.empty()) {
    host_.startAutoloaderOffline();
    return;
  }
  // 7.
  emit scanShown();
  // 8.
  if (!names.empty()) {
    host_.enableAutoloaders(true);
    host_.selectAutoloaderIndex(selectionIndex);
    host_.startAutoloadersChange();
    host_.showModelLabel(true);
  } else {
    host_.showModelLabel(false);
    host_.enableAutoloaders(false);
    host_.setAutoloaderNames({noAutoloaderText});
    host_.selectAutoloaderIndex(0);
  }
}

void AutoloaderList::SelectAutoloader(bool /*byName*/, const std::string& /*name*/) {
  const int index = host_.autoloaderIndex();
  if (index < 0 || index >= static_cast<int>(robots.size())) return;
  szSelectedAutoloader = std::string(plat::cutUtf8(robots[std::size_t(index)].id, 127));
  emit monitorText(QString::fromStdString(szSelectedAutoloader));
}

}  // namespace frame
