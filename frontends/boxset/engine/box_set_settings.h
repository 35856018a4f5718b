// What the box-set wizard hands the run engine at Process: the robot and the
// set (its size found or given, its copies, the order the copies come out
// in), the speed for the burners, whether the discs are printed, and where
// the run's files go and what they are named after.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

namespace boxset {

enum class OutputOrder {
  Parallel,  // whole sets one after another: 1, 2, 3, 1, 2, 3
  Serial,    // every copy of a disc, then the next: 1, 1, 2, 2, 3, 3
};

struct BoxSetSettings {
  static constexpr int kMaxSetDiscs = 99;
  static constexpr int kMaxSetCopies = 999;

  std::string robot;  // the robot's RobotId (reserved by the wizard)
  // The number of source discs: given (1 to 99), or nothing: every disc up
  // to the first blank one is a source.
  std::optional<int> setDiscs;
  int setCopies = 1;  // copies of the set, 1 to 999
  OutputOrder order = OutputOrder::Parallel;
  QString speed = QStringLiteral("MAX");  // "MAX" or a speed label ("52.0 X")
  // Print each burnt disc with its set disc's label (the robot has a
  // printer and the user chose labels).
  bool labeling = false;
  int printQuality = 1;  // the label dialog's quality index + 1
  // The part of the mailbox caption after the colon ("Tandrel1"): every
  // file of the run carries it, so instances never share a file.
  std::string instanceName;
  std::filesystem::path tempFolder;  // the suite's temporary folder

  // Whether the values lie in their ranges.
  bool valid() const {
    return !robot.empty() && !instanceName.empty() && !tempFolder.empty() &&
           (!setDiscs || (*setDiscs >= 1 && *setDiscs <= kMaxSetDiscs)) && setCopies >= 1 &&
           setCopies <= kMaxSetCopies;
  }
};

}  // namespace boxset
