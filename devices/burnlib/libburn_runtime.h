// libburn for the real-drive backend: started once per process while any
// real drive is open (and shut down with the last one), with its messages
// queued instead of printed, so the backend hands them to the library log
// and puts the last failure into its results.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace burn {

class LibburnRuntime {
 public:
  // The running library, started on first use; nullptr when it cannot start.
  static std::shared_ptr<LibburnRuntime> acquire();
  ~LibburnRuntime();

  // Hands every queued message to `log` ("libburn SORRY: ..."); returns the
  // text of the last one of severity SORRY or worse (empty when none).
  std::string drainMessages(const std::function<void(std::string_view)>& log);

 private:
  LibburnRuntime() = default;
};

}  // namespace burn
