// What the run of a tool that works the disc in a drive holds (the image and
// DVD-Video burners, the eraser): its command line, its reporter, the disc
// probed in the target drive and the burning library; and how it ends.
#pragma once

#include <memory>
#include <string>

#include "devices/burnlib/burn.h"
#include "tools/common/command_line.h"
#include "tools/common/disc_probe.h"
#include "tools/common/reporter.h"

namespace tools {

class DiscRun {
 protected:
  DiscRun(const ToolCommandLine& line, Reporter& reporter) : line_(line), reporter_(reporter) {}

  // The target's drive letter (the first character of --target, '\0' for
  // none); the disc record names the drive ("E:").
  char targetDrive();
  // The library is shut down before the final record, as it is before its
  // log is removed (its last line would bring the file back).
  void end(const std::string& result, const std::string& info);

  const ToolCommandLine& line_;
  Reporter& reporter_;
  DiscRecord disc_;
  std::unique_ptr<burn::Library> library_;
};

}  // namespace tools
