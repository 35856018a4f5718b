// The span-mode dialog's choices; see span_mode.h.
#include "frontends/data/span_mode.h"

namespace compilation {

QStringList SpanMode::arrangements() {
  return {QStringLiteral("None"), QStringLiteral("Auto sorting by name"),
          QStringLiteral("Auto sorting by update time"), QStringLiteral("Manual arrangement")};
}

// The signal goes out on each call, even with an unchanged value, and tells listeners to read
// addListFile() and placesEnabled() again.
void SpanMode::setAddListFile(bool checked) {
  addListFile_ = checked;
  emit controlsChanged();
}

}  // namespace compilation
