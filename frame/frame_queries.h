// What the frame asks of its owner: the few values that live in the owner's
// main window. Everything else the frame tells its owner through Qt signals
// (see frame.h); it never calls into the owner's forms.
#pragma once

#include <string>

namespace frame {

class FrameQueries {
 public:
  virtual ~FrameQueries() = default;

  // The main window's caption: the device of "LogInfo" records.
  virtual std::string caption() const = 0;
  // The selected robot's type caption (txtType) and writer count: robots
  // "Writer only" with more than one writer get no tray watch.
  virtual std::string typeCaption() const { return {}; }
  virtual int selectedWriterCount() const { return 0; }
};

}  // namespace frame
