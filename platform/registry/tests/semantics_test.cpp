// Key and value semantics of the registry: case, order, default value,
// parents, deletion, types, roots and names that are not plain text.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/text.h"
#include "platform/registry/registry.h"

using plat::RegistryKey;
using plat::RegRoot;
using plat::RegType;

namespace {

// Drives RegistryKey directly and reads the results back through it, to pin down how names,
// values, handles and roots behave. Tests start from make, which creates the key at a path, under
// the current user's root unless told otherwise, and records the registry's own reason if that
// fails. They then write through the returned key and check spelling, order, bytes and types.
// Where the reason for a failure matters, plat::registryError is read straight after the failing
// call, because it takes no key and cannot be asked about an earlier one.
RegistryKey make(std::string_view path, RegRoot root = RegRoot::CurrentUser) {
  auto key = RegistryKey::create(root, path);
  EXPECT_TRUE(key) << plat::registryError();
  return *key;
}

}  // namespace

TEST(RegistrySemantics, NamesMatchWithoutCaseAndKeepTheirFirstCase) {
  // The two paths differ only in case, apart from the added Robot1. If case counted, the second
  // call would build a tree of its own, and opening by a third spelling below would find nothing.
  make("SOFTWARE\\Velmora Systems\\ZRRoboter");
  make("software\\VELMORA SYSTEMS\\zrroboter\\Robot1");  // same keys, new subkey

  const auto maker = RegistryKey::open(RegRoot::CurrentUser, "Software\\velmora systems");
  ASSERT_TRUE(maker);
  EXPECT_EQ(maker->subkeyNames(), std::vector<std::string>{"ZRRoboter"});
  const auto tree = maker->openSubkey("ZRROBOTER");
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->subkeyNames(), std::vector<std::string>{"Robot1"});

  ASSERT_TRUE(tree->setString("Robot Report", "Wait"));
  // This write lands in the value made one line earlier: one name is listed, in its first
  // spelling, with the newer text.
  ASSERT_TRUE(tree->setString("ROBOT REPORT", "Ready"));
  EXPECT_EQ(tree->valueNames(), std::vector<std::string>{"Robot Report"});
  EXPECT_EQ(tree->getString("robot report"), "Ready");

  // Only ASCII letters fold: other bytes of UTF-8 names compare exactly.
  ASSERT_TRUE(tree->setString("\xC3\xA9t\xC3\xA9", "lower"));
  // C3 A9 and C3 89 are the small and the capital e with an acute accent, so these must stay two
  // values. The reads below change only the case of the ASCII t between them, which must not
  // matter.
  ASSERT_TRUE(tree->setString("\xC3\x89T\xC3\x89", "upper"));
  EXPECT_EQ(tree->getString("\xC3\xA9T\xC3\xA9"), "lower");
  EXPECT_EQ(tree->getString("\xC3\x89t\xC3\x89"), "upper");
}

TEST(RegistrySemantics, CreateMakesMissingParentsAndPathsTolerateStrayBackslashes) {
  // The leading, the doubled and the trailing backslash would each make an empty part. Those are
  // dropped, so path() gives the plain form. Only the last key is asked for; the loop below checks
  // that keys above it came into being too.
  const auto key = make("\\SOFTWARE\\\\Velmora Systems\\Orvane Pro3\\Applications\\Burn Data\\");
  EXPECT_EQ(key.path(), "SOFTWARE\\Velmora Systems\\Orvane Pro3\\Applications\\Burn Data");
  for (const char* path : {"SOFTWARE", "SOFTWARE\\Velmora Systems\\Orvane Pro3",
                           "SOFTWARE\\Velmora Systems\\Orvane Pro3\\Applications\\Burn Data"}) {
    EXPECT_TRUE(RegistryKey::exists(RegRoot::CurrentUser, path)) << path;
  }
  EXPECT_FALSE(RegistryKey::open(RegRoot::CurrentUser, "SOFTWARE\\Missing"));
  EXPECT_FALSE(plat::registryError().empty());

  // Opening never creates.
  EXPECT_FALSE(RegistryKey::exists(RegRoot::CurrentUser, "SOFTWARE\\Missing"));
}

TEST(RegistrySemantics, SubkeysAndValuesEnumerateInRegistryOrder) {
  const auto key = make("Order");
  // Each name is used for a subkey and for a value, so both lists are held to one order. '_' shows
  // which way letters fold: against lower-case letters (from 0x61) it would come first, against
  // upper-case ones it comes last. "Writer10" precedes "Writer2" because '1' is less than '2';
  // digits are not read as numbers.
  for (const char* name : {"b", "Writer2", "_x", "A", "Writer10", "c", "a1", "Z"}) {
    ASSERT_TRUE(key.createSubkey(name));
    ASSERT_TRUE(key.setDword(name, 1));
  }
  // Upper-cased byte order: '_' (0x5F) after 'Z', "Writer10" before "Writer2".
  const std::vector<std::string> expected{"A", "a1", "b", "c", "Writer10", "Writer2", "Z", "_x"};
  EXPECT_EQ(key.subkeyNames(), expected);
  EXPECT_EQ(key.valueNames(), expected);
}

TEST(RegistrySemantics, DefaultValueIsTheEmptyName) {
  const auto key = make("SOFTWARE\\Velmora Systems\\Corvath");
  // A new key has no default value, and the read gives nothing rather than an empty text.
  EXPECT_FALSE(key.getString());
  ASSERT_TRUE(key.setString("", "/opt/velmora/Corvath"));
  ASSERT_TRUE(key.setString("Other", "x"));
  EXPECT_EQ(key.getString(), "/opt/velmora/Corvath");
  // The empty name is listed like any other and sorts before the rest.
  EXPECT_EQ(key.valueNames(), (std::vector<std::string>{"", "Other"}));
  ASSERT_TRUE(key.deleteValue(""));
  EXPECT_FALSE(key.getString(""));
  EXPECT_EQ(key.getString("Other"), "x");
}

TEST(RegistrySemantics, ValuesKeepTheirTypeAndBytes) {
  const auto key = make("Types");
  // The length is passed because the literal starts with a zero byte: without it the string would
  // end there and be empty.
  const std::string binary("\x00\xff\x01\x00\x80", 5);
  const std::string text = "E:\\ Drive \xC3\xA4 " + std::string(300, 'x');  // longer than 260
  ASSERT_TRUE(key.setString("Text", text));
  ASSERT_TRUE(key.setString("Empty", ""));
  // The largest DWORD would come back wrong if it passed through a signed or narrower type, and
  // the zero below must not be taken for a missing value.
  ASSERT_TRUE(key.setDword("Max", 0xFFFFFFFFu));
  ASSERT_TRUE(key.setDword("Zero", 0));
  ASSERT_TRUE(key.setBinary("Bytes", binary));

  EXPECT_EQ(key.getString("Text"), text);
  EXPECT_EQ(key.getString("Empty"), "");  // present and empty, unlike a missing value
  EXPECT_FALSE(key.getString("Missing"));
  EXPECT_EQ(key.getDword("Max"), 0xFFFFFFFFu);
  EXPECT_EQ(key.getDword("Zero"), 0u);
  EXPECT_EQ(key.getBinary("Bytes"), binary);
  const auto raw = key.getValue("Max");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->type, RegType::Dword);
  // All four bytes are equal, so this checks the stored size but does not depend on the byte
  // order.
  EXPECT_EQ(raw->data, std::string(4, '\xff'));

  // A typed read of another type gives nothing, and says why.
  EXPECT_FALSE(key.getDword("Text"));
  EXPECT_EQ(plat::registryError(), "the value Text is not a DWORD");
  EXPECT_FALSE(key.getString("Max"));
  EXPECT_EQ(plat::registryError(), "the value Max is not text");
  EXPECT_FALSE(key.getBinary("Text"));
  EXPECT_EQ(plat::registryError(), "the value Text is not binary");
  EXPECT_FALSE(key.getString("Bytes"));

  // A write replaces a value of another type.
  ASSERT_TRUE(key.setDword("Text", 7));
  EXPECT_EQ(key.getDword("Text"), 7u);
  EXPECT_FALSE(key.getString("Text"));

  // A DWORD must be exactly 4 bytes.
  EXPECT_FALSE(key.setValue("Bad", plat::RegValue{RegType::Dword, "123"}));
  // "123" is three bytes. The refused write must leave no value behind, not even a partial one.
  EXPECT_FALSE(key.getValue("Bad"));
}

TEST(RegistrySemantics, DeletingKeysAndTrees) {
  const auto robot = make("SOFTWARE\\Velmora Systems\\ZRRoboter\\20240101120000");
  ASSERT_TRUE(robot.setDword("Online", 1));
  const auto writer = *robot.createSubkey("Writer1");
  ASSERT_TRUE(writer.setString("", "E:"));
  // One call makes both levels: Deep is created on the way to Deeper.
  ASSERT_TRUE(robot.createSubkey("Writer1\\Deep\\Deeper"));

  // A key with subkeys is not deleted alone.
  EXPECT_FALSE(RegistryKey::deleteKey(RegRoot::CurrentUser,
                                      "SOFTWARE\\Velmora Systems\\ZRRoboter\\20240101120000"));
  // Writer1 still has Deep below it and is refused; Deeper has nothing below it and can go. Case
  // does not matter here either.
  EXPECT_FALSE(robot.deleteSubkey("writer1"));
  EXPECT_TRUE(robot.deleteSubkey("WRITER1\\deep\\deeper"));
  EXPECT_FALSE(robot.deleteSubkey("Writer1\\Deep\\Deeper"));  // already gone

  EXPECT_TRUE(
      RegistryKey::deleteTree(RegRoot::CurrentUser, "software\\velmora systems\\zrroboter"));
  EXPECT_FALSE(RegistryKey::exists(RegRoot::CurrentUser, "SOFTWARE\\Velmora Systems\\ZRRoboter"));
  // Deleting a tree takes the named key and what is below it, but not its parent.
  EXPECT_TRUE(RegistryKey::exists(RegRoot::CurrentUser, "SOFTWARE\\Velmora Systems"));

  // Handles of deleted keys fail, even after the same path is created again.
  EXPECT_FALSE(robot.exists());
  // A handle stands for the key it was obtained for, not for the path. These calls come before the
  // path is created again, to show that a write or a new subkey does not bring the old key back.
  EXPECT_FALSE(writer.setString("Status", "Empty"));
  EXPECT_FALSE(robot.createSubkey("Writer2"));
  const auto again = make("SOFTWARE\\Velmora Systems\\ZRRoboter\\20240101120000");
  EXPECT_FALSE(robot.getDword("Online"));  // the old handle does not see the new key
  EXPECT_FALSE(again.getDword("Online"));  // and the new key starts empty
  EXPECT_TRUE(again.subkeyNames().empty());

  // The roots themselves cannot be deleted.
  EXPECT_FALSE(RegistryKey::deleteTree(RegRoot::CurrentUser, ""));
  // Two backslashes hold no name, so this path means the root just as the empty one does.
  EXPECT_FALSE(RegistryKey::deleteKey(RegRoot::LocalMachine, "\\\\"));
  EXPECT_FALSE(again.deleteValue("Never written"));
}

TEST(RegistrySemantics, TheTwoRootsAreSeparate) {
  const auto machine = make("SYSTEM\\MountedDevices", RegRoot::LocalMachine);
  // A value name is not split at backslashes, so this is one value of MountedDevices and not a
  // path below it.
  ASSERT_TRUE(machine.setBinary("\\DosDevices\\E:", "_??_USBSTOR#CdRom&Ven_X&Prod_Y"));
  EXPECT_FALSE(RegistryKey::exists(RegRoot::CurrentUser, "SYSTEM\\MountedDevices"));
  const auto reopened = RegistryKey::open(RegRoot::LocalMachine, "system\\mounteddevices");
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->root(), RegRoot::LocalMachine);
  EXPECT_EQ(reopened->getBinary("\\dosdevices\\e:"), "_??_USBSTOR#CdRom&Ven_X&Prod_Y");
}

TEST(RegistrySemantics, NamesWithUnusualBytes) {
  const auto key = make("Names");
  // Any byte but zero is a name: control bytes, invalid UTF-8, quotes, SQL.
  const std::vector<std::string> names{"\x01\x7f", "\xff\xfe", "tab\there",
                                       "it's \"x\"; DROP TABLE keys;--", "a/b"};
  for (const auto& name : names) {
    ASSERT_TRUE(key.createSubkey(name)) << plat::registryError();
    ASSERT_TRUE(key.setString(name, name));
    EXPECT_EQ(key.getString(name), name);
    EXPECT_TRUE(key.openSubkey(name));
  }
  // An equal count shows that no name was merged with another or split in two; "a/b" is one key,
  // since a slash separates nothing.
  EXPECT_EQ(key.subkeyNames().size(), names.size());

  // A value name may hold a backslash; a key name cannot (it separates keys).
  ASSERT_TRUE(key.setString("\\DosDevices\\E:", "v"));
  EXPECT_EQ(key.getString("\\DOSDEVICES\\e:"), "v");

  // Zero bytes and over-long key names are refused, with a reason.
  const std::string zero("a\0b", 3);
  EXPECT_FALSE(key.createSubkey(zero));
  EXPECT_FALSE(plat::registryError().empty());
  EXPECT_FALSE(key.setString(zero, "v"));
  EXPECT_FALSE(key.getValue(zero));
  // The limit is inclusive: one byte more is refused, exactly kMaxKeyNameBytes is accepted.
  EXPECT_FALSE(key.createSubkey(std::string(plat::kMaxKeyNameBytes + 1, 'k')));
  EXPECT_TRUE(key.createSubkey(std::string(plat::kMaxKeyNameBytes, 'k')));
  EXPECT_FALSE(key.setString(std::string(plat::kMaxValueNameBytes + 1, 'v'), "v"));
}

TEST(RegistrySemantics, ThreadsOfOneProcessShareTheStore) {
  const auto key = make("Threads");
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const auto own = RegistryKey::create(RegRoot::CurrentUser, plat::numbered("Threads\\T", t));
      for (int r = 0; r < kRounds; ++r) {
        // Each thread counts in its own element, so the counters need no lock; they are read only
        // after the joins. The thread's own key tests separate writes, while "Last" is written by
        // all threads through one shared handle.
        if (!own || !own->setDword(plat::numbered("R", r), r)) ++failures[t];
        if (!key.setString("Last", std::string(100, static_cast<char>('a' + t)))) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], 0);
    const auto own = key.openSubkey(plat::numbered("T", t));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->valueNames().size(), static_cast<std::size_t>(kRounds));
  }
  const auto last = key.getString("Last");
  ASSERT_TRUE(last);
  // Which thread wrote last is not known, so the text is compared with 100 copies of its own first
  // letter. A mix of two writes, such as some 'a' and some 'b', would fail.
  EXPECT_EQ(*last, std::string(100, (*last)[0]));
}
