// Parsing of command texts.
#include <gtest/gtest.h>

#include "platform/core/process.h"
#include "queue/model/queue_command.h"

using namespace kestrin;

// Gives command texts to parseCommand and compares the kind, caller, value and log line that come
// back. The first test holds texts that are carried out or ignored, the second those refused with
// a reason. The last one sends an argument list through joinCommandLine first, so both functions
// must agree on quoting.
TEST(QueueCommand, CommandsAndTheirValues) {
  struct Case {
    const char* text;
    CommandKind kind;
    const char* caller;
    const char* value;
    const char* log;
  };
  // A --SOURCE value runs to the end of its line, blanks included, while --CHECKQUEUE takes one
  // word. An unknown command, a lone caller and a blank text give None without a refusal.
  const Case cases[] = {
      {"--CALLER OrvanePro3:Fennic1 --SOURCE C:\\Docs\\Job 1.ovj", CommandKind::Source,
       "OrvanePro3:Fennic1", "C:\\Docs\\Job 1.ovj", "receive new job."},
      {"--source /q/a.ovj", CommandKind::Source, "", "/q/a.ovj", "receive new job."},
      {"--SOURCE /q/a b.ovj\nrest", CommandKind::Source, "", "/q/a b.ovj", "receive new job."},
      {"--CALLER X:1", CommandKind::None, "X:1", "", ""},
      {"--DELETEQUEUE all", CommandKind::DeleteQueue, "", "all", " --DELETEQUEUE [all]"},
      {"--CALLER C --DELETEQUEUE", CommandKind::DeleteQueue, "C", "", "C --DELETEQUEUE []"},
      {"--CHECKQUEUE 1 ZR-Script", CommandKind::CheckQueue, "", "1", " --CHECKQUEUE 1"},
      {"--AutoCheckDisc TRUE", CommandKind::AutoCheckDisc, "", "TRUE", " --AUTOCHECKDISC TRUE"},
      {"--CHANGETARGECOPIES 20240101000001 4", CommandKind::ChangeTargetCopies, "",
       "20240101000001", " --CHANGETARGECOPIES [20240101000001] TargetCopies to 4"},
      {"--NOSUCH x", CommandKind::None, "", "", ""},
      {"   ", CommandKind::None, "", "", ""},
  };
  for (const auto& c : cases) {
    const QueueCommand cmd = parseCommand(c.text);
    EXPECT_EQ(cmd.kind, c.kind) << c.text;
    EXPECT_EQ(cmd.caller, c.caller) << c.text;
    EXPECT_EQ(cmd.value, c.value) << c.text;
    EXPECT_EQ(cmd.logLine(), c.log) << c.text;
    EXPECT_TRUE(cmd.refused.empty()) << c.text;
  }
  // The command name is matched in either case, but its value is not: "TRUE" is accepted and still
  // leaves the flag off.
  EXPECT_TRUE(parseCommand("--AUTOCHECKDISC true").autoCheckDisc);
  EXPECT_FALSE(parseCommand("--AUTOCHECKDISC TRUE").autoCheckDisc);
}

TEST(QueueCommand, MissingOrBadValuesAreRefusedWithALogLine) {
  // A copy count must be a whole number above zero. --SOURCE needs a value, unlike --DELETEQUEUE
  // in the table above.
  const char* refused[] = {
      "--CHANGETARGECOPIES 20240101000001 five",
      "--CHANGETARGECOPIES 20240101000001 2x",
      "--CHANGETARGECOPIES 20240101000001 0",
      "--CHANGETARGECOPIES 20240101000001",
      "--AUTOCHECKDISC",
      "--SOURCE",
      "--SOURCE ",
  };
  for (const char* text : refused) {
    const QueueCommand cmd = parseCommand(text);
    EXPECT_EQ(cmd.kind, CommandKind::None) << text;
    EXPECT_FALSE(cmd.refused.empty()) << text;
  }
  // The path has 301 characters. Looking for "longer" makes sure that its length was the reason
  // for the refusal.
  const QueueCommand tooLong = parseCommand("--SOURCE /" + std::string(300, 'a'));
  EXPECT_EQ(tooLong.kind, CommandKind::None);
  EXPECT_NE(tooLong.refused.find("longer"), std::string::npos);
}

TEST(QueueCommand, JoinedArgumentsComeBackWhole) {
  // The blank in the caller and the quotes in the path are what a plain join with blanks would
  // lose.
  const std::vector<std::string> args = {"--caller", "My App:1", "--source",
                                         "/q/r/Job \"x\" 1.ovj"};
  const QueueCommand cmd = parseCommand(plat::joinCommandLine(args));
  EXPECT_EQ(cmd.kind, CommandKind::Source);
  EXPECT_EQ(cmd.caller, "My App:1");
  EXPECT_EQ(cmd.value, "/q/r/Job \"x\" 1.ovj");
}
