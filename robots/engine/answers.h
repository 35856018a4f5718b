// The answers of the robots manager: which result and detail word a caller
// gets for each robot action and library result code, and how an answer row
// becomes the fields of the "Autoloader" record.
#pragma once

#include <string>
#include <string_view>

namespace robots {

// nStateCode: what the robot thread does next.
enum State : int {
  kIdle = 0,
  kStartFailed = 1,
  kConnect = 2,
  kLoadWriter = 6,
  kUnloadWriter = 7,
  kRejectWriter = 8,
  kLoadPrinter = 9,
  kUnloadPrinter = 10,
  kSensors = 11,
  kFeed = 12,
  kClipUp = 13,
  kClipDown = 14,
  kBypass = 15,
  kPrinterInfo = 16,
};

// RobotResultCode of the library's moves and commands.
constexpr int kResultOk = 0;
constexpr int kResultOkToo = 400;
constexpr int kResultTrayLocked = 420;
constexpr int kResultNoDisc = 423;
constexpr int kResultHasDisc = 426;
constexpr int kResultNoDiscLoad = 430;
constexpr int kResultBinFull = 506;  // the output bin holds its capacity

inline bool isSuccess(int code) { return code == kResultOk || code == kResultOkToo; }

// One pending answer: the caller's caption and the record's words, and the
// library id of the robot the answer is about (-1 for none), whose "Action
// result" it sets.
struct AnswerRow {
  std::string caller;
  std::string device;
  std::string action;
  std::string result;
  std::string info;
  int robotId = -1;
};

// Result and info of an action's answer. `source` and `reply` are the
// command's source word and the library's reply text (commands 11 to 16).
// Returns false for the states that answer nothing.
bool answerFor(int state, int code, std::string_view source, std::string_view reply,
               std::string& result, std::string& info);

// The registry status a move leaves behind: "Loaded", "Unloaded", "Rejected",
// "No disc" or "Error".
std::string statusAfterMove(int state, int code);
// The status written before the move starts.
std::string statusBeforeMove(int state);

// The fields of the sent record. A device of 32 characters or more is cut to
// 31 in the device field and given whole as the last line of the info; the
// info in front of it is cut so that the device line always fits the 260-byte
// field, because callers match that last line.
struct RecordFields {
  std::string device;
  std::string action;
  std::string result;
  std::string info;
};
RecordFields recordFields(const AnswerRow& row);

}  // namespace robots
