// The 388-byte status record on the wire, and how captions become file names.
#include "platform/mailbox/notify_message.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/mailbox/mailbox.h"

namespace {

// Works in both directions: resize pads a short text with zero bytes and would cut a long one.
// field("E:", 32) is the two characters followed by 30 zeros.
std::string field(std::string text, std::size_t size) {
  text.resize(size, '\0');
  return text;
}

TEST(mailbox_codec, PackPutsEachFieldAtItsOffsetZeroPadded) {
  const std::string wire =
      plat::packNotify(plat::makeNotify("Autoloader", "E:", "load", "OK", "line 1\nline 2"));
  // The fields stand at offsets 0, 32, 64, 96 and 128, and 4 * 32 + 260 gives the 388 bytes.
  // Comparing the whole string also proves the padding is zero, which reading the fields back as
  // text would not show.
  const std::string expected = field("Autoloader", 32) + field("E:", 32) + field("load", 32) +
                               field("OK", 32) + field("line 1\nline 2", 260);
  ASSERT_EQ(wire.size(), 388u);
  EXPECT_EQ(wire, expected);

  auto back = plat::unpackNotify(wire);
  ASSERT_TRUE(back);
  EXPECT_EQ(plat::packNotify(*back), wire);
  EXPECT_EQ(plat::senderText(*back), "Autoloader");
  EXPECT_EQ(plat::infoText(*back), "line 1\nline 2");
}

TEST(mailbox_codec, MakerCutsOnCharacterBoundaryAndTerminates) {
  // 30 ASCII bytes then a 3-byte character: only the ASCII fits in 31 bytes.
  const std::string sender = std::string(30, 's') + "\xE2\x82\xAC";
  // The sender is 33 bytes for 31 usable ones. A cut at byte 31 would keep 0xE2 alone, which is
  // broken UTF-8, so the maker steps back to 30. The plain ASCII device and info fill their fields
  // up to the terminator: 31 and 259.
  const auto m = plat::makeNotify(sender, std::string(100, 'd'), "", "", std::string(400, 'i'));
  EXPECT_EQ(plat::senderText(m), std::string(30, 's'));
  EXPECT_EQ(plat::deviceText(m), std::string(31, 'd'));
  EXPECT_EQ(plat::infoText(m), std::string(259, 'i'));
  EXPECT_EQ(m.szInfo[259], '\0');
}

TEST(mailbox_codec, WrongSizesAreRefusedOrBounded) {
  const std::string good = plat::packNotify(plat::makeNotify("a", "b", "c", "d", "e"));
  // 387 and 389 miss the right size by one byte on either side. The resize below cuts the good
  // record for the smaller sizes and appends 'x' for the larger ones.
  for (std::size_t size : {0u, 1u, 387u, 389u, 5000u}) {
    std::string bytes = good;
    bytes.resize(size, 'x');
    std::string error;
    EXPECT_FALSE(plat::unpackNotify(bytes, &error)) << size;
    EXPECT_NE(error.find("388"), std::string::npos) << error;

    // Bounded: never more than 388 bytes taken, the rest zero, fields closed.
    const auto m = plat::unpackNotifyBounded(bytes);
    EXPECT_EQ(plat::packNotify(m).size(), 388u);
  }
  EXPECT_EQ(plat::packNotify(plat::unpackNotifyBounded(std::string_view{})),
            std::string(388, '\0'));
  // 40 bytes cover the sender and the first 8 bytes of the device, so both still read back. The
  // action would start at offset 64, past the input, and comes out empty.
  const auto shortOne = plat::unpackNotifyBounded(good.substr(0, 40));
  EXPECT_EQ(plat::senderText(shortOne), "a");
  EXPECT_EQ(plat::deviceText(shortOne), "b");
  EXPECT_EQ(plat::actionText(shortOne), "");
}

TEST(mailbox_codec, UnpackTerminatesFieldsThatArriveWithoutTerminator) {
  // Without a zero byte anywhere, reading a field as text would run on into the next one.
  // Unpacking gives up the last byte of each field for a terminator, which leaves 31 and 259
  // characters.
  const std::string wire(388, 'X');
  const auto m = plat::unpackNotify(wire);
  ASSERT_TRUE(m);
  EXPECT_EQ(plat::senderText(*m), std::string(31, 'X'));
  EXPECT_EQ(m->szSender[31], '\0');
  EXPECT_EQ(m->szResult[31], '\0');
  EXPECT_EQ(m->szInfo[259], '\0');
  EXPECT_EQ(plat::infoText(*m), std::string(259, 'X'));
}

TEST(mailbox_codec, LogInfoTextRunsFromOffset96ThroughInfo) {
  // A log text takes over szResult and szInfo as one area of 32 + 260 = 292 bytes. One byte is the
  // terminator, so 291 of these 300 characters survive.
  const std::string text(300, 'L');
  const auto m = plat::makeLogInfo("Kestrin", "Queue Manager", text);
  const std::string wire = plat::packNotify(m);
  EXPECT_EQ(wire.substr(64, 32), field("LogInfo", 32));
  EXPECT_EQ(wire.substr(96), std::string(291, 'L') + '\0');
  // Unpacking keeps the text whole: szResult is not cut at its own end.
  const auto back = plat::unpackNotify(wire);
  ASSERT_TRUE(back);
  EXPECT_TRUE(plat::isLogInfo(*back));
  EXPECT_EQ(plat::logText(*back), std::string(291, 'L'));

  const auto brief = plat::makeLogInfo("Kestrin", "Q", "short line");
  EXPECT_EQ(plat::logText(brief), "short line");
}

TEST(mailbox_codec, CaptionsBecomeSafeDistinctFileNames) {
  namespace mb = plat::mailbox;
  // Each escaped byte becomes '%' and two upper-case hex digits, so "\xC3\xA9" gives two escapes.
  // A leading dot is escaped, which rules out "." and ".." as names, while the second dot of
  // "../etc/x" can stay because the slash after it is escaped.
  struct Case {
    std::string caption;
    std::string name;
  } cases[] = {
      {"ZR_Spooler:", "ZR_Spooler%3A"},
      {"OrvanePro3:Tandrel1", "OrvanePro3%3ATandrel1"},
      {"ZR Robot Manager:", "ZR%20Robot%20Manager%3A"},
      {"../etc/x", "%2E.%2Fetc%2Fx"},
      {"..", "%2E."},
      {".", "%2E"},
      {"a\nb\x01", "a%0Ab%01"},
      {"caption.lock", "caption%2Elock"},  // never another caption's lock file
      {"\xC3\xA9", "%C3%A9"},
  };
  for (const auto& c : cases) EXPECT_EQ(mb::socketName(c.caption), c.name) << c.caption;

  // An empty name is the refusal: it is returned for an empty caption and for one byte more than
  // kMaxCaption.
  EXPECT_EQ(mb::socketName(""), "");
  EXPECT_EQ(mb::socketName(std::string(mb::kMaxCaption + 1, 'a')), "");

  // Long captions are hashed: fixed length, distinct, and never what an
  // encoding can produce.
  const std::string a = mb::socketName(std::string(2000, 'a'));
  // Same length and same first 1999 bytes as the caption above, so a name made from a prefix or
  // from the length would collide here.
  const std::string b = mb::socketName(std::string(1999, 'a') + "b");
  // "%H" plus 64 hex digits. 'H' is not a hex digit, so no escape can begin that way.
  EXPECT_EQ(a.size(), 66u);
  EXPECT_EQ(a.substr(0, 2), "%H");
  EXPECT_NE(a, b);
  // kMaxPlainName itself is still allowed as a plain name; the hash starts one byte later.
  EXPECT_EQ(mb::socketName(std::string(mb::kMaxPlainName, 'a')),
            std::string(mb::kMaxPlainName, 'a'));
  EXPECT_EQ(mb::socketName(std::string(mb::kMaxPlainName + 1, 'a')).substr(0, 2), "%H");
}

// The hashed names stay the ones every program of the suite already uses: the
// SHA-256 of the caption's bytes in lower-case hex.
TEST(mailbox_codec, LongCaptionsHashToTheirFixedNames) {
  namespace mb = plat::mailbox;
  // These captions are 110, 108 and 80 bytes long, or 130, 156 and 240 characters once escaped.
  // The expected names are written out rather than computed, because a change to the hash or its
  // input would make programs look for each other at different sockets.
  std::string repeated, blanks, accents;
  for (int i = 0; i < 10; ++i) repeated += "OrvanePro3:";
  for (int i = 0; i < 6; ++i) blanks += "ZR Robot Manager: ";
  for (int i = 0; i < 40; ++i) accents += "\xC3\xA9";
  const struct {
    std::string caption;
    std::string name;
  } cases[] = {
      {std::string(2000, 'a'),
       "%Hc4a700f85b7e9e5cdbdc51170409ee2ad48bebe2f2f0957a067937531a0a3c42"},
      {repeated, "%Hce3b97470af628903ddf4720d455edaf4c1dec1fc7ed6d8f47ed281bf5ef2bde"},
      {blanks, "%H6f874f56606cbb3216d07fc5433ee14430bb672ae64422c2d34be6facfae87e7"},
      {accents, "%H84fe2e03d50dd3a18b630669d7d5e361117ac6af9cbb487c284c8e6c91a9758a"},
  };
  for (const auto& c : cases) EXPECT_EQ(mb::socketName(c.caption), c.name) << c.caption;
}

}  // namespace
