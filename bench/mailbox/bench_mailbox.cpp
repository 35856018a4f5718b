// What a mailbox send costs beside the plain Unix-socket exchange it is
// built from, one 388-byte status record a send, taken in turn so that a
// busy machine slows both alike:
//  - mailbox send: send() to a receiver in this process (connect, frame,
//    queue, acknowledgement), its owner's thread draining as an owner does;
//  - connect round trip: connect, write 388 bytes, read a 4-byte answer,
//    close: the same shape without the mailbox's checks (the goal: the send
//    at most 2x this);
//  - open-connection round trip: 388 bytes and a 4-byte answer on a
//    connection kept open, the floor.
// Each round times BATCH exchanges of each kind in turn; the figures are
// min, median and max over the rounds of microseconds an exchange and of
// the ratio to the connect round trip, with the load average and the
// process's peak memory.
//   bench_mailbox [ROUNDS [BATCH]]   (default 15 rounds of 2000)
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/peak_memory.h"
#include "platform/mailbox/notify_message.h"
#include "platform/mailbox/receiver.h"
#include "tests/support/isolated_folders.h"

namespace mb = plat::mailbox;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kRecord =
    plat::packNotify(plat::makeNotify("Autoloader", "E:", "load", "OK", "bench"));

bool readAll(int fd, char* out, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, out + got, size - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// A mailbox claimed in this process, its receiver on an owner thread.
class MailboxPeer {
 public:
  MailboxPeer() {
    owner_.start();
    auto claimed = mb::claim("Bench:Mailbox");
    if (!claimed) {
      std::fprintf(stderr, "bench_mailbox: cannot claim the mailbox\n");
      std::exit(1);
    }
    receiver_ = new mb::Receiver(std::move(*claimed));
    receiver_->moveToThread(&owner_);
    QObject::connect(
        receiver_, &mb::Receiver::received, receiver_, [this](quint32, QByteArray) { ++handled_; },
        Qt::DirectConnection);
  }
  ~MailboxPeer() {
    QMetaObject::invokeMethod(
        receiver_, [r = receiver_] { delete r; }, Qt::BlockingQueuedConnection);
    owner_.quit();
    owner_.wait();
  }
  void exchange() {
    if (mb::send("Bench:Mailbox", plat::COPYDATA_NOTIFY, kRecord) != mb::SendResult::Delivered) {
      std::fprintf(stderr, "bench_mailbox: a send failed\n");
      std::exit(1);
    }
  }

 private:
  QThread owner_;
  mb::Receiver* receiver_ = nullptr;
  std::atomic<long> handled_{0};
};

// A plain listening socket that reads 388 bytes and answers 4 per connection.
class PlainPeer {
 public:
  PlainPeer() {
    const std::string path = (mb::mailboxFolder() / "plain").string();
    ::unlink(path.c_str());
    server_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    addr_.sun_family = AF_UNIX;
    std::memcpy(addr_.sun_path, path.c_str(), path.size() + 1);
    ::bind(server_, reinterpret_cast<sockaddr*>(&addr_), sizeof addr_);
    ::listen(server_, SOMAXCONN);
    acceptor_ = std::thread([this] {
      char buffer[388];
      for (;;) {
        int c = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) break;
        if (readAll(c, buffer, sizeof buffer)) ::send(c, "\0\0\0\0", 4, MSG_NOSIGNAL);
        ::close(c);
      }
    });
  }
  ~PlainPeer() {
    ::shutdown(server_, SHUT_RDWR);
    acceptor_.join();
    ::close(server_);
    ::unlink(addr_.sun_path);
  }
  void exchange() {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr_), sizeof addr_);
    ::send(fd, kRecord.data(), kRecord.size(), MSG_NOSIGNAL);
    char answer[4];
    readAll(fd, answer, 4);
    ::close(fd);
  }

 private:
  int server_ = -1;
  sockaddr_un addr_{};
  std::thread acceptor_;
};

// Two ends of a connection kept open, the far one echoing 4 bytes.
class OpenPeer {
 public:
  OpenPeer() {
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair_);
    echo_ = std::thread([fd = pair_[1]] {
      char buffer[388];
      while (readAll(fd, buffer, sizeof buffer)) ::send(fd, "\0\0\0\0", 4, MSG_NOSIGNAL);
    });
  }
  ~OpenPeer() {
    ::shutdown(pair_[0], SHUT_RDWR);
    echo_.join();
    ::close(pair_[0]);
    ::close(pair_[1]);
  }
  void exchange() {
    ::send(pair_[0], kRecord.data(), kRecord.size(), MSG_NOSIGNAL);
    char answer[4];
    readAll(pair_[0], answer, 4);
  }

 private:
  int pair_[2] = {-1, -1};
  std::thread echo_;
};

// Microseconds an exchange over `batch` exchanges.
double timeBatch(const std::function<void()>& exchange, int batch) {
  const auto start = Clock::now();
  for (int i = 0; i < batch; ++i) exchange();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / batch;
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

void row(const char* name, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  std::printf("  %-36s%10.3f%10.3f%10.3f\n", name, v.front(), median, v.back());
}

}  // namespace

int main(int argc, char** argv) {
  // Private folders (the mailboxes' among them), removed at the end.
  const testenv::IsolatedFolders folders;
  if (folders.root().empty()) return 2;
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const int batch = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;

  MailboxPeer mailbox;
  PlainPeer plain;
  OpenPeer open;
  const auto send = [&] { mailbox.exchange(); };
  const auto connectRoundTrip = [&] { plain.exchange(); };
  const auto openRoundTrip = [&] { open.exchange(); };
  timeBatch(send, batch / 4 + 1);  // warm-up
  timeBatch(connectRoundTrip, batch / 4 + 1);

  const std::string loadBefore = loadAverage();
  std::vector<double> tSend, tConnect, tOpen, ratio, ratioOpen;
  for (int r = 0; r < rounds; ++r) {
    tSend.push_back(timeBatch(send, batch));
    tConnect.push_back(timeBatch(connectRoundTrip, batch));
    tOpen.push_back(timeBatch(openRoundTrip, batch));
    ratio.push_back(tSend.back() / tConnect.back());
    ratioOpen.push_back(tOpen.back() / tConnect.back());
  }
  std::printf("388-byte records, %d rounds of %d exchanges of each kind in turn\n", rounds, batch);
  std::printf("load average %s before, %s after\n", loadBefore.c_str(), loadAverage().c_str());
  bench::printPeakMemory();
  std::printf("  %-36s%10s%10s%10s\n", "figure", "min", "median", "max");
  row("us, mailbox send", tSend);
  row("us, connect round trip", tConnect);
  row("us, open-connection round trip", tOpen);
  row("ratio send / connect (goal <= 2)", ratio);
  row("ratio open / connect", ratioOpen);
  return 0;
}
