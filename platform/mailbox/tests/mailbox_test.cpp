// Mailboxes within one process: delivery, order, limits, malformed peers,
// odd captions and stale sockets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mailbox/receiver.h"
#include "platform/mailbox/wire.h"
#include "tests/support/event_pump.h"
#include "tests/support/listener.h"
#include "tests/support/test_env.h"

namespace mb = plat::mailbox;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Got {
  quint32 kind;
  QByteArray bytes;
};

// Counts the wake-ups the listener thread posts to a receiver's main thread.
class WakeUps : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) ++count;
    return false;
  }
};

class mailbox_ipc : public ::testing::Test {
 protected:
  // Claims `caption` and collects what arrives on this (the main) thread.
  void listen(const std::string& caption) {
    testenv::qtApp();
    mb::ClaimError error;
    auto claimed = mb::claim(caption, &error);
    ASSERT_TRUE(claimed) << error.message;
    receiver_ = std::make_unique<mb::Receiver>(std::move(*claimed));
    QObject::connect(receiver_.get(), &mb::Receiver::received, [this](quint32 kind, QByteArray b) {
      if (QThread::currentThread() != testenv::qtApp().thread()) offThread_ = true;
      got_.push_back({kind, b});
    });
  }

  bool pumpUntil(std::size_t count, std::chrono::milliseconds timeout = 30s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (got_.size() < count) {
      if (std::chrono::steady_clock::now() >= end) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  // Writes raw bytes to the socket of `caption`; returns the status word the
  // receiver answered with, or nothing when it closed without one.
  std::optional<std::uint32_t> rawExchange(const std::string& caption, const std::string& bytes) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto address = mb::wire::makeAddress(mb::mailboxFolder(), -1, mb::socketName(caption));
    EXPECT_TRUE(address);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address->addr), address->length), 0);
    // The listener answers on its own thread; the bound only keeps a broken
    // receiver from hanging the test.
    timeval bound{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[16];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, n);
    ::close(fd);
    if (answer.size() != 4) return std::nullopt;
    return mb::wire::decodeU32(answer);
  }

  static std::string frame(std::uint32_t magic, std::uint32_t op, std::uint32_t kind,
                           const std::string& caption, const std::string& payload,
                           std::optional<std::uint32_t> captionLength = {},
                           std::optional<std::uint32_t> payloadLength = {}) {
    mb::wire::Header h{magic, op, kind,
                       captionLength.value_or(static_cast<std::uint32_t>(caption.size())),
                       payloadLength.value_or(static_cast<std::uint32_t>(payload.size()))};
    const auto head = mb::wire::encodeHeader(h);
    return std::string(head.data(), head.size()) + caption + payload;
  }

  void SetUp() override { testenv::qtApp(); }

  std::unique_ptr<mb::Receiver> receiver_;
  std::vector<Got> got_;
  bool offThread_ = false;
};

TEST_F(mailbox_ipc, BurstArrivesWholeInOrderOnTheOwnersThread) {
  listen("ZR_Spooler:");
  EXPECT_TRUE(mb::exists("ZR_Spooler:"));
  constexpr int kCount = 1000;
  std::vector<mb::SendResult> results(kCount, mb::SendResult::Failed);
  std::thread sender([&] {
    for (int i = 0; i < kCount; ++i) {
      results[i] = mb::send("ZR_Spooler:", 1000 + i % 4, "message " + std::to_string(i));
    }
  });
  ASSERT_TRUE(pumpUntil(kCount));
  sender.join();
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(results[i], mb::SendResult::Delivered) << i;
    ASSERT_EQ(got_[i].kind, quint32(1000 + i % 4));
    ASSERT_EQ(got_[i].bytes.toStdString(), "message " + std::to_string(i));
  }
  EXPECT_FALSE(offThread_);
}

// An owner about to close hands out at once, in order, what its senders
// were told is delivered, without its event loop running again.
TEST_F(mailbox_ipc, AClosingOwnerTakesEveryAcknowledgedMessageAtOnce) {
  listen("ZR Robot Manager:");
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(mb::send("ZR Robot Manager:", 0, "command " + std::to_string(i)),
              mb::SendResult::Delivered);
  }
  receiver_->deliverPending();
  ASSERT_EQ(got_.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(got_[i].bytes.toStdString(), "command " + std::to_string(i));
  EXPECT_EQ(receiver_->pending(), 0u);
}

// An owner that closes takes nothing more: a send is refused before it is
// acknowledged and says why, a probe still finds the owner alive, and what
// was acknowledged before is still handed out.
TEST_F(mailbox_ipc, AClosingOwnerRefusesNewMessagesAndKeepsTheOnesItTook) {
  listen("ZR Robot Manager:");
  ASSERT_EQ(mb::send("ZR Robot Manager:", 0, "taken"), mb::SendResult::Delivered);
  receiver_->stopTaking();
  std::string why;
  EXPECT_EQ(mb::send("ZR Robot Manager:", 0, "refused", 5s, &why), mb::SendResult::Closing);
  EXPECT_NE(why.find("closing"), std::string::npos) << why;
  EXPECT_EQ(mb::probe("ZR Robot Manager:"), mb::SendResult::Delivered);
  receiver_->deliverPending();
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_EQ(got_[0].bytes.toStdString(), "taken");
}

// Many peers at once (more than the listener serves together) while the
// owner's main thread is busy: every acknowledged message is handed out once
// the main thread is free, none twice, each peer's in the order it sent them.
TEST_F(mailbox_ipc, ConcurrentSendersToABusyOwnerLoseNothing) {
  listen("Busy Owner:");
  constexpr int kSenders = 80;
  constexpr int kEach = 25;
  std::vector<std::vector<mb::SendResult>> results(
      kSenders, std::vector<mb::SendResult>(kEach, mb::SendResult::Failed));
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&results, s] {
      for (int i = 0; i < kEach; ++i)
        results[s][i] = mb::send("Busy Owner:", 1000, std::to_string(s) + " " + std::to_string(i));
    });
  }
  // The main thread hands nothing out until every sender has its answers.
  for (auto& t : senders) t.join();
  EXPECT_EQ(receiver_->pending(), std::size_t(kSenders * kEach));
  for (int s = 0; s < kSenders; ++s)
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(results[s][i], mb::SendResult::Delivered) << s;

  ASSERT_TRUE(pumpUntil(kSenders * kEach)) << got_.size();
  // Whatever the loop still holds is handed out: a message twice would show.
  ASSERT_TRUE(testenv::pumpUntilIdle());
  EXPECT_EQ(got_.size(), std::size_t(kSenders * kEach));
  std::vector<int> next(kSenders, 0);
  for (const Got& g : got_) {
    int s = -1, i = -1;
    ASSERT_EQ(std::sscanf(g.bytes.constData(), "%d %d", &s, &i), 2);
    ASSERT_TRUE(s >= 0 && s < kSenders);
    ASSERT_EQ(i, next[s]) << "peer " << s;
    ++next[s];
  }
  EXPECT_EQ(receiver_->pending(), 0u);
}

TEST_F(mailbox_ipc, HandlerThatRunsANestedEventLoopGetsNoSecondMessageMeanwhile) {
  mb::ClaimError error;
  auto claimed = mb::claim("Box", &error);
  ASSERT_TRUE(claimed);
  mb::Receiver receiver(std::move(*claimed));
  WakeUps wakeUps;
  receiver.installEventFilter(&wakeUps);
  int depth = 0, maxDepth = 0;
  std::vector<std::string> order;
  std::thread later;
  std::atomic<bool> laterSent{false};
  QObject::connect(&receiver, &mb::Receiver::received, [&](quint32, QByteArray bytes) {
    maxDepth = std::max(maxDepth, ++depth);
    if (!later.joinable()) {
      // Like a message box inside a handler: the event loop runs on while
      // more messages arrive, until it has been offered the wake-up that
      // "2" brings and has nothing left to do.
      const int wokenBefore = wakeUps.count;
      later = std::thread([&] {
        mb::send("Box", 1000, "2");
        mb::send("Box", 1000, "3");
        laterSent = true;
      });
      const auto end = std::chrono::steady_clock::now() + 30s;
      while ((!laterSent || wakeUps.count == wokenBefore) &&
             std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      }
      EXPECT_GT(wakeUps.count, wokenBefore);
      EXPECT_TRUE(testenv::pumpUntilIdle());
    }
    order.push_back(bytes.toStdString());
    --depth;
  });
  ASSERT_EQ(mb::send("Box", 1000, "1"), mb::SendResult::Delivered);
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (order.size() < 3 && std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  if (later.joinable()) later.join();
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(maxDepth, 1);
}

TEST_F(mailbox_ipc, CaptionIsOwnedOnceAndFreeAfterTheOwnerEnds) {
  listen("OrvanePro3:Tandrel1");
  // The owner's own main thread may send to itself (a program handing its
  // first command to its own mailbox): acknowledged without the main thread.
  ASSERT_EQ(mb::send("OrvanePro3:Tandrel1", 1002, "self"), mb::SendResult::Delivered);
  ASSERT_TRUE(pumpUntil(1));
  mb::ClaimError error;
  EXPECT_FALSE(mb::claim("OrvanePro3:Tandrel1", &error));
  EXPECT_EQ(error.reason, mb::ClaimError::Taken);
  EXPECT_FALSE(mb::exists("OrvanePro3:Tandrel2"));
  EXPECT_EQ(mb::send("OrvanePro3:Tandrel2", 1000, "x"), mb::SendResult::NoSuchMailbox);

  receiver_.reset();
  EXPECT_FALSE(mb::exists("OrvanePro3:Tandrel1"));
  EXPECT_EQ(mb::send("OrvanePro3:Tandrel1", 1000, "x"), mb::SendResult::NoSuchMailbox);
  EXPECT_TRUE(mb::claim("OrvanePro3:Tandrel1"));
}

TEST_F(mailbox_ipc, SendToAnOwnerThatNeverReadsEndsAtItsTimeOut) {
  auto claimed = mb::claim("Deaf");  // claimed, but no receiver accepts
  ASSERT_TRUE(claimed);
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  EXPECT_EQ(mb::send("Deaf", 1000, "hello", 300ms, &error), mb::SendResult::Failed);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 30s);
  EXPECT_NE(error.find("in time"), std::string::npos) << error;
}

// Peers that connect and never write hold nobody up, however many there
// are: the listener keeps accepting, and a real send goes through well
// within a bound shorter than any peer's read time-out.
TEST_F(mailbox_ipc, SilentPeersNeverHoldUpARealSend) {
  const std::string caption = "Quiet Room:";
  listen(caption);
  const auto address = mb::wire::makeAddress(mb::mailboxFolder(), -1, mb::socketName(caption));
  ASSERT_TRUE(address);
  std::vector<mb::wire::UniqueFd> silent;
  for (int i = 0; i < 300; ++i) {
    mb::wire::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address->addr), address->length) ==
        0)
      silent.push_back(std::move(fd));
  }
  ASSERT_GE(silent.size(), 100u);
  for (int i = 0; i < 3; ++i) {
    std::string error;
    EXPECT_EQ(mb::send(caption, 1000, "through " + std::to_string(i), 800ms, &error),
              mb::SendResult::Delivered)
        << error;
  }
  ASSERT_TRUE(pumpUntil(3));
  EXPECT_EQ(got_[2].bytes.toStdString(), "through 2");

  // The silent ones are closed by the receiver in the end.
  char byte;
  for (auto* fd : {&silent.front(), &silent.back()}) {
    timeval bound{30, 0};
    ::setsockopt(fd->get(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    const int flags = ::fcntl(fd->get(), F_GETFL);
    ::fcntl(fd->get(), F_SETFL, flags & ~O_NONBLOCK);
    EXPECT_EQ(::recv(fd->get(), &byte, 1, 0), 0);
  }
}

// A receiver tells which messages came from the process that owns a given
// caption, asked while that sender still waits for its acknowledgement.
TEST_F(mailbox_ipc, ReceiverRecognisesTheOwnerOfACheckedCaption) {
  testenv::qtApp();
  auto claimed = mb::claim("Checked Box:");
  ASSERT_TRUE(claimed);
  std::vector<std::pair<std::string, bool>> seen;
  mb::Receiver receiver(std::move(*claimed),
                        mb::SenderCheck{"Robots Owner:", [](std::uint32_t, std::string_view b) {
                                          return b.substr(0, 1) == "T";
                                        }});
  QObject::connect(&receiver, &mb::Receiver::received,
                   [&](quint32, QByteArray bytes, bool checked) {
                     seen.emplace_back(bytes.toStdString(), checked);
                   });
  const auto pump = [&](std::size_t count) {
    return testenv::waitFor(
        [&] {
          QCoreApplication::processEvents();
          return seen.size() >= count;
        },
        30s);
  };

  EXPECT_EQ(mb::send("Checked Box:", 1000, "T before"), mb::SendResult::Delivered);
  auto owner = mb::claim("Robots Owner:");
  ASSERT_TRUE(owner);
  EXPECT_TRUE(mb::ownedByProcess("Robots Owner:", ::getpid()));
  EXPECT_EQ(mb::send("Checked Box:", 1000, "T owner"), mb::SendResult::Delivered);
  EXPECT_EQ(mb::send("Checked Box:", 1000, "not checked"), mb::SendResult::Delivered);
  // Another process of the same user, while this one owns the caption.
  const auto other = testenv::run(testenv::program("velmora-mbox"),
                                  {"send", "Checked Box:", "--kind", "7", "--text", "T other"});
  EXPECT_EQ(other.exitCode, 0) << other.err;
  owner.reset();
  EXPECT_FALSE(mb::ownedByProcess("Robots Owner:", ::getpid()));
  EXPECT_EQ(mb::send("Checked Box:", 1000, "T after"), mb::SendResult::Delivered);

  ASSERT_TRUE(pump(5));
  // velmora-mbox sends the text of kind 7 with its terminator.
  seen[3].first.resize(seen[3].first.find('\0'));
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"T before", false},
                                                             {"T owner", true},
                                                             {"not checked", false},
                                                             {"T other", false},
                                                             {"T after", false}}));
}

TEST_F(mailbox_ipc, PayloadLimitIs64KiB) {
  listen("Big");
  std::string largest(mb::kMaxPayload, '\0');
  for (std::size_t i = 0; i < largest.size(); ++i) largest[i] = static_cast<char>(i * 7);
  EXPECT_EQ(mb::send("Big", 1000, largest), mb::SendResult::Delivered);
  EXPECT_EQ(mb::send("Big", 1002, ""), mb::SendResult::Delivered);
  std::string error;
  EXPECT_EQ(mb::send("Big", 1000, largest + "x", 5s, &error), mb::SendResult::Failed);
  EXPECT_NE(error.find("exceeds"), std::string::npos) << error;
  ASSERT_TRUE(pumpUntil(2));
  EXPECT_EQ(got_[0].bytes.toStdString(), largest);
  EXPECT_EQ(got_[1].kind, 1002u);
  EXPECT_TRUE(got_[1].bytes.isEmpty());
}

TEST_F(mailbox_ipc, MalformedFramesAreRefusedAndTheMailboxKeepsWorking) {
  const std::string caption = "ZR_Spooler:";
  listen(caption);
  using namespace mb::wire;
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::uint32_t> status;  // nothing: closed without an answer
  } cases[] = {
      {"bad magic", frame(0x12345678, OpDeliver, 1000, caption, "x"), StatusRefused},
      {"unknown op", frame(kMagic, 9, 1000, caption, "x"), StatusRefused},
      {"payload over 64 KiB announced", frame(kMagic, OpDeliver, 1000, caption, "", {}, 65537),
       StatusRefused},
      {"huge length field", frame(kMagic, OpDeliver, 1000, caption, "", {}, 0xFFFFFFFF),
       StatusRefused},
      {"caption too long", frame(kMagic, OpDeliver, 1000, "", "", 0x7FFFFFFF), StatusRefused},
      {"empty caption", frame(kMagic, OpDeliver, 1000, "", "x"), StatusRefused},
      {"probe with payload", frame(kMagic, OpProbe, 0, caption, "x"), StatusRefused},
      {"another caption", frame(kMagic, OpDeliver, 1000, "ZR_Spooler", "x"), StatusWrongCaption},
      {"short header", std::string("VMB1\x01", 5), std::nullopt},
      {"payload shorter than announced", frame(kMagic, OpDeliver, 1000, caption, "abc", {}, 100),
       std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(rawExchange(caption, c.bytes), c.status) << c.what;

  EXPECT_EQ(mb::send(caption, 1003, "still here"), mb::SendResult::Delivered);
  ASSERT_TRUE(pumpUntil(1));
  QCoreApplication::processEvents();
  ASSERT_EQ(got_.size(), 1u);  // nothing of the bad frames was queued
  EXPECT_EQ(got_[0].bytes.toStdString(), "still here");
}

TEST_F(mailbox_ipc, OddCaptionsStayInsideTheMailboxFolder) {
  const std::string captions[] = {"../../escape",   "a/b/c",  "..",
                                  "tab\tand\nline", "x.lock", std::string(2000, 'c')};
  for (const auto& caption : captions) {
    mb::ClaimError error;
    auto claimed = mb::claim(caption, &error);
    ASSERT_TRUE(claimed) << caption << ": " << error.message;
    mb::Receiver receiver(std::move(*claimed));
    EXPECT_TRUE(mb::exists(caption));
    EXPECT_EQ(mb::send(caption, 1000, caption), mb::SendResult::Delivered);
  }
  // Only the mailbox folder was written under the runtime folder.
  std::vector<std::string> top;
  for (const auto& entry : fs::directory_iterator(testenv::root() / "run" / "velmora")) {
    top.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(top, std::vector<std::string>{"mbox"});
  EXPECT_FALSE(fs::exists(testenv::root() / "escape"));

  for (const std::string& bad : {std::string(), std::string(mb::kMaxCaption + 1, 'c')}) {
    mb::ClaimError error;
    EXPECT_FALSE(mb::claim(bad, &error));
    EXPECT_EQ(error.reason, mb::ClaimError::BadCaption);
    EXPECT_FALSE(error.message.empty());
    EXPECT_EQ(mb::send(bad, 1000, "x"), mb::SendResult::NoSuchMailbox);
  }
}

TEST_F(mailbox_ipc, RuntimeFolderTooLongForASocketPathStillWorks) {
  const fs::path deep = testenv::root() / std::string(60, 'd') / std::string(60, 'e');
  fs::create_directories(deep);
  fs::permissions(deep, fs::perms::owner_all, fs::perm_options::replace);
  ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
  listen("ZR Robot Manager:");
  EXPECT_EQ(mb::send("ZR Robot Manager:", 0, "--caller X --action Check"),
            mb::SendResult::Delivered);
  ASSERT_TRUE(pumpUntil(1));
  EXPECT_EQ(got_[0].bytes.toStdString(), "--caller X --action Check");
}

TEST_F(mailbox_ipc, StaleSocketOfADeadOwnerIsReplaced) {
  const std::string caption = "ZR_Sorvik:";
  {
    // A socket file whose owner is gone, as a killed program leaves it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    auto address = mb::wire::makeAddress(mb::mailboxFolder(), -1, mb::socketName(caption));
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address->addr), address->length), 0);
    ::close(fd);
  }
  EXPECT_FALSE(mb::exists(caption));
  EXPECT_EQ(mb::probe(caption, 200ms), mb::SendResult::NoSuchMailbox);
  EXPECT_EQ(mb::send(caption, 1000, "x"), mb::SendResult::NoSuchMailbox);
  listen(caption);
  EXPECT_EQ(mb::send(caption, 1000, "x"), mb::SendResult::Delivered);
  EXPECT_TRUE(pumpUntil(1));
}

// The lock file of a caption's claim, opened as another process would.
int openLock(const std::string& caption) {
  const fs::path lock = mb::mailboxFolder() / (mb::socketName(caption) + ".lock");
  return ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

TEST_F(mailbox_ipc, ProbeCallsAMailboxGoneOnlyWhenNobodyOwnsItsCaption) {
  const std::string caption = "OrvanePro3:Fennic1";
  EXPECT_EQ(mb::probe(caption, 200ms), mb::SendResult::NoSuchMailbox);  // never claimed
  {
    // Claimed, but its owner never takes a message (stopped, or busy before
    // its receiver runs): not gone.
    auto claimed = mb::claim(caption);
    ASSERT_TRUE(claimed);
    EXPECT_EQ(mb::probe(caption, 200ms), mb::SendResult::Failed);
    EXPECT_FALSE(mb::exists(caption, 200ms));
  }
  EXPECT_EQ(mb::probe(caption, 200ms), mb::SendResult::NoSuchMailbox);
  {
    // An owner that holds the claim and is not listening yet: not gone.
    const int lock = openLock(caption);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(mb::probe(caption, 200ms), mb::SendResult::Failed);
    ::close(lock);
  }
  listen(caption);
  EXPECT_EQ(mb::probe(caption, 5s), mb::SendResult::Delivered);
  receiver_.reset();
  EXPECT_EQ(mb::probe(caption, 200ms), mb::SendResult::NoSuchMailbox);
}

// A probe holds the caption's lock, shared, for an instant: a claim made in
// that instant waits for it instead of calling the caption taken.
TEST_F(mailbox_ipc, AClaimIsNotRefusedByAProbeOfTheFreeCaption) {
  const std::string caption = "ZR_Spooler:";
  const int asker = openLock(caption);
  ASSERT_EQ(::flock(asker, LOCK_SH | LOCK_NB), 0);
  // The asker lets go as the claim begins: the claim finds the shared lock
  // held and waits for it, or finds the caption free.
  std::atomic<bool> claiming{false};
  std::thread release([asker, &claiming] {
    testenv::waitFor([&] { return claiming.load(); }, 20s);
    ::close(asker);
  });
  mb::ClaimError error;
  claiming = true;
  const auto owned = mb::claim(caption, &error);
  EXPECT_TRUE(owned) << error.message;
  release.join();

  // An owner's lock still makes the caption taken.
  mb::ClaimError second;
  EXPECT_FALSE(mb::claim(caption, &second));
  EXPECT_EQ(second.reason, mb::ClaimError::Taken);
}

}  // namespace
