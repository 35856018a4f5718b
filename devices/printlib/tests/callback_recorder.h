// Collects what the printer library reports to one context, for the tests.
#pragma once

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "devices/printlib/printlib.h"
#include "devices/printlib/sessions.h"
#include "tests/support/test_env.h"

namespace plibtest {

using namespace std::chrono_literals;

struct Message {
  int session;
  int message;
  int value;
};

// The context of a print: every message reported to it, in order.
struct Recorder {
  std::mutex mutex;
  std::vector<Message> messages;
  std::thread::id thread;

  static int callback(void* context, int session, int message, int value) {
    auto* self = static_cast<Recorder*>(context);
    std::lock_guard lock(self->mutex);
    self->messages.push_back({session, message, value});
    self->thread = std::this_thread::get_id();
    return 1;
  }
  std::vector<Message> taken() {
    std::lock_guard lock(mutex);
    return messages;
  }
  int ends() {
    int n = 0;
    for (const Message& m : taken()) n += m.message == ZR_PRN_MSG_END;
    return n;
  }
  bool waitForEnd(std::chrono::milliseconds limit = 5s) {
    return testenv::waitFor([&] { return ends() > 0; }, limit);
  }
};

// The messages of the sessions go out one by one, in order: once a session
// started now has had its end delivered, whatever the sessions reported
// before has been delivered too, or never will be.
inline void deliveredSoFar(plib::Sessions& sessions = plib::Sessions::instance()) {
  Recorder marker;
  const int id = sessions.start(&marker, &Recorder::callback, 10s,
                                [](plib::Session& s) { s.end(ZR_PRN_COMPLETED, "marker"); });
  sessions.publish(id);
  ASSERT_TRUE(marker.waitForEnd());
}

}  // namespace plibtest
