// Process-wide start of libburn; see libburn_runtime.h.
#include "devices/burnlib/libburn_runtime.h"

#include <libburn/libburn.h>

#include <mutex>

namespace burn {

namespace {

// Keeps one libburn instance for the whole process, shared by reference count. The weak pointer
// finds a running instance without keeping it alive, so the last holder to let go triggers the
// shutdown, and the mutex guards both start and finish.
std::mutex g_mutex;
std::weak_ptr<LibburnRuntime> g_running;

}  // namespace

std::shared_ptr<LibburnRuntime> LibburnRuntime::acquire() {
  std::lock_guard lock(g_mutex);
  if (auto running = g_running.lock()) return running;
  if (!burn_initialize()) return nullptr;
  // Queue everything worth a log line; print nothing (the tools' consoles
  // are theirs).
  burn_msgs_set_severities(const_cast<char*>("NOTE"), const_cast<char*>("NEVER"),
                           const_cast<char*>("libburn: "));
  // The constructor is private, so std::make_shared cannot be used here.
  std::shared_ptr<LibburnRuntime> runtime(new LibburnRuntime());
  g_running = runtime;
  return runtime;
}

LibburnRuntime::~LibburnRuntime() {
  std::lock_guard lock(g_mutex);
  burn_finish();
}

std::string LibburnRuntime::drainMessages(const std::function<void(std::string_view)>& log) {
  std::string failure;
  char text[BURN_MSGS_MESSAGE_LEN];
  char severity[80];
  int code = 0, osErrno = 0;
  while (burn_msgs_obtain(const_cast<char*>("ALL"), &code, text, &osErrno, severity) > 0) {
    const std::string sev(severity);
    if (log) log("libburn " + sev + ": " + text);
    // Later failures overwrite earlier ones, and milder messages leave the text alone: SORRY,
    // NOTE, FATAL returns the FATAL text.
    if (sev == "SORRY" || sev == "FAILURE" || sev == "FATAL" || sev == "ABORT") failure = text;
  }
  return failure;
}

}  // namespace burn
