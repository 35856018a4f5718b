// Job record layout, state file checks and the job file reading rules.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/text.h"
#include "queue/model/job_reader.h"
#include "queue/model/job_state_file.h"
#include "suite/merge_line.h"
#include "tests/support/test_env.h"

using namespace kestrin;

namespace {

// Checks the job record from its packed bytes up to the job file lines that fill it. intAt reads
// integers byte by byte, lowest first, so the layout tests do not depend on the byte order of the
// machine. sampleRecord feeds the layout and state file tests, whose expected numbers repeat its
// values. The reader tests instead start from an empty record, run applyJobLines on it and look at
// the fields or at refusalReason.
std::int32_t intAt(const std::string& bytes, std::size_t offset) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i)
    u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// nTimeout is left alone on purpose of the layout test, which expects the default of 45 at its
// offset.
JobRecord sampleRecord() {
  JobRecord r;
  plat::copyToField(r.szCallName, "Robot One");
  plat::copyToField(r.szJobTitle, "Backup");
  plat::copyToField(r.szDiscType, "DVD DL");
  plat::copyToField(r.szJobType, "Burn Data");
  plat::copyToField(r.szJobFile, "/q/20240101000001/a.ovj");
  plat::copyToField(r.szSpeed, "16x");
  r.nCopies = 5;
  r.nDoneDiscs = 2;
  r.nStatus = 1;
  r.nJobId = -7;
  r.bDVD = r.bDL = r.bVerify = true;
  r.nLabelFromDesign = 1;
  return r;
}

}  // namespace

TEST(JobRecord, FieldsSitAtTheirOffsetsAndComeBackUnchanged) {
  const JobRecord r = sampleRecord();
  const auto packed = r.pack();
  const std::string bytes(packed.begin(), packed.end());
  // The last integer starts at 1272 and takes 4 bytes, which gives the 1276.
  ASSERT_EQ(bytes.size(), 1276u);
  EXPECT_EQ(plat::fieldText(bytes.data() + 0, 128), "Robot One");
  EXPECT_EQ(plat::fieldText(bytes.data() + 128, 128), "Backup");
  EXPECT_EQ(plat::fieldText(bytes.data() + 256, 12), "DVD DL");
  EXPECT_EQ(intAt(bytes, 336), 5);
  EXPECT_EQ(intAt(bytes, 340), 45);
  EXPECT_EQ(intAt(bytes, 344), 2);
  EXPECT_EQ(plat::fieldText(bytes.data() + 348, 24), "Burn Data");
  EXPECT_EQ(intAt(bytes, 444), 1);
  EXPECT_EQ(intAt(bytes, 468), -7);
  EXPECT_EQ(plat::fieldText(bytes.data() + 472, 260), "/q/20240101000001/a.ovj");
  EXPECT_EQ(bytes[1253], 1);  // bDVD
  EXPECT_EQ(bytes[1255], 1);  // bDL
  EXPECT_EQ(bytes[1259], 1);  // bVerify
  EXPECT_EQ(plat::fieldText(bytes.data() + 1260, 8), "16x");
  EXPECT_EQ(intAt(bytes, 1268), 1);
  EXPECT_EQ(intAt(bytes, 1272), 0);  // run-time reference never stored

  const auto back = JobRecord::unpack(bytes);
  ASSERT_TRUE(back);
  // Packing again compares the whole record, including the fields not looked at one by one above.
  EXPECT_EQ(back->pack(), packed);
}

TEST(JobRecord, UnterminatedTextIsCutAndShortInputRefused) {
  // No field holds a terminator here, so unpack has to set one itself: the 12 bytes of szDiscType
  // keep 11 characters.
  std::string bytes(1276, 'A');
  const auto r = JobRecord::unpack(bytes);
  ASSERT_TRUE(r);
  EXPECT_EQ(std::strlen(r->szDiscType), 11u);
  // One byte too few is enough for a refusal.
  EXPECT_FALSE(JobRecord::unpack(bytes.substr(0, 1275)));
}

TEST(JobStateFile, HeaderAndRecordRoundTrip) {
  const std::string bytes = JobStateFile::encode(sampleRecord());
  // The header takes 32 bytes, 24 for the title and 4 each for version and record size, and 32 +
  // 1276 = 1308. Record offsets therefore move up by 32 in the file.
  ASSERT_EQ(bytes.size(), 1308u);
  EXPECT_EQ(plat::fieldText(bytes.data(), 24), "Orvane Pro 3");
  EXPECT_EQ(intAt(bytes, 24), 1);
  EXPECT_EQ(intAt(bytes, 28), 1276);
  EXPECT_EQ(plat::fieldText(bytes.data() + 32 + 128, 128), "Backup");

  const auto path = testenv::root() / "a.jif";
  ASSERT_TRUE(JobStateFile::write(path, sampleRecord()));
  const auto back = JobStateFile::read(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->nDoneDiscs, 2);
}

TEST(JobStateFile, DamagedOrForeignFilesAreRefused) {
  const std::string good = JobStateFile::encode(sampleRecord());
  // Changes one header integer in a good file, so that each case differs from it in a single
  // point.
  auto withInt = [&](std::size_t offset, std::int32_t value) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return b;
  };
  std::string otherTitle = good;
  otherTitle[0] = 'X';
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"truncated", good.substr(0, 1000)},
      {"header only", good.substr(0, 32)},
      {"one byte more", good + "x"},
      {"other version", withInt(24, 2)},
      {"other record size", withInt(28, 1200)},
      {"other product", otherTitle},
  };
  // Each case goes through decode, which must give a reason, and through read, which must refuse
  // the same bytes from disk.
  for (const auto& [name, bytes] : cases) {
    std::string why;
    EXPECT_FALSE(JobStateFile::decode(bytes, &why)) << name;
    EXPECT_FALSE(why.empty()) << name;
    const auto path = testenv::root() / "bad.jif";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_FALSE(JobStateFile::read(path)) << name;
  }
}

// write creates a missing file, as the round trip test shows, but save must not: a late save would
// bring back a job that was removed.
TEST(JobStateFile, SaveNeverRecreatesADeletedFile) {
  const auto path = testenv::root() / "gone.jif";
  EXPECT_FALSE(JobStateFile::save(path, sampleRecord()));
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Only the ending ".ovj" is replaced; after other names ".jif" is added, so a.ovj and a.json get
// different state files. Names beginning with a dot are no state files, which keeps temporaries
// out of the listings.
TEST(JobStateFile, NamesFollowTheJobFile) {
  EXPECT_EQ(JobStateFile::pathForJob("/q/r/a.ovj"), "/q/r/a.jif");
  EXPECT_EQ(JobStateFile::pathForJob("/q/r/a.b.ovj"), "/q/r/a.b.jif");
  EXPECT_EQ(JobStateFile::pathForJob("/q/r/job"), "/q/r/job.jif");
  EXPECT_EQ(JobStateFile::pathForJob("/q/r/a.json"), "/q/r/a.json.jif");
  EXPECT_TRUE(JobStateFile::isStateFileName("a.b.jif"));
  EXPECT_FALSE(JobStateFile::isStateFileName(".a.jif"));
  EXPECT_FALSE(JobStateFile::isStateFileName("a.jif.tmp"));
  EXPECT_FALSE(JobStateFile::isStateFileName("ajif"));
}

TEST(JobReader, KeysDefaultsAndFlags) {
  struct Case {
    std::vector<jobfile::Line> lines;
    std::function<void(const JobRecord&)> check;
  };
  // Disc names are matched by case, so "cd" sets no flag. Lines after the first DATA are not read,
  // which leaves nCopies at 0 in the case with COPIES behind it.
  const std::vector<Case> cases = {
      {{{"JOBTYPE", "Burn Data"}},
       [](const JobRecord& r) {
         EXPECT_EQ(r.nTimeout, 45);
         EXPECT_STREQ(r.szSpeed, "MAX");
       }},
      {{{"DISC", "BD XL"}}, [](const JobRecord& r) { EXPECT_TRUE(r.bBD && r.bXL && !r.bCD); }},
      {{{"DISC", "DVD DL"}}, [](const JobRecord& r) { EXPECT_TRUE(r.bDVD && r.bDL && !r.bBD); }},
      {{{"DISC", "cd"}}, [](const JobRecord& r) { EXPECT_FALSE(r.bCD || r.bDVD || r.bBD); }},
      {{{"JOBTYPE", "Burn Audio"}},
       [](const JobRecord& r) {
         // An audio job gets its disc type without a DISC line.
         EXPECT_STREQ(r.szDiscType, "CD");
         EXPECT_TRUE(r.bCD);
       }},
      {{{"OPTION", "EMULATEBURN"}, {"OPTION", "VERIFY"}},
       [](const JobRecord& r) { EXPECT_TRUE(!r.bEmulate && r.bVerify); }},
      {{{"JOBTITLE", "a=b"}, {"COPIES", " +3x"}},
       [](const JobRecord& r) {
         EXPECT_STREQ(r.szJobTitle, "a=b");
         // Reading the number is lenient: " +3x" gives 3. Refusing such text is left to
         // refusalReason.
         EXPECT_EQ(r.nCopies, 3);
       }},
      {{{"DATA", "x"}, {"COPIES", "9"}}, [](const JobRecord& r) { EXPECT_EQ(r.nCopies, 0); }},
      {{{"PRINTLABEL", "/l/x.jvd"}},
       [](const JobRecord& r) {
         // A ".jvd" label counts as a design and its path is stored; the ".jve" label in the next
         // case leaves both fields unset.
         EXPECT_TRUE(r.bLabeled);
         EXPECT_EQ(r.nLabelFromDesign, 1);
         EXPECT_STREQ(r.szLabelFile, "/l/x.jvd");
       }},
      {{{"PRINTLABEL", "/l/t.jve"}},
       [](const JobRecord& r) {
         EXPECT_EQ(r.nLabelFromDesign, 0);
         EXPECT_STREQ(r.szLabelFile, "");
       }},
      {{{"JOBTITLE", std::string(200, 'x')}},
       [](const JobRecord& r) { EXPECT_EQ(std::strlen(r.szJobTitle), 127u); }},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The cases have no names, so the index tells which one failed.
    SCOPED_TRACE(i);
    JobRecord r;
    applyJobLines(r, cases[i].lines);
    cases[i].check(r);
  }
}

TEST(JobReader, Utf16AndUtf8FilesGiveTheSameRecord) {
  const std::vector<jobfile::Line> lines = {
      {"JOBTYPE", "Burn Data"}, {"JOBTITLE", "Bänd"}, {"COPIES", "3"}, {"DISC", "CD"}};
  const std::string utf16 = jobfile::encode(lines);
  std::string utf8;
  // The second text is plain UTF-8 with one key=value per line, and parse must tell the two
  // encodings apart by itself.
  for (const auto& l : lines) utf8 += l.key + "=" + l.value + "\n";
  JobRecord a, b;
  applyJobLines(a, jobfile::parse(utf16));
  applyJobLines(b, jobfile::parse(utf8));
  EXPECT_EQ(a.pack(), b.pack());
  EXPECT_STREQ(a.szJobTitle, "Bänd");
}

TEST(JobReader, BadCopiesAndTimeoutsAreRefused) {
  // The count must be a whole number from 1 to the limit of 9999 passed below; blanks around it
  // are allowed. A job without COPIES is refused, and so is a number too large for 32 bits.
  const std::vector<std::pair<std::vector<jobfile::Line>, bool>> cases = {
      {{{"COPIES", "3"}}, true},
      {{{"COPIES", "0"}}, false},
      {{{"COPIES", "five"}}, false},
      {{{"COPIES", "2x"}}, false},
      {{{"COPIES", " 2 "}}, true},
      {{{"COPIES", "100000"}}, false},
      {{{"COPIES", "-2"}}, false},
      {{}, false},
      {{{"COPIES", "99999999999"}}, false},
      {{{"COPIES", "2"}, {"TIMEOUT", "x"}}, false},
  };
  for (const auto& [lines, accepted] : cases) {
    JobRecord r;
    applyJobLines(r, lines);
    // The lines are passed beside the record because the record no longer shows a bad text: "2x"
    // may have become a plain 2 there.
    EXPECT_EQ(refusalReason(r, lines, 9999).empty(), accepted)
        << (lines.empty() ? "none" : lines[0].value);
  }
}

TEST(JobReader, TheMergeFieldLineCarriesQuotesAndSeparatorsAsTyped) {
  JobRecord r;
  JobLabelPlan plan;
  // The literals are split before the "e" because a hex escape takes in every hex digit that
  // follows it.
  applyJobLines(r,
                {{"PRINTLABEL", "/labels/cover.jve"},
                 {"FIELDTEXT", "Say \"hi\", twice"},
                 {"FIELDTEXT",
                  "Gr\xc3\xbc\xc3\x9f"
                  "e"},
                 {"FIELDTEXT", ""}},
                &plan);
  const std::string line = plan.mergeFieldLine();
  // Each text is put in quotes, with quotes inside it doubled, and joined by a comma and a blank.
  // The empty text keeps its column as "", so later columns would not shift.
  EXPECT_EQ(line,
            "\"Say \"\"hi\"\", twice\", \"Gr\xc3\xbc\xc3\x9f"
            "e\", \"\"");
  // Splitting must return the texts as typed, with the comma in the first one not taken for a
  // separator.
  EXPECT_EQ(suite::splitMergeColumns(line, ",", "\""),
            (std::vector<std::string>{"Say \"hi\", twice",
                                      "Gr\xc3\xbc\xc3\x9f"
                                      "e",
                                      ""}));
}
