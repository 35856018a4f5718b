// A desktop of the test's own: an X server in memory (Xvfb) with one
// screen of a given size, on a display number nobody uses, which only
// holders of the test's own cookie may reach, and a window manager
// (openbox) on it. Once it runs, DISPLAY and XAUTHORITY name it, so the
// programs the test starts show on it. Both are ended when the object goes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace testenv {

class PrivateDesktop {
 public:
  PrivateDesktop(int width, int height);
  ~PrivateDesktop();
  PrivateDesktop(const PrivateDesktop&) = delete;
  PrivateDesktop& operator=(const PrivateDesktop&) = delete;

  // What is not installed of the X server in memory and the window manager
  // (empty when both are).
  static std::string missing();

  // Whether the X server and its window manager run; when not, why not.
  bool running() const { return whyNot_.empty(); }
  const std::string& whyNot() const { return whyNot_; }

 private:
  bool writeAuthority();
  bool startServer(int width, int height);
  bool startWindowManager();

  std::filesystem::path folder_;
  std::string display_;
  pid_t server_ = -1;
  pid_t windowManager_ = -1;
  std::string whyNot_;
};

}  // namespace testenv
