// How long the robots manager's close may take, known to the running
// instance and to the start that hands it a command: a closing instance
// refuses hand-overs, and the start waits for it to let go of its caption.
#pragma once

#include <chrono>

namespace robots {

// How long the close waits for the answers still owed to be sent.
inline constexpr std::chrono::seconds kCloseSendWait{10};
// How much longer than a hand-over's time-out a start waits for a closing
// instance: its final sends, then the end of its robot thread and process.
inline constexpr std::chrono::seconds kClosingInstanceWait =
    kCloseSendWait + std::chrono::seconds{5};

}  // namespace robots
