// The merge data of a design: the text file its merge settings (or the
// command line) name, read as records of columns with the design's
// separator and quote character (the quoting rule of suite/merge_line.h).
//
// Records are counted from 1, after the title record when the settings say
// the file has one. Merge text and circular text take record o + r - 1,
// merge pictures record r (r the record number, o the record offset).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "labels/render/design/design_items.h"

namespace ulvic {

class MergeData {
 public:
  MergeData(std::optional<design::BasicDataBody> settings, std::filesystem::path designFolder);

  // Whether the design has merge settings whose file opens.
  bool opens();
  // The record for text items / for picture items; nothing when there are
  // no settings, the file does not open, or the file has no such record.
  std::optional<std::string> textRecord();
  std::optional<std::string> pictureRecord();
  // Column `number` (from 1) of a record; empty when the record has none.
  std::string column(const std::string& record, int number) const;
  // Why the last record asked for was not there, as a sentence for the logs.
  const std::string& miss() const { return miss_; }

 private:
  std::optional<std::string> record(long long number);
  std::optional<std::string> noSettings();
  void load();

  std::optional<design::BasicDataBody> settings_;
  std::filesystem::path designFolder_;
  bool loaded_ = false;
  bool opens_ = false;
  std::vector<std::string> records_;
  std::string separator_, quote_;
  std::string miss_;
};

}  // namespace ulvic
