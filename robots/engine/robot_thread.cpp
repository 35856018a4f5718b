// The robot thread of the robots manager: its loop, the library start, the
// jobs handed to it and the end (see robot_thread.h). The connect is in
// robot_connect.cpp, the actions and the printer polling in
// robot_actions.cpp.
#include "robots/engine/robot_thread.h"

#include <chrono>

#include "devices/robotlib/robotlib.h"
#include "platform/core/start_port.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "robots/engine/answers.h"
#include "robots/engine/robot_tree.h"
#include "suite/day_log.h"
#include "suite/programs.h"

namespace robots {

RobotThread::RobotThread(RobotShared& shared, Sinks sinks)
    : shared_(shared), sinks_(std::move(sinks)) {}

RobotThread::~RobotThread() { stop(); }

bool RobotThread::start(std::string* error) {
  if (started_) return true;
  plat::ThreadStart started = plat::startThread([this] { run(); }, "the robot thread");
  if (!started.started()) {
    if (error) *error = started.error;
    return false;
  }
  started_ = true;
  thread_ = std::move(started.thread);
  return true;
}

void RobotThread::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    woken_ = true;
  }
  cv_.notify_all();
}

void RobotThread::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  cv_.notify_all();
}

void RobotThread::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

bool RobotThread::runJobs() {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lock(mutex_);
      if (jobs_.empty()) return stopping_;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

void RobotThread::waitCycle(bool skip) {
  std::unique_lock lock(mutex_);
  if (!skip && !woken_ && !stopping_) {
    cv_.wait_for(lock, plat::scaled(1000), [this] { return woken_ || stopping_; });
  }
  woken_ = false;
}

void RobotThread::run() {
  SetRobotValueAll("Online", 0);
  startLibrary();
  // An action handed over before the stop is carried out (and answered)
  // first: its caller waits for it. One last cycle at most.
  bool lastCycle = false;
  for (;;) {
    if (runJobs()) {
      const int state = shared_.nStateCode.load();
      if (lastCycle || shared_.bLibraryFailed || state < kLoadWriter) break;
      lastCycle = true;
    }
    if (shared_.bLibraryFailed) {
      waitCycle(false);
      continue;
    }
    cycle();
  }
  // The end of the program: park what the last connect found, close.
  if (!shared_.bLibraryFailed) {
    std::vector<int> ids;
    {
      std::lock_guard lock(shared_.tablesMutex);
      for (const auto& [id, identity] : shared_.connected) ids.push_back(id);
    }
    for (int id : ids) ZR_Robots_Park(id);
    ZR_Robots_Close();
  }
}

void RobotThread::startLibrary() {
  const std::string init = "ZR_INIT";
  ZR_Robots_IoControl(0, ZR_IOCTL_START, init.c_str(), static_cast<int>(init.size()), nullptr, 0);
  const int rc = ZR_Robots_Init(nullptr);
  ZR_Robots_AddLogFile(("harnel version " + std::string(suite::kHarnelVersion)).c_str());
  char version[256] = {};
  ZR_Robots_GetSDKVersion(version, sizeof version);
  sinks_.log("Robot library version: " + plat::fieldText(version));
  if (rc != 0) {
    shared_.nStateCode = kStartFailed;
    std::this_thread::sleep_for(plat::scaled(500));
    shared_.bLibraryFailed = true;
    sinks_.report(kStartFailed, rc, {});
    return;
  }
  shared_.nStateCode = kConnect;
}

void RobotThread::cycle() {
  pollPrinters();
  const int state = shared_.nStateCode.load();
  if (state != kIdle) {
    // The "Debug" value is followed while work goes on.
    suite::InitLog();
    SetRobotStatus("Busy");
  }
  bool skipWait = false;
  if (state == kIdle) {
    SetRobotReport("Ready");
  } else if (state == kConnect) {
    connect();
  } else if (state >= kLoadWriter && state <= kUnloadPrinter) {
    ActionParams p;
    {
      std::lock_guard lock(shared_.paramsMutex);
      p = shared_.params;
    }
    const int code = move(state, p);
    sinks_.report(state, code, {});
    skipWait = true;
  } else if (state >= kSensors && state <= kPrinterInfo) {
    ActionParams p;
    {
      std::lock_guard lock(shared_.paramsMutex);
      p = shared_.params;
    }
    std::string reply;
    const int code = command(state, p, reply);
    sinks_.report(state, code, reply);
    skipWait = true;
  }
  waitCycle(skipWait || shared_.nStateCode.load() == kConnect);
}

}  // namespace robots
