// What a mailbox send costs beside the plain Unix-socket exchanges it is
// built from: one 388-byte status record per iteration.
//  - MailboxSend388: send() to a receiver in this process (connect, frame,
//    queue, acknowledgement), the receiver's thread draining as an owner does.
//  - UnixConnectRoundTrip388: connect, write 388 bytes, read a 4-byte answer,
//    close: the same shape without the mailbox's checks.
//  - UnixPersistentRoundTrip388: 388 bytes and a 4-byte answer on an open
//    connection: the floor.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/isolated_folders.h"
#include "platform/mailbox/receiver.h"
#include "platform/mailbox/notify_message.h"

namespace mb = plat::mailbox;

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

void MailboxSend388(benchmark::State& state) {
  std::atomic<long> handled{0};
  QThread owner;
  owner.start();
  auto claimed = mb::claim("Bench:Mailbox");
  if (!claimed) {
    state.SkipWithError("cannot claim");
    return;
  }
  auto* receiver = new mb::Receiver(std::move(*claimed));
  receiver->moveToThread(&owner);
  QObject::connect(
      receiver, &mb::Receiver::received, receiver, [&](quint32, QByteArray) { ++handled; },
      Qt::DirectConnection);
  for (auto _ : state) {
    if (mb::send("Bench:Mailbox", plat::COPYDATA_NOTIFY, kRecord) != mb::SendResult::Delivered) {
      state.SkipWithError("send failed");
      break;
    }
  }
  QMetaObject::invokeMethod(
      receiver, [receiver] { delete receiver; }, Qt::BlockingQueuedConnection);
  owner.quit();
  owner.wait();
  state.SetItemsProcessed(state.iterations());
}

void UnixConnectRoundTrip388(benchmark::State& state) {
  const std::string path = (mb::mailboxFolder() / "plain").string();
  ::unlink(path.c_str());
  int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(server, SOMAXCONN);
  std::atomic<bool> stop{false};
  std::thread acceptor([&] {
    char buffer[388];
    while (!stop) {
      int c = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) break;
      if (readAll(c, buffer, sizeof buffer)) ::send(c, "\0\0\0\0", 4, MSG_NOSIGNAL);
      ::close(c);
    }
  });
  for (auto _ : state) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::send(fd, kRecord.data(), kRecord.size(), MSG_NOSIGNAL);
    char answer[4];
    benchmark::DoNotOptimize(readAll(fd, answer, 4));
    ::close(fd);
  }
  stop = true;
  ::shutdown(server, SHUT_RDWR);
  acceptor.join();
  ::close(server);
  ::unlink(path.c_str());
  state.SetItemsProcessed(state.iterations());
}

void UnixPersistentRoundTrip388(benchmark::State& state) {
  int pair[2];
  ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  std::thread echo([fd = pair[1]] {
    char buffer[388];
    while (readAll(fd, buffer, sizeof buffer)) ::send(fd, "\0\0\0\0", 4, MSG_NOSIGNAL);
  });
  for (auto _ : state) {
    ::send(pair[0], kRecord.data(), kRecord.size(), MSG_NOSIGNAL);
    char answer[4];
    benchmark::DoNotOptimize(readAll(pair[0], answer, 4));
  }
  ::shutdown(pair[0], SHUT_RDWR);
  echo.join();
  ::close(pair[0]);
  ::close(pair[1]);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(MailboxSend388)->UseRealTime();
BENCHMARK(UnixConnectRoundTrip388)->UseRealTime();
BENCHMARK(UnixPersistentRoundTrip388)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Private folders (the mailboxes' among them), removed at the end.
  const testenv::IsolatedFolders folders;
  if (folders.root().empty()) return 2;
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
