// The single-instance step of the robots manager's start: claim "ZR Robot
// Manager:", or hand the command text to the instance that holds it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/mailbox/mailbox.h"

namespace robots {

// The argument text: the arguments joined as command-line text, cut to 2047
// bytes.
std::string argumentTextOf(const std::vector<std::string>& args);

// The claim; or nothing, with the exit code the start ends with in
// `exitCode`: 0 once the running instance took the text (a hand-over that
// failed is told on standard error and ends with 0 too), 1 when the caption
// cannot be claimed at all. An instance that is closing refuses the text;
// the start then waits for it to end (bounded) and gets the claim.
std::optional<plat::mailbox::Claim> claimOrHandOver(const std::string& argumentText, int& exitCode);

}  // namespace robots
