// The merge data of a design.
#include "labels/render/engine/merge_data.h"

#include "labels/render/engine/local_paths.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "suite/merge_line.h"

namespace ulvic {
namespace {

// Reads the merge file on the first query and then answers from memory. opens() and record() both
// go through load(), which tries only once, so a file that could not be read is not tried again.
// textRecord() and pictureRecord() differ only in the number they pass to record(), and a failed
// request leaves its reason in miss_. column() does not load anything: it relies on the separator
// and quote that load() set, so its record should come from one of those two calls.
constexpr std::uintmax_t kMaxMergeData = 16u << 20;

// Zero gives an empty string rather than a string holding one NUL byte.
std::string characterText(char16_t c) {
  return c == 0 ? std::string() : plat::utf16ToUtf8(std::u16string(1, c));
}

}  // namespace

MergeData::MergeData(std::optional<design::BasicDataBody> settings,
                     std::filesystem::path designFolder)
    : settings_(std::move(settings)), designFolder_(std::move(designFolder)) {}

void MergeData::load() {
  if (loaded_) return;
  loaded_ = true;
  if (!settings_) return;
  separator_ = characterText(settings_->separator);
  quote_ = characterText(settings_->quote);
  const auto path = findStoredFile(settings_->mergePath, designFolder_);
  if (!path) return;
  const auto text = plat::readFile(*path, kMaxMergeData);
  if (!text) return;
  // Set before splitting, so a readable file without records is reported as lacking the record,
  // not as missing.
  opens_ = true;
  records_ = suite::splitMergeRecords(*text, separator_, quote_);
  if (settings_->headerLine && !records_.empty()) records_.erase(records_.begin());
}

bool MergeData::opens() {
  load();
  return opens_;
}

std::optional<std::string> MergeData::record(long long number) {
  load();
  // Dereferences settings_, so both callers check it first.
  const std::string file = "Merge data [" + plat::utf16ToUtf8(settings_->mergePath) + "]";
  if (!opens_) {
    miss_ = file + " is not found: its fields are left empty";
  } else if (number < 1 || number > static_cast<long long>(records_.size())) {
    miss_ = file + " has no record " + std::to_string(number) + ": its fields are left empty";
  } else {
    return records_[static_cast<std::size_t>(number - 1)];
  }
  return std::nullopt;
}

std::optional<std::string> MergeData::textRecord() {
  if (!settings_) return noSettings();
  // Offset 3 and record number 2 ask for record 4. The cast makes the sum run in long long.
  return record(static_cast<long long>(settings_->recordOffset) + settings_->recordNumber - 1);
}

std::optional<std::string> MergeData::pictureRecord() {
  if (!settings_) return noSettings();
  return record(settings_->recordNumber);
}

std::optional<std::string> MergeData::noSettings() {
  miss_ = "The design names no merge data: its merge fields are left empty";
  return std::nullopt;
}

std::string MergeData::column(const std::string& record, int number) const {
  const std::vector<std::string> columns = suite::splitMergeColumns(record, separator_, quote_);
  if (number < 1 || number > static_cast<int>(columns.size())) return {};
  return columns[static_cast<std::size_t>(number - 1)];
}

}  // namespace ulvic
