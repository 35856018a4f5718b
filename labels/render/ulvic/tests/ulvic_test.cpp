// The renderer program as its callers run it: its command line, labels
// chained through the advanced copies, merge-field files written by the
// writers' quoting rule, and failures that leave no label behind.
#include <gtest/gtest.h>

#include <fstream>

#include "labels/render/client/render_outputs.h"
#include "labels/render/client/render_run.h"
#include "labels/render/design/design_writer.h"
#include "labels/render/design/tests/every_kind.h"
#include "labels/render/engine/render_arguments.h"
#include "platform/core/files.h"
#include "suite/merge_line.h"
#include "suite/suite_folders.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace design;
using labels::RenderRun;

namespace {

// Made anew for each test: every test (and every repetition) has a fresh root.
fs::path folder() {
  const fs::path path = testenv::root() / "Label Designs";  // a blank in every path
  fs::create_directories(path);
  return path;
}

fs::path write(const std::string& name, const std::string& bytes) {
  const fs::path path = folder() / name;
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before a
  // renderer is started on them. Binary mode keeps line ends as given.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

RenderRun render(const fs::path& design, const fs::path& mergeFile = {}) {
  return labels::runLabelRenderer(testenv::program("Ulvic"), design, mergeFile);
}

// A failed run is marked with EXPECT, since ASSERT cannot be used in a function that returns a
// value; the calling test goes on. A bitmap that cannot be read gives an empty string.
std::string renderedBytes(const fs::path& design, const fs::path& mergeFile = {}) {
  const RenderRun run = render(design, mergeFile);
  EXPECT_EQ(run.status, RenderRun::Status::Rendered) << run.message;
  return plat::readFile(run.bitmap).value_or("");
}

// Step 0 serves for a reference label of one number. Step 1 starts a chain in which each advanced
// copy prints the next number.
DesignWriter counterDesign(std::int32_t value, std::int32_t step) {
  DesignWriter w({1, 3, 1180, 220});
  w.counter({300, 500, 900, 600}, counterBody(u"Disc ???", value, step));
  return w;
}

// Fixed, the design prints the record of that number. Not fixed, it starts one lower: 0 prints
// what fixed record 1 prints, and each advanced copy moves on by one.
DesignWriter recordDesign(std::int32_t recordNumber, bool fixed) {
  DesignWriter w({1, 3, 1180, 220});
  BasicDataBody data = basicDataBody(u"records.txt", recordNumber);
  data.recordOffset = 1;
  data.fixedRecord = fixed;
  w.basicData(data);
  MergeTextBody field;
  field.head.sizeMm = 6;
  field.field = 1;
  w.mergeText({300, 500, 900, 600}, field);
  return w;
}

}  // namespace

TEST(RenderArguments, TokensAsCallersAndPiecesGiveThem) {
  using ulvic::parseRenderArguments;
  // A path with blanks arrives in pieces when its caller did not quote it. A piece without an
  // option of its own is joined to the value before it with one blank, until the next option
  // begins.
  auto a = parseRenderArguments(
      {"--Source=C:\\Design", "Files\\Label", "A.jvd", "--LOADMERFILD=C:\\Temp\\f", "1.txt"});
  EXPECT_EQ(a.source, "C:\\Design Files\\Label A.jvd");
  EXPECT_EQ(a.mergeData, "C:\\Temp\\f 1.txt");
  a = parseRenderArguments({"--Source=/a=b/label.jvd"});  // a path may hold "="
  EXPECT_EQ(a.source, "/a=b/label.jvd");
  // NOMERGE counts even inside a longer token. "abc=def" is dropped: it neither joins the caller's
  // title nor keeps the following --Source from being read.
  a = parseRenderArguments({"xNOMERGEx", "--CALLER=Title", "Two", "abc=def", "--Source=/x.jvd"});
  EXPECT_TRUE(a.placeholders);
  EXPECT_EQ(a.caller, "Title Two");
  EXPECT_EQ(a.source, "/x.jvd");
  EXPECT_FALSE(parseRenderArguments({"nomerge"}).placeholders);  // case matters
  // Without any option, loose pieces make up the source.
  EXPECT_EQ(parseRenderArguments({"/My", "Labels/a.jvd"}).source, "/My Labels/a.jvd");
  EXPECT_TRUE(parseRenderArguments({}).source.empty());
}

TEST(Ulvic, CountersMoveOnThroughTheAdvancedCopies) {
  std::vector<std::string> references;
  for (const int value : {1, 2, 3}) {
    // Each round overwrites the same fixed.jvd, so the bitmap's bytes are kept here and not its
    // path.
    references.push_back(renderedBytes(write("fixed.jvd", counterDesign(value, 0).bytes())));
  }
  const fs::path design = write("chain.jvd", counterDesign(1, 1).bytes());
  for (int disc = 0; disc < 3; ++disc) {
    // Starting at 1 with step 1, the three rounds must match the references for 1, 2 and 3 byte
    // for byte. The rename below replaces the design, so the next round renders the copy this one
    // left.
    EXPECT_EQ(renderedBytes(design), references[static_cast<std::size_t>(disc)])
        << "disc " << disc + 1;
    // As the print programs do: the advanced copy becomes the design.
    fs::rename(labels::advancedCopyPath(design), design);
  }
}

TEST(Ulvic, MergeRecordsMoveOnThroughTheAdvancedCopies) {
  // The second record is a single quoted field, Carl, "the" Dane: the comma inside it parts
  // nothing and each doubled quote stands for one. The file lies in the same folder as the designs
  // that name it.
  write("records.txt", "Anna Berg\n\"Carl, \"\"the\"\" Dane\"\nDora\n");
  std::vector<std::string> references;
  for (const int record : {1, 2, 3}) {
    references.push_back(renderedBytes(write("fixed.jvd", recordDesign(record, true).bytes())));
  }
  const fs::path design = write("chain.jvd", recordDesign(0, false).bytes());
  for (int disc = 0; disc < 3; ++disc) {
    EXPECT_EQ(renderedBytes(design), references[static_cast<std::size_t>(disc)])
        << "record " << disc + 1;
    fs::rename(labels::advancedCopyPath(design), design);
  }
  // Without this, the test would also pass if no label showed its record, as all bitmaps would
  // then be alike.
  EXPECT_NE(references[0], references[1]);
}

TEST(Ulvic, MergeFieldFileTextsArriveAsWritten) {
  // A template's merge-field file, written by the writers' quoting rule.
  const std::string text = "He said \"hi\", twice";
  // The text holds both a comma and quotes, so it survives only if the renderer reads fields by
  // the same rule that joinMergeFields writes them.
  const fs::path fields = write("fields.txt", suite::joinMergeFields({"first", text}) + "\n");
  DesignWriter merged({1, 3, 1180, 220});
  BasicDataBody data = basicDataBody(u"", 0);
  data.recordOffset = 1;
  merged.basicData(data);
  MergeTextBody field;
  field.head.sizeMm = 6;
  // Fields count from 1, so 2 picks the quoted text and not "first".
  field.field = 2;
  merged.mergeText({300, 500, 900, 600}, field);
  DesignWriter plain({1, 3, 1180, 220});
  plain.plainText({300, 500, 900, 600}, plainTextBody(u"He said \"hi\", twice", 6));
  // Both designs use the same box and text size, so the bitmaps are equal only if the merged text
  // arrived character for character.
  EXPECT_EQ(renderedBytes(write("template.jve", merged.bytes()), fields),
            renderedBytes(write("plain.jvd", plain.bytes())));
}

TEST(Ulvic, FailuresAreClearAndLeaveNoLabel) {
  const fs::path design = folder() / "broken.jvd";
  // Old outputs are planted before each run. Their absence afterwards shows that a failed run
  // clears them away, not merely that it wrote none.
  const auto stale = [&] {
    std::ofstream(labels::renderedBitmapPath(design)) << "old label";
    std::ofstream(labels::advancedCopyPath(design)) << "old copy";
  };
  struct Case {
    std::string bytes;  // empty: no design file at all
    int exitCode;
  };
  std::string cut = counterDesign(1, 1).bytes();
  // The start of the design stays intact and only its last ten bytes are missing, so the refusal
  // must come from noticing the early end.
  cut.resize(cut.size() - 10);
  const Case cases[] = {
      {"", labels::kRenderCannotOpen},
      {DesignWriter({1, 4, 1180, 220}).bytes(), labels::kRenderRefused},
      {cut, labels::kRenderRefused},
  };
  for (const Case& c : cases) {
    fs::remove(design);
    if (!c.bytes.empty()) write("broken.jvd", c.bytes);
    stale();
    const RenderRun run = render(design);
    EXPECT_EQ(run.status, RenderRun::Status::Failed);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_FALSE(fs::exists(labels::renderedBitmapPath(design)));
    EXPECT_FALSE(fs::exists(labels::advancedCopyPath(design)));
  }
  // With no arguments the source is empty, and the program ends before it sets up fonts or an
  // application.
  EXPECT_EQ(testenv::run(testenv::program("Ulvic"), {}).exitCode, labels::kRenderNoSource);
  // What the renderer writes is whole: a 1417 x 1417, 24-bit bitmap.
  const std::string bitmap = renderedBytes(write("good.jvd", counterDesign(5, 1).bytes()));
  // This one must be an ASSERT, because the lines below read at fixed offsets. 54 bytes are the
  // two bitmap headers, 14 and 40.
  ASSERT_GE(bitmap.size(), 54u);
  EXPECT_EQ(bitmap.substr(0, 2), "BM");
  // A row of 1417 pixels takes 4251 bytes at three each, and bitmap rows are padded to a multiple
  // of four: 4252.
  EXPECT_EQ(bitmap.size(), 54u + 4252u * 1417u);
  // Offset 28 holds the low byte of the bits per pixel.
  EXPECT_EQ(static_cast<unsigned char>(bitmap[28]), 24);
}

// What a label leaves out reaches its caller in the render notes (removed
// once read); a whole label has none.
TEST(Ulvic, WhatALabelLeavesOutReachesTheCaller) {
  DesignWriter lossy({1, 3, 1180, 220});
  // No gone.jpg is ever written. The label still counts as rendered, and the note is the only sign
  // of the loss.
  lossy.picture({100, 100, 300, 300}, u"gone.jpg");
  const fs::path design = write("lossy.jvd", lossy.bytes());
  RenderRun run = render(design);
  ASSERT_EQ(run.status, RenderRun::Status::Rendered) << run.message;
  EXPECT_EQ(run.notes,
            (std::vector<std::string>{"Picture [gone.jpg] is not drawn: the file is not found"}));
  EXPECT_FALSE(fs::exists(labels::renderNotesPath(design)));
  run = render(write("whole.jvd", counterDesign(1, 1).bytes()));
  ASSERT_EQ(run.status, RenderRun::Status::Rendered) << run.message;
  EXPECT_TRUE(run.notes.empty());
}

TEST(Ulvic, ShippedSamplesRender) {
  const fs::path samples = testenv::root() / "samples";
  // The samples are rendered from a copy, because outputs are written beside the design and the
  // loop below replaces records.jvd. An earlier copy has to go first: fs::copy fails on files that
  // already exist.
  fs::remove_all(samples);
  fs::copy(testenv::sourceDir() / "labels/render/samples", samples, fs::copy_options::recursive);
  const auto run = [&](const char* design, const char* fields = nullptr) {
    const fs::path path = samples / design;
    return labels::runLabelRenderer(testenv::program("Ulvic"), path,
                                    fields ? samples / fields : fs::path());
  };
  for (const RenderRun& r : {run("disc_label.jvd"), run("template.jve", "template_fields.txt")}) {
    EXPECT_EQ(r.status, RenderRun::Status::Rendered) << r.message;
  }
  // The records design draws the next record for each label of a run.
  std::vector<std::string> labels;
  for (int label = 0; label < 3; ++label) {
    const RenderRun r = run("records.jvd");
    ASSERT_EQ(r.status, RenderRun::Status::Rendered) << r.message;
    labels.push_back(plat::readFile(r.bitmap).value_or(""));
    // The local vector does not hide the namespace here, since a name before :: is never looked up
    // as a variable.
    fs::rename(labels::advancedCopyPath(samples / "records.jvd"), samples / "records.jvd");
  }
  EXPECT_NE(labels[0], labels[1]);
  EXPECT_NE(labels[1], labels[2]);
}

// Letters the design's face lacks print through the system's font fallback
// (two CJK texts give two different labels, not the same boxes), and the
// renderer's debug log goes to the suite's log folder.
TEST(Ulvic, AnyScriptPrintsAndTheDebugLogGoesToTheLogFolder) {
  const auto label = [](const char16_t* text, const char* name) {
    DesignWriter w({1, 3, 1180, 220});
    w.counter({300, 500, 900, 600}, counterBody(text, 1, 1));
    return renderedBytes(write(name, w.bytes()));
  };
  // Both texts use the same two characters in opposite order, so labels that showed only
  // placeholder boxes would come out equal.
  const std::string east = label(u"東京 ???", "east.jvd"), west = label(u"京東 ???", "west.jvd");
  ASSERT_FALSE(east.empty());
  EXPECT_NE(east, west);
  // The runs above have written this log; the test itself writes nothing to it.
  const auto log = plat::readFile(suite::suiteFolders().log / "Ulvic_DEBUG.log");
  ASSERT_TRUE(log.has_value());
  EXPECT_FALSE(log->empty());
}
