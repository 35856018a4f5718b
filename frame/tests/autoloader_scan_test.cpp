// The robot tree scan: list, device tables, selection, and odd trees.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "frame/autoloader_list.h"
#include "frame/tests/recording_owner.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"

using namespace frame;
using frametest::RecordingOwner;

namespace {

// Builds robot trees in the registry, scans them with AutoloaderList and checks both the list's
// tables and what the recording owner was told. Robots and their devices are written separately,
// so a test can make the counts disagree with the subkeys. The fixture connects owner and list
// before each test, and tests that scan again change the tree through the keys they kept. The
// expected lists and slots assume that no robots are left from an earlier test.
plat::RegistryKey robotKey(const std::string& id, const std::string& name, std::uint32_t online,
                           std::uint32_t writers, std::uint32_t printers) {
  auto key = *plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                        std::string(suite::kRobotTreeKey) + "\\" + id);
  key.setString({}, name);
  key.setString("Model", "Model " + name);
  key.setString("Style", "Writer-Printer");
  key.setDword("Online", online);
  key.setDword("Writers", writers);
  key.setDword("Printers", printers);
  return key;
}

void addDevice(const plat::RegistryKey& robot, const std::string& sub, const std::string& value) {
  // The device goes under the empty value name, as the robot's name does in its own key.
  robot.createSubkey(sub)->setString({}, value);
}

// QCoreApplication keeps a reference to argc and uses argv for its whole life, so both live at
// file scope.
int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};

}  // namespace

class AutoloaderScan : public ::testing::Test {
 protected:
  // Declared first, so the application exists before the owner and the list and is destroyed after
  // them.
  QCoreApplication app{argc, argv};
  RecordingOwner host;
  AutoloaderList list;
  // Connected before any scan, so the owner records the first one too.
  void SetUp() override { host.watch(list); }
};

TEST_F(AutoloaderScan, ListsOnlineRobotsWithTheirDevices) {
  auto a = robotKey("20240101000000", "Alpha", 1, 2, 1);
  addDevice(a, "Writer2", "F:");  // Writer1 missing: F gets writer number 0
  a.createSubkey("Writer2")->setDword("BluRay", 1);
  addDevice(a, "Printer1", "H:");  // a printer seen as a drive
  auto b = robotKey("20240202000000", "Beta", 1, 0, 1);
  addDevice(b, "Printer1", "Disc Printer 2");
  robotKey("20230303000000", "Offline", 0, 0, 0);

  list.ScanAutoloaders();
  ASSERT_EQ(list.robots.size(), 2u);
  // The offline robot's id sorts first, yet Alpha leads the list: offline robots take no place.
  EXPECT_EQ(list.robots[0].id, "20240101000000");
  EXPECT_EQ(host.names, (std::vector<std::string>{"Alpha", "Beta"}));
  // "H:" is missing here because a printer seen as a drive is not listed as a device; the drive
  // tables below mark it instead.
  EXPECT_EQ(list.devices, (std::vector<std::string>{"F:", "Disc Printer 2"}));
  // The drive tables are indexed by letter, so F is entry 5.
  const WriterSlot& f = list.writers['F' - 'A'];
  EXPECT_TRUE(f.bPresent);
  EXPECT_TRUE(f.bBluRay);
  EXPECT_EQ(f.nWriterNumber, 0);
  EXPECT_STREQ(f.szDrive, "F:");
  EXPECT_STREQ(f.szRegistryPath, "SOFTWARE\\Velmora Systems\\ZRRoboter\\20240101000000\\Writer2");
  EXPECT_TRUE(list.DriveIsOurs['H' - 'A']);
  EXPECT_TRUE(list.WriterPresent['H' - 'A']);
  EXPECT_FALSE(list.writers['H' - 'A'].bPresent);
  EXPECT_STREQ(list.printers[0].szPrinterName, "H:");
  EXPECT_STREQ(list.printers[1].szPrinterName, "Disc Printer 2");
  // Printer slots run across robots: Alpha's printer has slot 0 and Beta's slot 1, which names its
  // robot by id.
  EXPECT_STREQ(list.printers[1].szAutoloaderKey, "20240202000000");
  EXPECT_EQ(host.index, 0);
  EXPECT_TRUE(host.autoloadersEnabled);
  EXPECT_TRUE(host.modelShown);
  EXPECT_EQ(host.changeStarts, 2);
}

TEST_F(AutoloaderScan, SelectionSurvivesRescanAndReportsOffline) {
  robotKey("20240101000000", "Alpha", 1, 0, 0);
  auto b = robotKey("20240202000000", "Beta", 1, 0, 0);
  list.ScanAutoloaders();
  // Entry 1 is Beta; SelectAutoloader then stores its id, which the next scans look for.
  list.chooseAutoloader(1);
  list.SelectAutoloader();
  EXPECT_EQ(list.szSelectedAutoloader, "20240202000000");

  list.ScanAutoloaders();
  EXPECT_EQ(host.index, 1);
  EXPECT_EQ(host.offlineStarts, 0);

  // The selected robot disappears, so this scan must report it offline exactly once.
  b.setDword("Online", 0);
  list.ScanAutoloaders();
  EXPECT_EQ(host.offlineStarts, 1);
  EXPECT_EQ(host.names, (std::vector<std::string>{"Alpha"}));
}

// A printer keeps its slot across scans while it stays in the list, whatever
// comes and goes around it; a new printer takes a slot no printer has held.
TEST_F(AutoloaderScan, PrintersKeepTheirSlotsAcrossScans) {
  auto a = robotKey("20240101000000", "Alpha", 1, 0, 1);
  addDevice(a, "Printer1", "H:");
  auto b = robotKey("20240202000000", "Beta", 1, 0, 1);
  addDevice(b, "Printer1", "Disc Printer 2");
  // Looks only at slots in use, so a name left in a released slot does not count; -1 means not
  // found.
  const auto slotOf = [&](const std::string& name) {
    for (std::size_t i = 0; i < list.printers.size(); ++i)
      if (list.printers[i].bUsed && name == list.printers[i].szPrinterName) return int(i);
    return -1;
  };
  list.ScanAutoloaders();
  EXPECT_EQ(slotOf("H:"), 0);
  EXPECT_EQ(slotOf("Disc Printer 2"), 1);

  a.setDword("Online", 0);
  list.ScanAutoloaders();
  EXPECT_EQ(slotOf("H:"), -1);
  // Slot 0 is now unused, but Beta's printer must not move up into it.
  EXPECT_EQ(slotOf("Disc Printer 2"), 1);

  auto c = robotKey("20230303000000", "Gamma", 1, 0, 1);  // listed before Beta
  addDevice(c, "Printer1", "Disc Printer 3");
  list.ScanAutoloaders();
  EXPECT_EQ(slotOf("Disc Printer 2"), 1);
  // Slot 0 is free but was held by "H:", so the new printer gets 2.
  EXPECT_EQ(slotOf("Disc Printer 3"), 2);

  a.setDword("Online", 1);
  b.createSubkey("Printer1")->setString({}, "Disc Printer 2b");  // renamed, same printer
  list.ScanAutoloaders();
  // Alpha's printer returns to slot 0, which was kept from Gamma's printer for this case.
  EXPECT_EQ(slotOf("H:"), 0);
  EXPECT_EQ(slotOf("Disc Printer 2b"), 1);
  EXPECT_EQ(slotOf("Disc Printer 3"), 2);
  EXPECT_STREQ(list.printers[2].szAutoloaderKey, "20230303000000");
}

TEST_F(AutoloaderScan, NoRobotsAndNoTree) {
  // No tree: the owner's list is left as it was.
  host.names = {"old"};
  list.ScanAutoloaders();
  EXPECT_EQ(host.names, std::vector<std::string>{"old"});
  // A tree with nothing online: the one disabled "no autoloader" entry.
  robotKey("20240101000000", "Alpha", 0, 0, 0);
  // The tree now exists, though its only robot is offline, so this scan does replace the owner's
  // list.
  list.ScanAutoloaders();
  EXPECT_EQ(host.names, std::vector<std::string>{"No Autoloder Online"});
  EXPECT_FALSE(host.autoloadersEnabled);
  EXPECT_FALSE(host.modelShown);
}

TEST_F(AutoloaderScan, OddTreesGiveDefaultsNeverACrash) {
  // Counts that are text, absurd, or larger than the subkeys; odd drive values.
  auto a = robotKey("20240101000000", "Alpha", 1, 0, 0);
  // Replaces the number 0 with text, so the E: writer below must stay unlisted.
  a.setString("Writers", "two");
  addDevice(a, "Writer1", "E:");
  // The counts are the largest 32-bit value, so the scan must end by its own limits and not by the
  // count.
  auto b = robotKey("20240202000000", std::string(400, 'N'), 1, 0xFFFFFFFF, 0xFFFFFFFF);
  addDevice(b, "Writer1", "1:");
  addDevice(b, "Writer2", "");
  addDevice(b, "Writer3", "G:");
  b.createSubkey("Writer3")->setString("BluRay", "yes");
  for (int i = 1; i <= 27; ++i) {
    std::string number = std::to_string(i);
    std::string printerName = "P";
    printerName += number;
    addDevice(b, "Printer" + number, printerName);
  }
  // A 60-character id leaves the robot out although it is online.
  robotKey(std::string(60, '7'), "TooLongId", 1, 0, 0);
  auto c = robotKey("20240303000000", "Gamma", 1, 0, 0);
  c.setString("Online", "1");  // not a number: offline

  list.ScanAutoloaders();
  // Alpha and Beta remain; the robot with the long id and Gamma are left out.
  ASSERT_EQ(list.robots.size(), 2u);
  EXPECT_TRUE(list.robots[0].writers.empty());  // "Writers" text reads as 0
  EXPECT_FALSE(list.writers['E' - 'A'].bPresent);
  EXPECT_EQ(list.robots[1].callName.size(), 255u);
  // "1:" and the empty value name no drive but still count as writer entries.
  EXPECT_EQ(list.robots[1].writers.size(), 3u);
  EXPECT_TRUE(list.writers['G' - 'A'].bPresent);
  EXPECT_FALSE(list.writers['G' - 'A'].bBluRay);
  // G: is the third entry, so counting from 0 gives 2; a missing subkey, as in the first test,
  // takes no number.
  EXPECT_EQ(list.writers['G' - 'A'].nWriterNumber, 2);
  // 26 printer entries at most: the 27th gets none.
  EXPECT_EQ(list.robots[1].printers.size(), 26u);
  // Alpha has no printers, so Beta's 26 fill slots 0 to 25.
  EXPECT_STREQ(list.printers[25].szPrinterName, "P26");
  // The 400-character name is cut twice: to 255 characters in callName and to 63 in the info
  // record.
  EXPECT_STREQ(plat::fieldText(list.robots[1].info.szCallName).c_str(),
               std::string(63, 'N').c_str());
}
