// Print sessions: what callers see of a backend, whatever the backend does.
#include "devices/printlib/sessions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "devices/printlib/tests/callback_recorder.h"
#include "tests/support/test_env.h"

namespace {

using namespace std::chrono_literals;
using plibtest::deliveredSoFar;
using plibtest::Recorder;

// Runs a backend's work and tells when it has returned.
struct Returned {
  std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
  plib::Sessions::Work around(plib::Sessions::Work work) const {
    return [flag = flag, work = std::move(work)](plib::Session& s) {
      work(s);
      *flag = true;
    };
  }
  bool wait() const {
    return testenv::waitFor([&] { return flag->load(); }, 20s);
  }
};

TEST(PrintSessions, OneEndPerSessionAndNothingAfterIt) {
  plib::Sessions sessions;
  Recorder recorder;
  const Returned returned;
  const int id =
      sessions.start(&recorder, &Recorder::callback, 10s, returned.around([](plib::Session& s) {
        s.progress(40);
        s.end(ZR_PRN_COMPLETED, "done");
        s.end(ZR_PRN_CANCELED, "a second end");
        s.progress(90);
      }));
  sessions.publish(id);
  ASSERT_TRUE(recorder.waitForEnd());
  ASSERT_TRUE(returned.wait());
  deliveredSoFar(sessions);
  const auto seen = recorder.taken();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, ZR_PRN_MSG_PROGRESS);
  EXPECT_EQ(seen[0].value, 40);
  EXPECT_EQ(seen[1].message, ZR_PRN_MSG_END);
  EXPECT_EQ(seen[1].value, ZR_PRN_COMPLETED);
  EXPECT_EQ(seen[1].session, id);
  EXPECT_NE(recorder.thread, std::this_thread::get_id());
  std::string text;
  EXPECT_EQ(sessions.endMessage(id, &text), ZR_PRN_COMPLETED);
  EXPECT_EQ(text, "done");
}

TEST(PrintSessions, NothingReachesTheCallerBeforeTheNumberIsPublished) {
  plib::Sessions sessions;
  Recorder recorder;
  const Returned returned;
  const int id = sessions.start(
      &recorder, &Recorder::callback, 10s,
      returned.around([](plib::Session& s) { s.end(ZR_PRN_PRINT_FAILED, "at once"); }));
  ASSERT_TRUE(returned.wait());
  deliveredSoFar(sessions);
  EXPECT_TRUE(recorder.taken().empty());
  sessions.publish(id);
  EXPECT_TRUE(recorder.waitForEnd());
}

// A backend that hangs, one that returns without an end, one whose end comes
// after the time limit, one that restarts its limit: each caller sees
// exactly one end.
TEST(PrintSessions, EveryBackendOutcomeEndsOnce) {
  struct Case {
    const char* name;
    plib::Sessions::Work work;
    int expected;
  };
  const std::vector<Case> cases = {
      {"hangs until the limit",
       [](plib::Session& s) {
         while (s.pause(50ms)) {
         }
       },
       ZR_PRN_CANCELED},
      {"returns without an end", [](plib::Session&) {}, ZR_PRN_PRINT_FAILED},
      {"ends late, after the limit",
       [](plib::Session& s) {
         while (s.pause(50ms)) {
         }
         s.end(ZR_PRN_COMPLETED, "too late");
       },
       ZR_PRN_CANCELED},
      // Work on another clock than the printer's gets a limit of its own.
      {"slow work under its own limit, then ends in the printer's time",
       [](plib::Session& s) {
         s.limit(5s);
         std::this_thread::sleep_for(600ms);
         s.limit(300ms);
         s.end(ZR_PRN_COMPLETED, "in time");
       },
       ZR_PRN_COMPLETED},
      {"hangs past a limit that was restarted",
       [](plib::Session& s) {
         s.limit(400ms);
         while (s.pause(50ms)) {
         }
       },
       ZR_PRN_CANCELED},
  };
  plib::Sessions sessions;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    const Returned returned;
    const int id = sessions.start(&recorder, &Recorder::callback, 300ms, returned.around(c.work));
    sessions.publish(id);
    ASSERT_TRUE(recorder.waitForEnd());
    ASSERT_TRUE(returned.wait());
    deliveredSoFar(sessions);
    EXPECT_EQ(recorder.ends(), 1);
    EXPECT_EQ(recorder.taken().back().value, c.expected);
  }
}

TEST(PrintSessions, AForgottenContextHearsNothingMore) {
  plib::Sessions sessions;
  Recorder recorder;
  const Returned returned;
  std::atomic<bool> forgotten{false};
  const int id = sessions.start(&recorder, &Recorder::callback, 10s,
                                returned.around([&forgotten](plib::Session& s) {
                                  testenv::waitFor([&] { return forgotten.load(); }, 20s);
                                  s.progress(50);
                                  s.end(ZR_PRN_COMPLETED, "done");
                                }));
  sessions.publish(id);
  sessions.forget(&recorder);
  forgotten = true;
  ASSERT_TRUE(returned.wait());
  deliveredSoFar(sessions);
  EXPECT_TRUE(recorder.taken().empty());
  EXPECT_EQ(sessions.endMessage(id, nullptr), ZR_PRN_COMPLETED);
}

}  // namespace

namespace {

// Work that waits for its stop token (bounded) and says whether it came.
plib::Sessions::Work waitsForItsStop(std::shared_ptr<std::atomic<bool>> stopped) {
  return [stopped](plib::Session& s) {
    *stopped = testenv::waitFor([&] { return s.stopToken().stop_requested(); }, 20s);
  };
}

}  // namespace

// Whatever ends a session (its caller's cancel, the time limit, the library
// stopping at exit) sets its stop token: a backend's long work (reading the
// label) ends with it instead of running on unheard.
TEST(PrintSessions, EveryEndOfASessionStopsItsWork) {
  {
    plib::Sessions sessions;
    for (const bool canceled : {true, false}) {
      SCOPED_TRACE(canceled ? "canceled" : "the time limit");
      Recorder recorder;
      auto stopped = std::make_shared<std::atomic<bool>>(false);
      const Returned returned;
      const int id = sessions.start(&recorder, &Recorder::callback, canceled ? 60s : 300ms,
                                    returned.around(waitsForItsStop(stopped)));
      sessions.publish(id);
      if (canceled) sessions.cancel(id);
      ASSERT_TRUE(recorder.waitForEnd());
      EXPECT_EQ(recorder.taken().back().value, ZR_PRN_CANCELED);
      ASSERT_TRUE(returned.wait());
      EXPECT_TRUE(*stopped);
      std::string why;
      sessions.endMessage(id, &why);
      EXPECT_EQ(why, canceled ? "the print was canceled by its caller"
                              : "the printer did not finish within the time limit");
    }
  }
  auto stopped = std::make_shared<std::atomic<bool>>(false);
  {
    plib::Sessions sessions;
    Recorder recorder;
    sessions.publish(sessions.start(&recorder, &Recorder::callback, 60s, waitsForItsStop(stopped)));
  }  // the library stops: its threads are joined
  EXPECT_TRUE(*stopped);
}
