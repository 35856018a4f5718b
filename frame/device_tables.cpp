// Writer state names (see device_tables.h).
#include "frame/device_tables.h"

namespace frame {

// The range is tested before the table is indexed: 4 gives "Processing", 14 and -1 give "". The
// result points to a string literal, so callers must not free it.
const char* writerStateName(int state) {
  static constexpr const char* kNames[14] = {"Idle",         "",         "Loading",   "Loaded",
                                             "Processing",   "",         "Unloading", "Unloaded",
                                             "Net Detected", "Detected", "Detecting", "",
                                             "Rejecting",    "Rejected"};
  return state >= 0 && state < 14 ? kNames[state] : "";
}

}  // namespace frame
