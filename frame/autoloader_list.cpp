// The robots-manager "Check", the robot tree scan and the selection (see
// autoloader_list.h).
#include "frame/autoloader_list.h"

#include <algorithm>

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

AutoloaderList::AutoloaderList(QObject* parent) : QObject(parent) {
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
  std::string why = "no robots manager is installed";
  bool started = false;
  if (!harnelPath_.empty()) {
    const auto result = plat::startProgram(harnelPath_, {"--caller", caption_, "--action", "Check"},
                                           plat::Show::Hidden);
    started = result.started;
    why = harnelPath_.string() + ": " + result.error;
  }
  emit checkStarted(started);
  if (!started) emit checkFailed(QString::fromStdString(why));
}

void AutoloaderList::clearScan() {
  robots.clear();
  devices.clear();
  deviceIndex = -1;
  for (int i = 0; i < kDriveLetters; ++i) {
    WriterPresent[i] = false;
    DriveIsOurs[i] = false;
    printers[i].bUsed = false;
    writers[i].bPresent = false;
  }
}

// The robot's writers: each that opens fills the slot of its drive letter.
void AutoloaderList::scanWriters(const plat::RegistryKey& robot, RobotNode& node,
                                 const std::string& robotPath) {
  const std::uint32_t writerCount = robot.getDword("Writers").value_or(0);
  node.info.nWriters = static_cast<std::int32_t>(std::min<std::uint32_t>(writerCount, INT32_MAX));
  int writerNumber = 0;
  for (std::uint32_t n = 1; n <= std::min(writerCount, kMaxDevices); ++n) {
    const std::string name = plat::numbered("Writer", n);
    const auto writer = robot.openSubkey(name);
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
      plat::copyToField(slot.szAutoloaderKey, node.id);
      DriveIsOurs[index] = true;
      WriterPresent[index] = true;
    }
    ++writerNumber;
  }
}

// The robot's printers (their slots are handed out once every robot has been
// read); a printer seen as a drive ("X:") marks its letter as one of the
// robots'.
void AutoloaderList::scanPrinters(const plat::RegistryKey& robot, RobotNode& node) {
  const std::uint32_t printerCount = robot.getDword("Printers").value_or(0);
  node.info.nPrinters = static_cast<std::int32_t>(std::min<std::uint32_t>(printerCount, INT32_MAX));
  for (std::uint32_t n = 1; n <= std::min(printerCount, kMaxDevices); ++n) {
    const std::string name = plat::numbered("Printer", n);
    const auto printer = robot.openSubkey(name);
    if (!printer) continue;
    const std::string printerName = cut(printer->getString(), 128);
    node.printers.emplace_back(name, printerName);
    if (printerName.size() >= 2 && printerName[1] == ':') {
      const int index = letterIndex(printerName[0]);
      if (index >= 0) {
        WriterPresent[index] = true;
        DriveIsOurs[index] = true;
      }
    }
  }
}

void AutoloaderList::scanRobot(const plat::RegistryKey& robot, const std::string& id) {
  RobotNode node;
  node.id = id;
  node.callName = cut(robot.getString(), 256);
  node.model = cut(robot.getString("Model"), 256);
  node.style = cut(robot.getString("Style"), 64);
  const std::string robotPath = std::string(suite::kRobotTreeKey) + "\\" + id;
  scanWriters(robot, node, robotPath);
  scanPrinters(robot, node);
  // cbxDevices: the robot's first device, a writer's drive before a printer.
  if (!node.writers.empty())
    devices.push_back(node.writers.front().second);
  else if (!node.printers.empty())
    devices.push_back(node.printers.front().second);
  plat::copyToField(node.info.szCallName, node.callName);
  plat::copyToField(node.info.szModel, node.model);
  plat::copyToField(node.info.szAutoloaderKey, id);
  plat::copyToField(node.info.szStyle, node.style);
  robots.push_back(std::move(node));
}

void AutoloaderList::ScanAutoloaders(bool /*show*/, int /*listMode*/) {
  // 1. Clear the list and the scan-owned marks.
  clearScan();
  // 2. The robot tree; without it the owner's list is left as it was.
  const auto tree = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  if (!tree) return;
  // 3. The online robots, and the selection's place among them.
  bool selectionFound = false;
  int selectionIndex = 0;
  for (const std::string& id : tree->subkeyNames()) {
    if (id.size() > kMaxRobotId) continue;
    const auto robot = tree->openSubkey(id);
    if (!robot || robot->getDword("Online").value_or(0) == 0) continue;
    if (!szSelectedAutoloader.empty()) {
      if (szSelectedAutoloader == id) selectionFound = true;
      if (!selectionFound) ++selectionIndex;
    }
    scanRobot(*robot, id);
  }
  if (!devices.empty()) deviceIndex = 0;
  assignPrinterSlots();
  listScan(selectionFound, selectionIndex);
}

// A printer keeps the slot it had while it stays in the list (an engine's
// state for that slot stays its own); a printer new to the list takes the
// first slot that no printer has held, else the first one whose printer has
// gone. With all 26 slots taken a printer gets none.
void AutoloaderList::assignPrinterSlots() {
  struct Found {
    std::string path, name, robotId;
  };
  std::vector<Found> found;
  for (const RobotNode& node : robots)
    for (const auto& [key, name] : node.printers)
      found.push_back(
          {std::string(suite::kRobotTreeKey) + "\\" + node.id + "\\" + key, name, node.id});
  std::vector<const Found*> newcomers;
  for (const Found& printer : found) {
    auto kept = std::find_if(printers.begin(), printers.end(), [&](const PrinterSlot& slot) {
      return !slot.bUsed && printer.path == slot.szRegistryPath;
    });
    if (kept == printers.end()) {
      newcomers.push_back(&printer);
      continue;
    }
    kept->bUsed = true;
    plat::copyToField(kept->szPrinterName, printer.name);
  }
  for (const Found* printer : newcomers) {
    auto slot = std::find_if(printers.begin(), printers.end(), [](const PrinterSlot& s) {
      return !s.bUsed && s.szRegistryPath[0] == '\0';
    });
    if (slot == printers.end())
      slot = std::find_if(printers.begin(), printers.end(),
                          [](const PrinterSlot& s) { return !s.bUsed; });
    if (slot == printers.end()) break;
    slot->bUsed = true;
    plat::copyToField(slot->szRegistryPath, printer->path);
    plat::copyToField(slot->szPrinterName, printer->name);
    plat::copyToField(slot->szAutoloaderKey, printer->robotId);
  }
}

// Steps 4 to 8: the owner's combo box, the selection, the scan display.
void AutoloaderList::listScan(bool selectionFound, int selectionIndex) {
  // 4. The owner's combo box.
  std::vector<std::string> names;
  for (const RobotNode& node : robots) {
    names.push_back(node.callName);
    suite::ProgramLog("Find autoloader [" + node.callName + "]");
  }
  const bool anyOnline = !names.empty();
  listNames(std::move(names));
  // 5.
  emit autoloadersChanged();
  // 6.
  if (selectionFound) {
    chooseIndex(selectionIndex);
  } else if (!szSelectedAutoloader.empty()) {
    emit selectedAutoloaderOffline();
    return;
  }
  // 7.
  emit scanShown();
  // 8.
  if (anyOnline) {
    emit autoloadersEnabled(true);
    chooseIndex(selectionIndex);
    emit autoloadersChanged();
    emit modelLabelShown(true);
  } else {
    emit modelLabelShown(false);
    emit autoloadersEnabled(false);
    listNames({noAutoloaderText});
    chooseIndex(0);
  }
}

void AutoloaderList::listNames(std::vector<std::string> names) {
  autoloaderNames_ = std::move(names);
  autoloaderIndex_ = -1;
  emit autoloaderNamesListed(autoloaderNames_);
}

void AutoloaderList::chooseIndex(int index) {
  autoloaderIndex_ = index;
  emit autoloaderIndexChosen(index);
}

void AutoloaderList::SelectAutoloader(bool /*byName*/, const std::string& /*name*/) {
  const int index = autoloaderIndex_;
  if (index < 0 || index >= static_cast<int>(robots.size())) return;
  szSelectedAutoloader = std::string(plat::cutUtf8(robots[std::size_t(index)].id, 127));
  emit monitorText(QString::fromStdString(szSelectedAutoloader));
}

}  // namespace frame
