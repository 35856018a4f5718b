// The labeling side of the box set's settings page (see label_choices.h).
#include "frontends/boxset/labels/label_choices.h"

#include <algorithm>

namespace boxset {

// Keeps one source label for the whole set beside a list of rows, one per disc, and lets the mode
// decide which of the two counts. Setters change the state, bring the list to the set's size where
// that depends on them, and announce the result through changed(), so a listener reads the getters
// again. setLabels() finally hands out either the source or the rows.
LabelChoices::LabelChoices(QObject* parent) : QObject(parent) { syncRows(); }

void LabelChoices::robotListed(bool writerOnly, int printers) {
  offered_ = !writerOnly && printers > 0;
  labeling_ = offered_;
  emit changed();
}

void LabelChoices::setLabeling(bool on) {
  labeling_ = offered_ && on;
  if (!labeling_) source_ = {};
  emit changed();
}

void LabelChoices::setAutoDetect(bool autoDetect) {
  autoDetect_ = autoDetect;
  // Rows beyond the first are dropped by syncRows() next, so one label per disc could not be kept
  // here.
  if (autoDetect_) oneFile_ = true;  // the set's size is not known yet
  syncRows();
  emit changed();
}

void LabelChoices::setDiscCount(int discs) {
  discCount_ = std::clamp(discs, 1, 99);
  syncRows();
  emit changed();
}

bool LabelChoices::requestOneFile(bool on) {
  if (on == oneFile_) return true;
  // Nothing has changed at this point; the caller asks the user and then calls confirmOneFile().
  if (labelsAssigned()) return false;
  oneFile_ = on;
  emit changed();
  return true;
}

void LabelChoices::confirmOneFile(bool on) {
  // clear() already emits changed() while the old mode still holds, so listeners hear twice and
  // only the second call shows the new mode.
  clear();
  oneFile_ = on;
  emit changed();
}

void LabelChoices::chooseForAll(const DiscLabel& label) {
  source_ = label;
  for (DiscLabel& row : rows_) row = label;
  emit changed();
}

void LabelChoices::chooseForRows(const std::vector<int>& rows, const DiscLabel& label) {
  source_ = label;
  for (int row : rows)
    if (row >= 0 && row < static_cast<int>(rows_.size()))
      rows_[static_cast<std::size_t>(row)] = label;
  emit changed();
}

void LabelChoices::clearRows(const std::vector<int>& rows) {
  for (int row : rows)
    if (row >= 0 && row < static_cast<int>(rows_.size())) rows_[static_cast<std::size_t>(row)] = {};
  emit changed();
}

void LabelChoices::clear() {
  source_ = {};
  for (DiscLabel& row : rows_) row = {};
  emit changed();
}

void LabelChoices::syncRows() {
  const int rows = autoDetect_ ? 1 : discCount_;
  // Going from 5 discs to 3 loses the last two rows for good; growing again adds empty rows.
  rows_.resize(static_cast<std::size_t>(rows));
}

bool LabelChoices::labelsAssigned() const {
  return !source_.file.empty() || std::any_of(rows_.begin(), rows_.end(), [](const DiscLabel& row) {
    return !row.file.empty();
  });
}

bool LabelChoices::nextEnabled() const {
  if (!labeling_) return true;
  if (oneFile_) return !source_.file.empty();
  // One labelled row is enough; discs with an empty row simply get no label.
  return std::any_of(rows_.begin(), rows_.end(),
                     [](const DiscLabel& row) { return !row.file.empty(); });
}

SetLabels LabelChoices::setLabels() const {
  SetLabels labels;
  if (!labeling_) return labels;
  labels.oneFile = oneFile_;
  if (oneFile_)
    labels.rows = {source_};
  else
    labels.rows = rows_;
  return labels;
}

}  // namespace boxset
