// A test program that owns one mailbox and sends to another from its main
// thread while its own mailbox receives: two of these, pointed at each other,
// show that crossing sends never deadlock.
//
//   mailbox_peer OWN OTHER COUNT
// Exits 0 when all COUNT sends were delivered and COUNT messages "0".."COUNT-1"
// arrived in order from the other peer; 1 otherwise.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/mailbox/receiver.h"

namespace mb = plat::mailbox;
using namespace std::chrono_literals;

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string own = argv[1], other = argv[2];
  const int count = std::stoi(argv[3]);
  QCoreApplication app(argc, argv);
  auto claimed = mb::claim(own);
  if (!claimed) return 3;
  mb::Receiver receiver(std::move(*claimed));
  int next = 0;
  bool inOrder = true;
  QObject::connect(&receiver, &mb::Receiver::received, [&](quint32, QByteArray bytes) {
    if (bytes.toStdString() != std::to_string(next)) inOrder = false;
    ++next;
  });

  const auto end = std::chrono::steady_clock::now() + 60s;
  while (!mb::exists(other, 1s)) {
    if (std::chrono::steady_clock::now() > end) return 4;
    std::this_thread::sleep_for(10ms);
  }
  // The main thread is blocked in each send; only the listener thread can
  // take the other peer's messages meanwhile.
  for (int i = 0; i < count; ++i) {
    std::string error;
    if (mb::send(other, 1000, std::to_string(i), 10s, &error) != mb::SendResult::Delivered) {
      std::fprintf(stderr, "send %d failed: %s\n", i, error.c_str());
      return 1;
    }
  }
  // All COUNT messages from the other peer mean it has finished sending to us.
  while (next < count && std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return next == count && inOrder ? 0 : 1;
}
