// Routing of received messages by kind, and the caption rules.
#include "frame/message_router.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "frame/tests/recording_owner.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"
#include "platform/registry/registry.h"
#include "suite/day_log.h"
#include "suite/registry_keys.h"
#include "tests/support/listener.h"
#include "tests/support/test_env.h"

using namespace frame;
using frametest::RecordingOwner;
using namespace std::chrono_literals;

namespace {

int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};

QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }
QByteArray utf16(const std::u16string& s) { return bytes(plat::utf16ToLeBytes(s)); }

}  // namespace

class Router : public ::testing::Test {
 protected:
  QCoreApplication app{argc, argv};
  RecordingOwner host;
  MessageRouter router;
  void SetUp() override { host.watch(router); }
};

TEST_F(Router, RecordsQueueAndStartTheHostTimer) {
  QSignalSpy monitor(&router, &MessageRouter::monitorText);
  QSignalSpy terminate(&router, &MessageRouter::terminateReceived);
  const auto record = plat::makeNotify("Autoloader", "E:", "load", "OK", " ");
  router.handle(1000, bytes(plat::packNotify(record)));
  router.handle(1000,
                bytes(plat::packNotify(plat::makeNotify("Autoloader", "", "Terminate", "", ""))),
                /*fromRobotsManager=*/true);
  EXPECT_EQ(host.messageTimerStarts, 1);  // not for "Terminate"
  EXPECT_EQ(terminate.count(), 1);
  auto first = router.takeMessage();
  ASSERT_TRUE(first && first->record);
  EXPECT_EQ(first->kind, 1000u);
  EXPECT_EQ(plat::packNotify(*first->record), plat::packNotify(record));
  EXPECT_EQ(plat::actionText(*router.takeMessage()->record), "Terminate");
  EXPECT_FALSE(router.takeMessage());
  EXPECT_EQ(monitor.count(), 2);
}

// Only the robots manager ends a program: a "Terminate" from anyone else,
// whatever sender name it carries, is neither queued nor obeyed.
TEST_F(Router, TerminateFromAnotherProgramIsDropped) {
  QSignalSpy terminate(&router, &MessageRouter::terminateReceived);
  for (const char* sender : {"Autoloader", "Testrel", "Kestrin"})
    router.handle(
        1000, bytes(plat::packNotify(plat::makeNotify(sender, "", "Terminate", "", "Occupied"))));
  EXPECT_EQ(terminate.count(), 0);
  EXPECT_EQ(host.messageTimerStarts, 0);
  EXPECT_FALSE(router.takeMessage());
}

TEST_F(Router, WrongSizedAndUnterminatedRecordsAreBounded) {
  std::string big(1000, 'A');  // no terminator anywhere, too long
  router.handle(1000, bytes(big));
  router.handle(1000, bytes("short"));
  const auto a = router.takeMessage();
  ASSERT_TRUE(a && a->record);
  EXPECT_EQ(plat::senderText(*a->record), std::string(31, 'A'));
  EXPECT_EQ(plat::infoText(*a->record).size(), 259u);
  const auto b = router.takeMessage();
  ASSERT_TRUE(b && b->record);
  EXPECT_EQ(plat::senderText(*b->record), "short");
}

TEST_F(Router, TextKindsAndOtherKinds) {
  QSignalSpy monitor(&router, &MessageRouter::monitorText);
  QSignalSpy refreshed(&router, &MessageRouter::captionRefreshed);
  router.handle(1001, utf16(u"/labels/disc \u00e9.jvd"));
  EXPECT_EQ(host.messageTimerStarts, 0);    // the owner finds text items itself
  router.handle(1001, QByteArray(6, 'x'));  // no file
  EXPECT_EQ(host.noFileStarts, 1);
  router.handle(1003, bytes("error text"));
  router.handle(7, QByteArray(100, 'a'));  // another kind, another size: a text item as 1001
  router.handle(9, bytes(plat::packNotify(plat::makeNotify("S", "", "A", "", ""))));
  EXPECT_EQ(host.messageTimerStarts, 2);
  EXPECT_EQ(refreshed.count(), 3);

  auto m = router.takeMessage();
  EXPECT_EQ(m->kind, 1001u);
  EXPECT_EQ(m->text, "/labels/disc \xC3\xA9.jvd");
  m = router.takeMessage();
  EXPECT_EQ(m->kind, 1001u);
  EXPECT_FALSE(m->record);
  m = router.takeMessage();
  EXPECT_EQ(m->kind, 9u);
  ASSERT_TRUE(m->record);
  EXPECT_FALSE(router.takeMessage());
  QStringList shown;
  for (const auto& args : monitor) shown << args.at(0).toString();
  EXPECT_EQ(shown, (QStringList{"1001", "1001", "1003", "1001", "9"}));
}

TEST_F(Router, PrintSettingsWaitTakesRecordsInstead) {
  std::vector<std::string> seen;
  router.setPrintSettingsSink(
      [&](const plat::NotifyMessage& m) { seen.push_back(plat::actionText(m)); });
  router.printSettingsWait = true;
  router.handle(1000,
                bytes(plat::packNotify(plat::makeNotify("Autoloader", "", "Bypass", "OK", ""))));
  EXPECT_EQ(seen, std::vector<std::string>{"Bypass"});
  EXPECT_EQ(router.queued(), 0u);
  EXPECT_EQ(host.messageTimerStarts, 0);
}

TEST(Caption, PartsAndOwnCaptionIsNoListener) {
  EXPECT_EQ(captionParts("OrvanePro3:Tandrel1").tail, "Tandrel1");
  EXPECT_EQ(captionParts("ZR_Spooler:").tail, "");
  EXPECT_EQ(captionParts("My Host:A B").underscored, "My_Host:A_B");

  int argc2 = 1;
  QCoreApplication app(argc2, argv);
  MessageRouter router;
  auto claim = claimCaption("Frame Test:", true);
  ASSERT_TRUE(claim);
  EXPECT_EQ(claim->caption(), "Frame Test:1");
  auto second = claimCaption("Frame Test:", true);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->caption(), "Frame Test:2");
  EXPECT_FALSE(claimCaption("Frame Test:1", false));
  router.start(std::move(*claim));
  router.addListener("Frame Test:1");
  router.addListener("Other:");
  EXPECT_EQ(router.listeners(), std::vector<std::string>{"Other:"});
}

// The program's day log lines that contain `text` (the log is on).
std::size_t logLinesWith(const std::string& text) {
  const auto log = plat::readFile(suite::LogFolder() /
                                  plat::format("%02d", plat::localNow().tm_mday) / "Router.log");
  std::size_t count = 0;
  for (std::size_t at = log ? log->find(text) : std::string::npos; at != std::string::npos;
       at = log->find(text, at + 1))
    ++count;
  return count;
}

class Relay : public Router {
 protected:
  void SetUp() override {
    Router::SetUp();
    plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kMakerKey)->setDword("Debug", 1);
    suite::InitLog();
    suite::SetLogFileName("Router.log");
  }
  void TearDown() override { suite::SetLoggingOn(false); }
  static std::string record(int n) {
    return plat::packNotify(plat::makeNotify("Kestrin", "", "LogInfo", "", std::to_string(n)));
  }
  bool waitListeners(const std::vector<std::string>& expected) {
    return testenv::waitFor([&] { return testenv::pumpEvents(), router.listeners() == expected; },
                            20s);
  }
};

// A caption given twice is listed once. A listener whose mailbox has gone is
// dropped after its third failed relay in a row, with one log line; one that
// answers stays and gets every record.
TEST_F(Relay, ListenersAreListedOnceAndDroppedAfterThreeFailedRelays) {
  testenv::Listener present("Router Listener:");
  ASSERT_TRUE(present.claimed());
  router.addListener("Router Listener:");
  router.addListener("Router Listener:");
  router.addListener("Router Gone:");
  EXPECT_EQ(router.listeners(), (std::vector<std::string>{"Router Listener:", "Router Gone:"}));
  for (int n = 0; n < 5; ++n) router.relay(1000, record(n));
  ASSERT_TRUE(waitListeners({"Router Listener:"}));
  ASSERT_TRUE(router.relayed(20s));
  EXPECT_EQ(logLinesWith("Listener [Router Gone:] dropped"), 1u);
  EXPECT_EQ(present.takeAll().size(), 5u);
  // Its next command lists it again.
  router.addListener("Router Gone:");
  EXPECT_EQ(router.listeners(), (std::vector<std::string>{"Router Listener:", "Router Gone:"}));
}

// A listener that takes nothing (stopped, hung: its caption is claimed but
// nobody reads) holds up neither the relaying program nor the listener
// after it: relay() returns while the sends to it still wait, and the other
// listener gets every record in order. Once it has gone it is dropped.
TEST_F(Relay, AListenerThatStopsReadingHoldsUpNobody) {
  auto hung = plat::mailbox::claim("Router Hung:");
  ASSERT_TRUE(hung);
  testenv::Listener present("Router Listener:");
  ASSERT_TRUE(present.claimed());
  router.addListener("Router Hung:");
  router.addListener("Router Listener:");
  for (int n = 0; n < 5; ++n) router.relay(1000, record(n));
  EXPECT_FALSE(router.relayed(0ms));  // the first send to the hung listener still waits
  for (int n = 0; n < 5; ++n) {
    const auto got = present.nextRecord();
    ASSERT_TRUE(got) << n;
    EXPECT_EQ(plat::infoText(*got), std::to_string(n));
  }
  EXPECT_FALSE(router.relayed(0ms));

  hung.reset();
  ASSERT_TRUE(waitListeners({"Router Listener:"}));
  ASSERT_TRUE(router.relayed(20s));
  EXPECT_EQ(logLinesWith("Listener [Router Hung:] dropped"), 1u);
}

// The records waiting for a listener are bounded: past the limit they are
// left out, with one log line.
TEST_F(Relay, TheQueueOfAListenerIsBounded) {
  auto hung = plat::mailbox::claim("Router Hung:");
  ASSERT_TRUE(hung);
  router.addListener("Router Hung:");
  for (std::size_t n = 0; n < kRelayQueueLimit + 10; ++n) router.relay(1000, record(int(n)));
  EXPECT_EQ(logLinesWith("Relay to [Router Hung:]: it does not keep up"), 1u);
  hung.reset();
  ASSERT_TRUE(waitListeners({}));
  ASSERT_TRUE(router.relayed(20s));
}
