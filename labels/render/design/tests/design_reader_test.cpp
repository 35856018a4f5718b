// Reading label designs written by the design writer: every kind, both file
// versions, the version rule, the advanced copy and the designs refused.
#include "labels/render/design/design_reader.h"

#include <gtest/gtest.h>

#include "labels/render/design/design_writer.h"
#include "labels/render/design/le_bytes.h"
#include "labels/render/design/tests/every_kind.h"

using namespace design;

namespace {

// Checks readDesign() against designs built in memory by DesignWriter, so no sample files are
// needed. Some tests compare the decoded items with what was written; others compare the advanced
// copy with the source bytes, or feed it back in as the next label's design. The refusal tests cut
// or patch the written bytes at places found through itemOffsets() or counted from the 27702-byte
// default preview. A change to the preview's size therefore breaks the fixed positions used here.
std::vector<std::uint32_t> kindsOf(const DesignRead& read) {
  std::vector<std::uint32_t> kinds;
  for (const auto& item : read.items) kinds.push_back(item.header.kind);
  return kinds;
}

}  // namespace

TEST(DesignReader, ReadsEveryKindInBothFileVersions) {
  for (const Version version : {Version{1, 3, 1200, 150}, Version{1, 0, 1180, 220}}) {
    SCOPED_TRACE(version.minor);
    const DesignRead read = readDesign(everyKindDesign(version).bytes());
    ASSERT_EQ(read.status, ReadStatus::Read) << read.error;
    EXPECT_EQ(read.version.outerDiameter, version.outerDiameter);
    EXPECT_EQ(read.version.holeDiameter, version.holeDiameter);
    // Kinds 0 to 4 are in the design too but do not appear among the drawn items, so items[n]
    // below has kind n + 5.
    EXPECT_EQ(kindsOf(read),
              (std::vector<std::uint32_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));

    ASSERT_TRUE(read.basicData);
    // No options are passed, so there is no callback to open the merge file and the 4 that was
    // written stays.
    EXPECT_EQ(read.basicData->recordNumber, 4);  // no merge file opens here
    EXPECT_EQ(read.basicData->mergePath, u"/tmp/data.txt");
    // The design holds two kind-3 headers, but the second carries no background body and adds no
    // entry.
    ASSERT_EQ(read.backgrounds.size(), 1u);
    EXPECT_EQ(read.backgrounds[0].body.placement, 5u);
    EXPECT_EQ(read.backgrounds[0].body.path, u"C:\\bg.jpg");
    EXPECT_EQ(read.backgrounds[0].embedded, "JPEGDATA");

    const auto& items = read.items;
    EXPECT_EQ(PictureBody::decode(items[0].body).path, u"logo.bmp");
    EXPECT_EQ(items[0].embedded, "BMPDATA");
    EXPECT_EQ(items[0].header.right, 300);
    const CircularTextBody c = CircularTextBody::decode(items[1].body);
    EXPECT_EQ(c.text, u"Around");
    EXPECT_EQ(c.alignment, 2);
    EXPECT_DOUBLE_EQ(c.span, 1.25);
    if (version.minor == 0) {
      // A 1.0 body is completed: no merge, column -1, the radius copied.
      EXPECT_EQ(c.mergeFlag, 0);
      EXPECT_EQ(c.mergeColumn, -1);
      EXPECT_DOUBLE_EQ(c.radiusCopy, 4.5);
    }
    EXPECT_EQ(RichTextBody::decode(items[2].body).text, richTextRun(u"SIZE", u"5", u"Rich"));
    EXPECT_EQ(MergePictureBody::decode(items[3].body).field, 3);
    EXPECT_EQ(PlainTextBody::decode(items[4].body).text, u"Plain");
    EXPECT_EQ(LineBody::decode(items[5].body).style, 3u);
    EXPECT_TRUE(ShapeBody::decode(items[6].body).filled);
    EXPECT_EQ(ShapeBody::decode(items[7].body).fillColour, 0x00FF00u);
    EXPECT_TRUE(MergeTextBody::decode(items[8].body).head.bold);
    EXPECT_EQ(DateTimeBody::decode(items[9].body).pattern, u"D, d M Y");
    EXPECT_EQ(DateTimeBody::decode(items[10].body).pattern, u"g:i a");
    // The writer puts the 7 in the counter's body alone; the reader copies it into the header for
    // drawing.
    EXPECT_EQ(items[11].header.counterValue, 7u);
  }
}

TEST(DesignReader, VersionRule) {
  struct Case {
    std::uint32_t major, minor;
    ReadStatus status;
  };
  // The cases show that one number below 1.3's is enough to be read: 2.0 and 2.2 pass by their
  // minor number, 0.9 by its major. 2.3 is refused because its minor number is not below 3 and its
  // major is above 1.
  for (const Case c :
       {Case{1, 3, ReadStatus::Read}, Case{1, 0, ReadStatus::Read}, Case{0, 9, ReadStatus::Read},
        Case{2, 0, ReadStatus::Read}, Case{2, 2, ReadStatus::Read},
        Case{1, 4, ReadStatus::NewerVersion}, Case{2, 3, ReadStatus::NewerVersion},
        Case{2, 5, ReadStatus::NewerVersion}}) {
    // A design without items is enough, since the version record comes before them.
    const DesignRead read = readDesign(DesignWriter({c.major, c.minor, 1200, 150}).bytes());
    EXPECT_EQ(read.status, c.status) << c.major << "." << c.minor;
    if (c.status == ReadStatus::NewerVersion) {
      EXPECT_EQ(read.log.back(), "ERROR(Newer Version)\r\n");
      EXPECT_TRUE(read.advancedCopy.empty());
    }
  }
}

TEST(DesignReader, EmptyDesignLogsAndCopiesItselfWhole) {
  const std::string bytes = DesignWriter({1, 3, 1200, 150}).bytes();
  const DesignRead read = readDesign(bytes);
  ASSERT_EQ(read.status, ReadStatus::Read);
  // Two entries, not three: the first two literals join into one text, and nothing separates the
  // "3" from "r_Version". The second entry is logged although there is no item to read.
  EXPECT_EQ(read.log, (std::vector<std::string>{
                          "m_Version.MajorNumber--1,m_Version.MinorNumber--3r_Version.MajorNumber--"
                          "1,r_Version.MinorNumber--3\r\n",
                          "STATE(The bytes of Reading are 0)\r\n"}));
  EXPECT_EQ(read.advancedCopy, bytes);
}

// Counters and the merge record are advanced at different moments. An item shows the counter value
// before its step, which is added in the copy alone, while basicData already holds the number
// moved on. The counters stand on both sides of the merge settings, so their place in the file
// must not matter.
TEST(DesignReader, AdvancedCopyMovesCountersAndMergeRecordOn) {
  DesignWriter w;
  w.counter({}, counterBody(u"?", 7, 2));
  w.basicData(basicDataBody(u"/data/records.txt"));
  w.counter({}, counterBody(u"?", 1, -5));
  const std::string design = w.bytes();

  ReadOptions opens;
  opens.mergeFileOpens = [](std::u16string_view p) { return p == u"/data/records.txt"; };
  const DesignRead first = readDesign(design, opens);
  ASSERT_EQ(first.status, ReadStatus::Read);
  // The first label draws 7; the copy holds 7 + 2 = 9, which the second read draws.
  EXPECT_EQ(first.items[0].header.counterValue, 7u);
  // counterValue is unsigned, so the cast is needed to compare a counter that goes below zero: 1 -
  // 5 = -4 in the second read.
  EXPECT_EQ(static_cast<std::int32_t>(first.items[1].header.counterValue), 1);
  EXPECT_EQ(first.basicData->recordNumber, 1);
  // The new values overwrite the old ones in place, so the copy has the length of the design.
  ASSERT_EQ(first.advancedCopy.size(), design.size());

  // Reading the copy gives the next values, and so on.
  const DesignRead second = readDesign(first.advancedCopy, opens);
  EXPECT_EQ(second.items[0].header.counterValue, 9u);
  EXPECT_EQ(static_cast<std::int32_t>(second.items[1].header.counterValue), -4);
  EXPECT_EQ(second.basicData->recordNumber, 2);

  // A merge file that does not open, or a fixed record, keeps the number.
  EXPECT_EQ(readDesign(design).basicData->recordNumber, 0);
  DesignWriter fixed;
  BasicDataBody fixedRecord = basicDataBody(u"/data/records.txt");
  fixedRecord.fixedRecord = true;
  fixed.basicData(fixedRecord);
  const DesignRead fixedRead = readDesign(fixed.bytes(), opens);
  EXPECT_EQ(fixedRead.basicData->recordNumber, 0);
  // The file would open here, so the fixed flag alone holds the number back, and the copy equals
  // the source byte for byte.
  EXPECT_EQ(fixedRead.advancedCopy, fixed.bytes());
}

TEST(DesignReader, CommandLineMergePathReplacesTheDesignsEvenWhenEmpty) {
  DesignWriter w;
  w.basicData(basicDataBody(u""));
  ReadOptions options;
  options.mergePath = u"/tmp/fields 1.txt";
  // Accepts the command line's path alone, so a record number of 1 proves that this path, not the
  // design's, was tried.
  options.mergeFileOpens = [](std::u16string_view p) { return p == u"/tmp/fields 1.txt"; };
  const DesignRead read = readDesign(w.bytes(), options);
  EXPECT_EQ(read.basicData->mergePath, u"/tmp/fields 1.txt");
  EXPECT_EQ(read.basicData->recordNumber, 1);
  // Offsets taken from the writer also fit the copy, because both have the same length. The body
  // starts one item header after the item's offset.
  const BasicDataBody inCopy = BasicDataBody::decode(
      std::string_view(read.advancedCopy).substr(w.itemOffsets()[0] + kItemHeaderSize));
  EXPECT_EQ(inCopy.mergePath, u"/tmp/fields 1.txt");
  EXPECT_EQ(inCopy.recordNumber, 1);
}

TEST(DesignReader, UnknownKindEndsTheItemsAndTheCopyKeepsTheRest) {
  DesignWriter w;
  w.plainText({}, plainTextBody(u"kept"));
  // 17 is the first kind above the known range. The size of its body is unknown, so the reader
  // cannot find the item behind it.
  w.raw(headerOfKind(17), "whatever follows is not ours to drop");
  w.counter({}, counterBody(u"?", 1));
  const DesignRead read = readDesign(w.bytes());
  ASSERT_EQ(read.status, ReadStatus::Read);
  EXPECT_EQ(kindsOf(read), (std::vector<std::uint32_t>{9}));
  // The counter behind the unknown item has step 1; had it been reached, its value in the copy
  // would be 2 and the bytes would differ.
  EXPECT_EQ(read.advancedCopy, w.bytes());
}

TEST(DesignReader, DesignsNotWholeAreRefusedWithoutACopy) {
  DesignWriter w;
  w.plainText({}, plainTextBody(u"first"));
  w.counter({}, counterBody(u"?", 1));
  const std::string whole = w.bytes();
  const std::size_t second = w.itemOffsets()[1];

  // 50 bytes into an item header: the header error of the log.
  DesignRead read = readDesign(whole.substr(0, second + 50));
  EXPECT_EQ(read.status, ReadStatus::CutShort);
  EXPECT_EQ(read.log.back(), "ERROR(The wrong ST(BasicData) is found)\r\n");
  EXPECT_TRUE(read.advancedCopy.empty());
  // Inside a body, inside the version record, inside the preview.
  for (const std::size_t size : {whole.size() - 1, std::size_t{27702 + 8}, std::size_t{40}}) {
    read = readDesign(whole.substr(0, size));
    EXPECT_EQ(read.status, ReadStatus::CutShort) << size;
    EXPECT_FALSE(read.error.empty());
    EXPECT_TRUE(read.advancedCopy.empty());
  }
  // A picture whose embedded length claims more than the file holds.
  DesignWriter huge;
  huge.picture({}, u"x.jpg", "abc");
  std::string bytes = huge.bytes();
  // The file holds 3 picture bytes. A length this close to 2^32 would wrap to a small number if it
  // were added to an offset in 32 bits, so the check has to hold against that too.
  putU32(bytes, huge.itemOffsets()[0] + kItemHeaderSize + 12, 0xFFFFFFF0u);
  EXPECT_EQ(readDesign(bytes).status, ReadStatus::CutShort);
}
