// One run of the data burner: what its steps share (the job, the command
// line, the log, the caller's record and the burning library), the file tree
// build every target needs, and the outcome a step ends with.
#pragma once

#include <string>
#include <string_view>

#include "devices/burnlib/burn.h"
#include "suite/day_log.h"
#include "tools/common/command_line.h"
#include "tools/common/reporter.h"
#include "tools/trimbel/disc_tree.h"
#include "tools/trimbel/file_tree.h"

namespace trimbel {

struct BurnerRun {
  const tools::ToolCommandLine& line;
  DataJob& job;
  suite::DayLog& log;
  tools::Reporter& reporter;
  burn::Library& library;
  int item = 1;  // running item number of the ISO and Joliet entries

  // A trace line on standard output.
  void trace(const std::string& text) const;
};

// How a target's work ended: the final record's info ("100" when it went
// well, else the failure class such as "Disc" or "Source").
struct Outcome {
  bool ok = false;
  std::string info;
};

// The outcome of a source file that failed on the way (it vanished, cannot
// be read, or grew or shrank while the image was made): "Source", and on a
// second line the file, so the caller's log names it.
Outcome sourceFailure(const std::string& source);

// A target "X:" or "X:\" names drive X; any other target is an image file
// path.
bool isDriveTarget(std::string_view target);

// Builds the job's file tree; false (logged) when it cannot be built.
bool buildTree(BurnerRun& run, FileTree& tree, bool lastBuild);

}  // namespace trimbel
