// The job file codec: container decoding, byte-exact writing, key order.
#include "suite/jobfile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "suite/job.h"
#include "tests/support/test_env.h"

using jobfile::Line;

namespace {
// Builds the expected bytes of a job file: the mark FF FE, then the text in UTF-16 with the low
// byte first.
std::string le(std::u16string_view text) {
  return std::string("\xFF\xFE", 2) + plat::utf16ToLeBytes(text);
}
}  // namespace

TEST(JobFileParse, DecodesEveryContainerAndSplitsAtTheFirstEquals) {
  // The rows cover the splitting rules: a value keeps its later '=' signs, a line without one
  // becomes a key with an empty value, and the blank line in the text leaves no entry.
  const std::vector<Line> expected = {{"LABEL", ""},
                                      {"DATA", "x=y.txt<C:\\x=y.txt"},
                                      {"OPTION", "VERIFY"},
                                      {"LONE", ""},
                                      {"TITLE", "Grüße"}};
  const std::u16string text =
      u"LABEL=\r\nDATA=x=y.txt<C:\\x=y.txt\r\n\r\nOPTION=VERIFY\r\nLONE\r\nTITLE=Grüße\r\n";
  std::string be = "\xFE\xFF";
  // The big-endian form is put together by hand, high byte first, so this input does not depend on
  // the code under test.
  for (char16_t c : text) {
    be.push_back(static_cast<char>(c >> 8));
    be.push_back(static_cast<char>(c & 0xFF));
  }
  const std::string utf8 = plat::utf16ToUtf8(text);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"utf16le", le(text)},
               {"utf16be", be},
               {"utf8 crlf", utf8},
               {"utf8 lf, no last line end",
                "LABEL=\nDATA=x=y.txt<C:\\x=y.txt\n\nOPTION=VERIFY\n"
                "LONE\nTITLE=Grüße"},
               {"utf8 with mark", "\xEF\xBB\xBF" + utf8}};
  for (const auto& c : cases) {
    EXPECT_EQ(jobfile::parse(c.bytes), expected) << c.name;
  }
}

TEST(JobFileParse, GarbageNeverCrashes) {
  EXPECT_TRUE(jobfile::parse("").empty());
  EXPECT_TRUE(jobfile::parse("\xFF\xFE").empty());
  const auto lines = jobfile::parse(std::string("\xFF\xFE\x41", 3));  // odd byte dropped
  EXPECT_TRUE(lines.empty());
  // C3 opens a two-byte UTF-8 character, but 28 is '(' and cannot continue it. The broken byte
  // alone becomes the replacement character EF BF BD; the '(' and the rest of the line survive.
  const auto bad = jobfile::parse("DATA=\xC3\x28\r\n");
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0].value, "\xEF\xBF\xBD(");
}

TEST(JobFileWrite, EncodesUtf16WithMarkAndCrLfAndReadsBack) {
  const std::vector<Line> lines = {{"LABEL", ""}, {"DATA", "Ä/b.txt<src/b=c.txt"}};
  const std::string bytes = jobfile::encode(lines);
  // Compared as bytes, because reading back alone would not notice a changed mark or line end.
  EXPECT_EQ(bytes, le(u"LABEL=\r\nDATA=Ä/b.txt<src/b=c.txt\r\n"));
  const auto path = testenv::root() / "a.ovj";
  ASSERT_TRUE(jobfile::save(path, lines));
  EXPECT_EQ(jobfile::load(path), lines);
}

TEST(JobFileWrite, RefusesLinesThatCannotBeReadBack) {
  const auto path = testenv::root() / "bad.ovj";
  // Each row would read back as something else. A break inside the value makes two lines, and the
  // key "A=B" with value "x" would return as key "A" with value "B=x".
  for (const auto& lines : std::vector<std::vector<Line>>{
           {{"LABEL", "a\nb"}}, {{"", "x"}}, {{"A=B", "x"}}, {{"LABEL", "a\rb"}}}) {
    std::string error;
    EXPECT_FALSE(jobfile::save(path, lines, &error));
    EXPECT_FALSE(error.empty());
    // The lines are judged before the file is made, so a refusal leaves nothing behind.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST(JobFileLoad, MissingAndOversizedFilesAreRefused) {
  std::string error;
  EXPECT_FALSE(jobfile::load(testenv::root() / "none.ovj", &error));
  EXPECT_FALSE(error.empty());
  const auto big = testenv::root() / "big.ovj";
  {
    // The inner block closes the stream, so the file has its full size before it is loaded.
    std::ofstream out(big, std::ios::binary);
    // Seeking to the limit and writing one byte makes a file exactly one byte too big without
    // writing its contents.
    out.seekp(static_cast<std::streamoff>(jobfile::kMaxJobFileBytes));
    out.put('x');
  }
  EXPECT_FALSE(jobfile::load(big));
}

// A reader that streams a job holds one line at a time: the cap bounds a
// line, never the file, and the lines are those parse() gives.
TEST(JobFileStream, ReadsAFileBeyondTheLineCapLineByLineAsParseDoes) {
  std::u16string text = u"JOBTYPE=Burn Data\r\nLABEL=Grüße\r\n";
  for (int i = 0; i < 20000; ++i)
    text += u"DATA=folder/file" + plat::utf8ToUtf16(std::to_string(i)) + u".txt<src/ß" +
            plat::utf8ToUtf16(std::to_string(i)) + u"\r\n";
  text += u"LONE";  // no line end after the last line
  const std::string utf8 = plat::utf16ToUtf8(text);
  const std::string utf16 = le(text);
  ASSERT_GT(utf16.size(), 2u * 256 * 1024);  // several reads of the file
  for (const std::string& bytes : {utf8, utf16}) {
    const auto path = testenv::root() / "stream.ovj";
    ASSERT_TRUE(plat::atomicReplace(path, bytes));
    std::vector<Line> streamed;
    std::string error;
    // The cap of 100 bytes is far below the file's size but above its longest line:
    // "DATA=folder/file19999.txt<src/ß19999" is 36 characters, 72 bytes in UTF-16.
    EXPECT_TRUE(jobfile::forEachLine(
                    path,
            [&](Line&& line) {
              streamed.push_back(std::move(line));
              return true;
            },
            &error, 100))
        << error;
    EXPECT_EQ(streamed, jobfile::parse(bytes));
    // Two lines at the head, 20000 DATA lines and the unfinished last one.
    EXPECT_EQ(streamed.size(), 20003u);
  }
}

TEST(JobFileStream, RefusesALineOverTheCapAndAFileItCannotRead) {
  const auto path = testenv::root() / "long.ovj";
  // The DATA line has 305 characters, 610 bytes in UTF-16, with a short line on either side of it.
  ASSERT_TRUE(plat::atomicReplace(
      path, le(u"JOBTYPE=Burn Data\r\nDATA=" + std::u16string(300, u'x') + u"\r\nLABEL=a\r\n")));
  std::vector<std::string> keys;
  std::string error;
  EXPECT_FALSE(jobfile::forEachLine(
      path,
      [&](Line&& line) {
        keys.push_back(line.key);
        return true;
      },
      &error, 100));
  EXPECT_NE(error.find("longer than 100 bytes"), std::string::npos) << error;
  // Lines before the long one have already been handed over when the call fails, and the one after
  // it never comes. A caller must not take the lines it received for a whole job.
  EXPECT_EQ(keys, std::vector<std::string>{"JOBTYPE"});
  // Emptied so that the text checked next can only come from the second failure.
  error.clear();
  EXPECT_FALSE(jobfile::forEachLine(testenv::root() / "none.ovj", [](Line&&) { return true; }, &error));
  EXPECT_FALSE(error.empty());
}

TEST(JobWriter, DataDiscKeysInOrderWithPayloadLast) {
  jobfile::Job job;
  job.autoloader = "R1";
  job.clientId = "host|user";
  job.jobTitle = "Backup";
  job.disc = "DVD";
  job.fileSystem = "UDF";
  job.copies = 3;
  job.timeout = 120;
  job.speed = "MAX";
  // An empty label is still written, as "LABEL=".
  job.label = "";
  job.printLabel = "/labels/a.lbl";
  job.quality = 2;
  job.fieldTexts = {"Disc 1", "x"};
  job.autoErase = true;
  job.emulation = jobfile::Emulation::EmulateBeforeBurning;
  job.verify = true;
  // An entry without a source, such as an empty folder, is written as its disc name alone, with no
  // '<' behind it.
  job.data = {{"A.TXT", "/src/A.TXT"}, {"SUB/B.TXT", "/src/B.TXT"}, {"SUB/EMPTY", ""}};
  const auto lines = jobfile::jobLines(job, jobfile::JobKind::BurnData);
  ASSERT_TRUE(lines);
  // The order is part of the format under test. PRIORITY was not set above, so 5 is the default,
  // and each field text and each option takes a line of its own under a repeated key.
  const std::vector<Line> expected = {{"AUTOLOADER", "R1"},
                                      {"CLIENTID", "host|user"},
                                      {"JOBTYPE", "Burn Data"},
                                      {"JOBTITLE", "Backup"},
                                      {"PRIORITY", "5"},
                                      {"DISC", "DVD"},
                                      {"FILESYSTEM", "UDF"},
                                      {"COPIES", "3"},
                                      {"TIMEOUT", "120"},
                                      {"SPEED", "MAX"},
                                      {"LABEL", ""},
                                      {"PRINTLABEL", "/labels/a.lbl"},
                                      {"QUALITY", "2"},
                                      {"FIELDTEXT", "Disc 1"},
                                      {"FIELDTEXT", "x"},
                                      {"OPTION", "AUTOERASE"},
                                      {"OPTION", "EMULATEBURN"},
                                      {"OPTION", "VERIFY"},
                                      {"DATA", "A.TXT</src/A.TXT"},
                                      {"DATA", "SUB/B.TXT</src/B.TXT"},
                                      {"DATA", "SUB/EMPTY"}};
  EXPECT_EQ(*lines, expected);
}

TEST(JobWriter, KeySetsOfTheOtherJobTypes) {
  // One job filled for many purposes at once: the kind alone decides which of its fields reach the
  // file.
  jobfile::Job job;
  job.autoloader = "R1";
  job.fileSystem = "ISO9660";
  job.label = "L";
  job.imageFile = "/img/a.iso";
  job.speed = "8.0x";
  job.emulation = jobfile::Emulation::EmulateOnly;
  job.cdGapless = true;
  job.audioArtist = "Art";
  job.audioTitle = "Alb";
  job.audioTracks = {{"/a/1.wav", "A", "One"}};
  job.data = {{"f.txt", "/s/f.txt"}};
  // Joins the lines into one string, so a missing, extra or misplaced key shows in a single
  // comparison.
  auto keys = [&](jobfile::JobKind kind) {
    std::string out;
    const auto lines = jobfile::jobLines(job, kind);
    if (!lines) return std::string("refused");
    for (const auto& line : *lines) out += line.key + "=" + line.value + ";";
    return out;
  };
  // An image is made without a robot, so autoloader, client, copies and speed are left out
  // although the job has them.
  EXPECT_EQ(keys(jobfile::JobKind::DataToImage),
            "JOBTYPE=Burn Data;FILESYSTEM=ISO9660;LABEL=L;DATA=f.txt</s/f.txt;");
  // EmulateOnly is written as EMULATE, while emulating before a burn was EMULATEBURN above. The
  // payload is the image file; the DATA entries stay out.
  EXPECT_EQ(keys(jobfile::JobKind::BurnImage),
            "AUTOLOADER=R1;CLIENTID=;JOBTYPE=Burn Image;JOBTITLE=;PRIORITY=5;FILESYSTEM=ISO9660;"
            "COPIES=1;SPEED=8.0x;LABEL=L;OPTION=EMULATE;IMAGEFILE=/img/a.iso;");
  EXPECT_EQ(keys(jobfile::JobKind::CopyDisc),
            "AUTOLOADER=R1;CLIENTID=;JOBTYPE=Copy Disc;JOBTITLE=;PRIORITY=5;DISC=;COPIES=1;"
            "SPEED=8.0x;LABEL=L;OPTION=EMULATE;IMAGEFILE=/img/a.iso;");
  // Here the track is a bare path. Its artist and title, the album and the gapless option are
  // dropped, and so is the emulation.
  EXPECT_EQ(keys(jobfile::JobKind::CopyAudioCD),
            "AUTOLOADER=R1;CLIENTID=;JOBTYPE=Copy Audio CD;JOBTITLE=;PRIORITY=5;COPIES=1;"
            "SPEED=8.0x;AUDIOPATH=/a/1.wav;");
  // The burn keeps what the audio copy drops, namely the gapless option, the album and the full
  // path|artist|title form, but still writes no emulation.
  EXPECT_EQ(keys(jobfile::JobKind::BurnAudio),
            "AUTOLOADER=R1;CLIENTID=;JOBTYPE=Burn Audio;JOBTITLE=;PRIORITY=5;COPIES=1;"
            "SPEED=8.0x;OPTION=CDGAPLESS;AUDIOARTIST=Art;AUDIOTITLE=Alb;AUDIOPATH=/a/1.wav|A|One;");
}

TEST(JobWriter, RefusesPayloadThatTheLineFormatCannotCarry) {
  struct Case {
    const char* name;
    jobfile::Job job;
    jobfile::JobKind kind;
  };
  jobfile::Job lt, bar, lf;
  // '<' parts the disc name from the source, so "a<b.txt</s/a<b.txt" would be read with the disc
  // name "a".
  lt.data = {{"a<b.txt", "/s/a<b.txt"}};
  // The '|' would be taken for the end of the path, even with artist and title empty.
  bar.audioTracks = {{"/a/x|y.wav", "", ""}};
  // The break would end the DATA line in the middle of the source path.
  lf.data = {{"ok", "/s/line\nbreak"}};
  for (const auto& c :
       {Case{"lt", lt, jobfile::JobKind::BurnData}, Case{"bar", bar, jobfile::JobKind::BurnAudio},
        Case{"lf", lf, jobfile::JobKind::DataToImage}}) {
    std::string error;
    EXPECT_FALSE(jobfile::writeJob(testenv::root() / "x.ovj", c.job, c.kind, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  // None of the three refusals left a file, not even a partly written one.
  EXPECT_FALSE(std::filesystem::exists(testenv::root() / "x.ovj"));
}
