// The merge-field record: what the writers put in and the renderer reads back.
#include "suite/merge_line.h"

#include <gtest/gtest.h>

using suite::joinMergeFields;
using suite::splitMergeColumns;
using suite::splitMergeRecords;

namespace {
using Texts = std::vector<std::string>;

Texts readBack(const std::string& fileText) {
  const Texts records = splitMergeRecords(fileText, ",", "\"");
  EXPECT_EQ(records.size(), 1u) << fileText;
  return records.empty() ? Texts{} : splitMergeColumns(records[0], ",", "\"");
}
}  // namespace

TEST(MergeLine, EveryFieldTextSurvivesTheFileBothJoins) {
  const std::vector<Texts> cases = {
      {"Anna", "Berg"},
      {"He said \"hi\"", "\"", "\"\"", ""},
      {"two\nlines", "with CR LF\r\ninside", "end\n"},
      {"Berg, Anna", "a,b,,c", " leading blank", "trailing blank "},
      {"C:\\Labels\\logo.jpg", "\xc3\xa9t\xc3\xa9", "|p"},
      {""},
  };
  for (const auto& fields : cases) {
    for (const char* joiner : {", ", ","}) {
      // The writers end the line with a line feed (CR LF where text mode adds it).
      for (const char* lineEnd : {"\n", "\r\n"}) {
        EXPECT_EQ(readBack(joinMergeFields(fields, joiner) + lineEnd), fields)
            << joinMergeFields(fields, joiner);
      }
    }
  }
}

TEST(MergeLine, WriterQuotesAndJoins) {
  EXPECT_EQ(joinMergeFields({"A", "Page 1", ""}), "\"A\", \"Page 1\", \"\"");
  EXPECT_EQ(joinMergeFields({"a\"b"}, ","), "\"a\"\"b\"");
  EXPECT_EQ(joinMergeFields({}), "");
}

TEST(MergeLine, UnquotedDataReadsAsSeparatorsAndDroppedQuotes) {
  struct Case {
    std::string record;
    Texts columns;
  };
  const std::vector<Case> cases = {
      {"Anna, Berg", {"Anna", " Berg"}},          // nothing trimmed
      {"5\" disc,x", {"5 disc", "x"}},            // a quote inside a column is dropped
      {"a\"b,c\"d", {"ab", "cd"}},                // and opens nothing there
      {"\"Anna\" x, Berg", {"Anna x", " Berg"}},  // text after a closing quote stays
      {"", {""}},
      {",,", {"", "", ""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(splitMergeColumns(c.record, ",", "\""), c.columns) << c.record;
  // Without a quote character quotes are text; without a separator the
  // record is one column.
  EXPECT_EQ(splitMergeColumns("\"a\",b", ",", ""), (Texts{"\"a\"", "b"}));
  EXPECT_EQ(splitMergeColumns("a,b", "", "\""), (Texts{"a,b"}));
  // Other separator and quote characters, also beyond ASCII.
  EXPECT_EQ(splitMergeColumns("'x;y';z", ";", "'"), (Texts{"x;y", "z"}));
  EXPECT_EQ(splitMergeColumns("a\xc2\xa7"
                              "b",
                              "\xc2\xa7", "\""),
            (Texts{"a", "b"}));
}

TEST(MergeLine, RecordsEndAtLineEndsOutsideQuotes) {
  const std::string data =
      "Title 1,Title 2\r\n"
      "\"first\nstill first\",x\n"
      "\n"
      "last without line end";
  EXPECT_EQ(splitMergeRecords(data, ",", "\""),
            (Texts{"Title 1,Title 2", "\"first\nstill first\",x", "", "last without line end"}));
  // A quoted column never closed runs to the end of the data.
  EXPECT_EQ(splitMergeRecords("\"open,\nnext\n", ",", "\""), (Texts{"\"open,\nnext\n"}));
  EXPECT_TRUE(splitMergeRecords("", ",", "\"").empty());
}
