// The tray cycle the queue manager gives a drive after an erase, so that the
// drive reports the erased disc again: the tray ejected, the ejection timed,
// and the tray closed again when the ejection took the time of a tray that
// moved.
#pragma once

namespace kestrin {

// Ejects the tray of drive `letter`, times the ejection and closes the tray
// again when it took more than 10 ms (at the drives' time scale: a tray
// that opens at once did not move) and less than 20 s. The time in ms, or -1
// when the drive cannot be opened. Blocks for the pauses (300 ms and
// 1,000 ms, scaled) and the tray's motions.
int cycleDriveTray(char letter);

}  // namespace kestrin
