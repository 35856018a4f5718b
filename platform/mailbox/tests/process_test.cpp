// Mailboxes between processes: one winner per caption, a caption freed by a
// killed owner, crossing sends, and the velmora-mbox tool's lines.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/notify_message.h"
#include "tests/support/listener.h"
#include "tests/support/running_program.h"
#include "tests/support/test_env.h"

namespace mb = plat::mailbox;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Child = testenv::RunningProgram;

fs::path tool() { return testenv::program("velmora-mbox"); }

// Opened in binary so the comparison sees the exact bytes. A file that cannot be opened reads as
// an empty string.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(mailbox_process, ConcurrentClaimsHaveExactlyOneWinner) {
  // The race is run three times, each with its own caption, so nothing left from one round can
  // decide the next.
  for (int round = 0; round < 3; ++round) {
    const std::string caption = "ZR_Spooler:" + std::to_string(round);
    // With a count of 1 the winner ends with 0 after the single message sent below. If that never
    // came, the timeout would end it with 1 instead of leaving it running.
    const std::vector<std::string> args{"listen", caption, "--count", "1", "--timeout-ms", "60000"};
    Child a(tool(), args), b(tool(), args);
    // The loser ends at once with 2; the winner keeps the caption.
    ASSERT_TRUE(testenv::waitFor([&] { return a.exitCode() || b.exitCode(); }, 60s));
    Child& loser = a.exitCode() ? a : b;
    Child& winner = a.exitCode() ? b : a;
    EXPECT_EQ(loser.exitCode(), 2);
    EXPECT_FALSE(winner.exitCode());
    // The loser's exit shows only that the caption is taken. The winner may not be answering yet,
    // so the send waits until it does.
    ASSERT_TRUE(testenv::waitFor([&] { return mb::exists(caption); }, 60s));
    EXPECT_EQ(mb::send(caption, 1000, plat::packNotify(plat::makeNotify("t", "", "", "", ""))),
              mb::SendResult::Delivered);
    EXPECT_EQ(winner.wait(), 0);
  }
}

TEST(mailbox_process, CaptionOfAKilledOwnerCanBeClaimedAgain) {
  const std::string caption = "ZR Robot Manager:";
  Child owner(tool(), {"listen", caption, "--timeout-ms", "120000"});
  ASSERT_TRUE(testenv::waitFor([&] { return mb::exists(caption); }, 60s));
  // While the owner lives the claim has to fail; otherwise the successful claim below would prove
  // nothing about its death.
  EXPECT_FALSE(mb::claim(caption));
  owner.kill();
  // The helper reports -1 for the killed child. This is asserted first so that the checks below
  // run with the owner really gone.
  ASSERT_EQ(owner.exitCode(), -1);

  // The owner had no normal exit in which to clean up, so whatever it left behind must not pass
  // for a living mailbox.
  EXPECT_FALSE(mb::exists(caption));
  testenv::Listener again(caption);
  ASSERT_TRUE(again.claimed());
  EXPECT_EQ(mb::send(caption, 0, "--caller X --action Check"), mb::SendResult::Delivered);
}

// A program that is stopped (SIGSTOP) still owns its caption: its mailbox does
// not answer, but it is not gone until the program is.
TEST(mailbox_process, AStoppedOwnerIsNotGoneUntilItDies) {
  const std::string caption = "OrvanePro3:Pellara1";
  Child owner(tool(), {"listen", caption, "--timeout-ms", "120000"});
  ASSERT_TRUE(testenv::waitFor([&] { return mb::exists(caption, 1s); }, 60s));
  ASSERT_TRUE(owner.pause());
  // The kernel still queues connections for a stopped process, but no status comes back, so the
  // probe runs out of its 300 ms and reports Failed. The second probe shows that the first one did
  // not make the mailbox look abandoned.
  EXPECT_EQ(mb::probe(caption, 300ms), mb::SendResult::Failed);
  EXPECT_EQ(mb::probe(caption, 300ms), mb::SendResult::Failed);
  owner.kill();
  // Death closes the listening socket, which turns the same probe from Failed into NoSuchMailbox.
  EXPECT_EQ(mb::probe(caption, 300ms), mb::SendResult::NoSuchMailbox);
}

TEST(mailbox_process, PeersSendingToEachOtherAtOnceDoNotDeadlock) {
  const fs::path peer = MAILBOX_PEER;
  // The two captions are swapped between the children, so each one owns the mailbox the other
  // sends to.
  Child a(peer, {"PeerA", "PeerB", "300"}), b(peer, {"PeerB", "PeerA", "300"});
  EXPECT_EQ(a.wait(120s), 0);
  EXPECT_EQ(b.wait(120s), 0);
}

TEST(mailbox_process, ListenPrintsOneFlushedLinePerMessage) {
  const fs::path out = testenv::root() / "listen.txt";
  const std::string caption = "OrvanePro3:Fennic1";
  // The count equals the number of sends below. If one were lost, the listener would run into its
  // timeout and exit with 1, which the wait below would catch.
  Child listener(tool(), {"listen", caption, "--count", "5", "--timeout-ms", "60000"}, out);
  ASSERT_TRUE(testenv::waitFor([&] { return mb::exists(caption); }, 60s));

  // The first entry names no kind and goes out as a status record. Kinds 1002 and 1001 pass
  // through UTF-16, 1003 and 0 through 8-bit text. Values such as "--SOURCE ..." may start with
  // dashes because the tool takes the argument after an option as it stands.
  const std::vector<std::vector<std::string>> sends = {
      {"--sender", "Autoloader", "--device", "E:", "--action", "load", "--result", "OK", "--info",
       "line 1\nline 2"},
      {"--kind", "1002", "--text", "--SOURCE C:\\q\\a.ovj"},
      {"--kind", "1001", "--text", "/home/u/label \xC3\xA9.lbl"},
      {"--kind", "1003", "--text", "no disc"},
      {"--kind", "0", "--text", "--action shutdown"},
  };
  for (const auto& extra : sends) {
    std::vector<std::string> args{"send", caption};
    args.insert(args.end(), extra.begin(), extra.end());
    // Each send has ended before the next one starts, which fixes the order of the lines in the
    // output.
    const auto r = testenv::run(tool(), args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
  ASSERT_EQ(listener.wait(), 0);
  // The line feed in the info comes out as a backslash and an 'n', while the path's own
  // backslashes and the UTF-8 bytes are unchanged.
  EXPECT_EQ(readAll(out),
            "kind=1000 sender=Autoloader device=E: action=load result=OK info=line 1\\nline 2\n"
            "kind=1002 text=--SOURCE C:\\q\\a.ovj\n"
            "kind=1001 text=/home/u/label \xC3\xA9.lbl\n"
            "kind=1003 text=no disc\n"
            "kind=0 text=--action shutdown\n");

  // The listener left after its fifth message, so the caption has no owner now.
  const auto missing = testenv::run(tool(), {"send", caption, "--text", "x"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("no such mailbox"), std::string::npos) << missing.err;
  EXPECT_EQ(testenv::run(tool(), {"--help"}).exitCode, 0);
  // An empty caption is a failed claim but not a taken one, hence 1 and not 2.
  EXPECT_EQ(testenv::run(tool(), {"listen", ""}).exitCode, 1);
}

}  // namespace
