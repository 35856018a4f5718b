// Answer words of the robots manager (see answers.h).
#include "robots/engine/answers.h"

#include "platform/core/text.h"

namespace robots {
// Turns a robot state and a result code into the words a caller reads, and fits an answer row into
// the record's fixed fields. answerFor picks a default result from the code and lets answerWords
// replace it or add detail, while the two status functions word the same moves for the registry.
// Nothing is kept between calls, so each result depends on the arguments alone.
bool answerWords(int state, int code, bool ok, std::string_view source, std::string_view reply,
                 std::string& result, std::string& info);
namespace {
// One byte of each field is left for the terminating zero.
constexpr std::size_t kDeviceRoom = 31;  // szDevice holds 32 bytes
constexpr std::size_t kInfoRoom = 259;   // szInfo holds 260 bytes
}  // namespace

// The words are built in locals and swapped in last, so source and reply may view the old contents
// of the output strings. The outputs are overwritten even when it returns false.
bool answerFor(int state, int code, std::string_view source, std::string_view reply,
               std::string& resultOut, std::string& infoOut) {
  const bool ok = isSuccess(code);
  std::string result(ok ? "OK" : "Error");
  std::string info;
  const bool answered = answerWords(state, code, ok, source, reply, result, info);
  resultOut.swap(result);
  infoOut.swap(info);
  return answered;
}

bool answerWords(int state, int code, bool ok, std::string_view source, std::string_view reply,
                 std::string& result, std::string& info) {
  switch (state) {
    case kLoadWriter:
    case kLoadPrinter:
      if (ok) {
        // One space, not an empty text; recordFields drops an info this short when it has to add a
        // long device name.
        info.assign(1, ' ');
      } else if (code == kResultTrayLocked) {
        info = "Tray Locked";
      } else if (code == kResultNoDisc || code == kResultNoDiscLoad) {
        info = "No disc";
      } else if (code == kResultHasDisc) {
        info = "Has disc";
      } else {
        info = "Unknown";
      }
      return true;
    case kUnloadWriter:
    case kUnloadPrinter:
      // A success code matches none of these tests, so info stays empty.
      if (code == kResultTrayLocked) info = "Tray Locked";
      if (code == kResultNoDisc) info = "No disc";
      if (code == kResultBinFull) info = "Output full";  // the caller waits for room
      return true;
    case kRejectWriter:
      return true;
    case kSensors:
      // Replaces the default, so a sensor answer reads OK even for a failing code.
      result = "OK";
      info = std::string(reply);
      return true;
    case kFeed:
    case kClipUp:
    case kClipDown:
    case kBypass:
      info = std::string(source) + "\n" + std::string(reply);
      return true;
    case kPrinterInfo:
      info = std::string(reply);
      return true;
    default:
      return false;
  }
}

std::string statusBeforeMove(int state) {
  switch (state) {
    case kLoadWriter:
    case kLoadPrinter:
      return "Loading";
    case kUnloadWriter:
    case kUnloadPrinter:
      return "Unloading";
    case kRejectWriter:
      return "Rejecting";
    default:
      return {};
  }
}

std::string statusAfterMove(int state, int code) {
  if (isSuccess(code)) {
    switch (state) {
      case kLoadWriter:
      case kLoadPrinter:
        return "Loaded";
      case kRejectWriter:
        return "Rejected";
      default:
        return "Unloaded";
    }
  }
  if (code == kResultNoDisc) return "No disc";
  // This code means a missing disc only for a writer load; other moves fall through to "Error".
  if (code == kResultNoDiscLoad && state == kLoadWriter) return "No disc";
  return "Error";
}

RecordFields recordFields(const AnswerRow& row) {
  RecordFields f;
  f.action = row.action;
  f.result = row.result;
  if (row.device.size() <= kDeviceRoom) {
    f.device = row.device;
    f.info = std::string(plat::cutUtf8(row.info, kInfoRoom));
    return f;
  }
  f.device = std::string(plat::cutUtf8(row.device, kDeviceRoom));
  const std::string_view device = plat::cutUtf8(row.device, kInfoRoom);
  if (row.info.size() > 2) {
    // A device of 40 bytes leaves 259 - 40 - 1 = 218 bytes for the info, the 1 being the line
    // break. The test keeps the unsigned subtraction from wrapping round when the device nearly
    // fills the field.
    const std::size_t room = kInfoRoom > device.size() + 1 ? kInfoRoom - device.size() - 1 : 0;
    f.info = std::string(plat::cutUtf8(row.info, room)) + "\n" + std::string(device);
  } else {
    f.info = std::string(device);
  }
  return f;
}

}  // namespace robots
