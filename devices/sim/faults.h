// The faults the simulated devices act on, set in world.ini's [Faults]
// section (by velmora-sim fault, or by tests).
#pragma once

#include <string_view>

namespace sim {

// Faults are named values in world.ini's [Faults] section; names compare
// without regard to case. A name given as prefix + qualifier takes the
// qualifier shown (a drive letter without colon, a library number, a call
// name). "Consumed" faults are taken (read and removed at once, under the
// lock) by the first call they hit; "standing" faults hold until cleared.
namespace faults {
// "Result.<call>" = result code: the next result of that robot library call
// (e.g. "Result.ZR_Robots_LoadDrive" = 426). Consumed.
inline constexpr std::string_view kNextResult = "Result.";
// = result code (non-zero): the robot library fails to start. Standing.
inline constexpr std::string_view kRobotLibraryStart = "RobotLibraryStart";
// = 1: the burning library fails to start. Standing.
inline constexpr std::string_view kBurnLibraryStart = "BurnLibraryStart";
// "DriveSilent.<L>" = 1: the drive never reports its disc (the drive layer
// shows no disc and sends no arrival). Standing.
inline constexpr std::string_view kDriveSilent = "DriveSilent.";
// "BurnFailAt" or "BurnFailAt.<L>" = percent 0..100: the next burn (on that
// drive) fails when it reaches that percentage. Consumed.
inline constexpr std::string_view kBurnFailAt = "BurnFailAt";
// "VerifyFails" or "VerifyFails.<L>" = 1: the next verify fails. Consumed.
inline constexpr std::string_view kVerifyFails = "VerifyFails";
// "PrintFails" or "PrintFails.<printer name>" = 1: the next print ends
// failed. Consumed.
inline constexpr std::string_view kPrintFails = "PrintFails";
// "PrintCanceled" or "PrintCanceled.<printer name>" = 1: the next print ends
// canceled. Consumed.
inline constexpr std::string_view kPrintCanceled = "PrintCanceled";
// "PrintHangs" or "PrintHangs.<printer name>" = 1: the next print never
// reports its end. Consumed.
inline constexpr std::string_view kPrintHangs = "PrintHangs";
// "EepromReadFails.<lib>" / "EepromWriteFails.<lib>" = 1: reading / writing
// that robot's EEPROM fails. Standing.
inline constexpr std::string_view kEepromReadFails = "EepromReadFails.";
inline constexpr std::string_view kEepromWriteFails = "EepromWriteFails.";
// "Unplugged.<lib>" = 1: the robot does not answer a connect. Standing.
inline constexpr std::string_view kUnplugged = "Unplugged.";
// "NotReady.<lib>" = 1: the robot is connected but reports itself not ready.
// Standing.
inline constexpr std::string_view kNotReady = "NotReady.";
// "PrintStatus.<printer>" = status word: what the robot reports as the state
// of that printer. Standing.
inline constexpr std::string_view kPrintStatus = "PrintStatus.";
}  // namespace faults

}  // namespace sim
