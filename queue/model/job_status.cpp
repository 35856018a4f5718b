// Texts of the job states.
#include "queue/model/job_status.h"

#include <array>

namespace kestrin {
namespace {
// The position is the code, so the order must follow JobStatus: index 3 is "Pending".
constexpr std::array<std::string_view, kJobStatusCount> kTexts = {
    "Waiting", "Processing", "Out of Discs", "Pending", "Finished", "Canceling", "Aborted"};
}

std::string_view jobStatusText(std::int32_t code) {
  if (code < 0 || code >= kJobStatusCount) return {};
  return kTexts[static_cast<std::size_t>(code)];
}

// The match is exact, case included: "Finished" gives 4, "finished" gives -1.
std::int32_t jobStatusCode(std::string_view text) {
  for (std::size_t i = 0; i < kTexts.size(); ++i)
    if (kTexts[i] == text) return static_cast<std::int32_t>(i);
  return -1;
}

}  // namespace kestrin
